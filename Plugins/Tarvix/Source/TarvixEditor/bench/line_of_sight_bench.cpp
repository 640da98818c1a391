// BatchVerifyLineOfSight over one million camera-to-point pairs on a level of about one million triangles,
// beside raw Embree (rtcIntersect1 on the same segments, its own scene of the same triangles, the same
// decision) in one run, at 1 and 2 threads (oneTBB's global limit holds both sides to it).
//
//   build/points-bench/bin/line_of_sight_bench [--pairs N] [--repeats N]

#include "Mesh2PointsLineOfSight.h"
#include "Mesh2PointsSubsystem.h"

#include "editor/Editor.h"
#include "render/RayScene.h"
#include "render/RenderSceneCache.h"
#include "render/RendererModule.h"
#include "world/PrimitiveGeometry.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshActor.h"
#include "world/StaticMeshComponent.h"
#include "world/World.h"

#include <embree3/rtcore.h>
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
using FClock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& Work)
{
    const auto Start = FClock::now();
    Work();
    return std::chrono::duration<double>(FClock::now() - Start).count();
}

double LoadAverage()
{
    std::ifstream Load("/proc/loadavg");
    double Value = 0.0;
    Load >> Value;
    return Value;
}

// A sphere of radius 0.5 made from a cube whose faces are N x N quads: 12 N^2 triangles.
UStaticMesh* MakeSphere(int32_t N)
{
    UStaticMesh* Mesh = NewObject<UStaticMesh>();
    FMeshDescription& D = *Mesh->AddSourceModel().GetMeshDescription();
    for (int Axis = 0; Axis < 3; ++Axis)
        for (const float Side : {-1.0f, 1.0f})
        {
            const int32_t Base = D.NumVertexInstances();
            for (int32_t J = 0; J <= N; ++J)
                for (int32_t I = 0; I <= N; ++I)
                {
                    float P[3];
                    P[Axis] = Side;
                    P[(Axis + 1) % 3] = -1.0f + 2.0f * I / N;
                    P[(Axis + 2) % 3] = -1.0f + 2.0f * J / N;
                    const float L = std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]);
                    D.AddVertexInstance(D.AddVertex(FVector3f(P[0] / L, P[1] / L, P[2] / L) * 0.5f));
                }
            for (int32_t J = 0; J < N; ++J)
                for (int32_t I = 0; I < N; ++I)
                {
                    const int32_t V = Base + J * (N + 1) + I;
                    D.AddTriangle(V, V + 1, V + N + 2);
                    D.AddTriangle(V, V + N + 2, V + N + 1);
                }
        }
    Mesh->AddMaterial(nullptr, "Surface");
    return Mesh;
}

// 16 x 16 spheres of 3,888 triangles (995,328 in all) over a ground square; returns where they stand.
std::vector<FVector> BuildLevel(UWorld& World)
{
    UStaticMesh* Ground = NewObject<UStaticMesh>();
    FMeshDescription& D = *Ground->AddSourceModel().GetMeshDescription();
    for (const FVector3f& C : {FVector3f(-0.5f, -0.5f, 0), FVector3f(0.5f, -0.5f, 0),
                               FVector3f(0.5f, 0.5f, 0), FVector3f(-0.5f, 0.5f, 0)})
    {
        D.AddVertexInstance(D.AddVertex(C));
    }
    D.AddTriangle(0, 1, 2);
    D.AddTriangle(0, 2, 3);
    Ground->AddMaterial(nullptr, "Ground");
    const FTransform GroundPlace(FQuat::Identity, FVector(0, 0, 0), FVector(5000, 5000, 1));
    World.SpawnActor<AStaticMeshActor>(&GroundPlace)->GetStaticMeshComponent()->SetStaticMesh(Ground);
    UStaticMesh* Sphere = MakeSphere(18);
    std::vector<FVector> Centres;
    for (int32_t Row = 0; Row < 16; ++Row)
        for (int32_t Column = 0; Column < 16; ++Column)
        {
            const FVector Centre(-1200 + Row * 160, -1200 + Column * 160, 70);
            const FTransform Place(FQuat::Identity, Centre, FVector(120));
            World.SpawnActor<AStaticMeshActor>(&Place)->GetStaticMeshComponent()->SetStaticMesh(Sphere);
            Centres.push_back(Centre);
        }
    return Centres;
}

// Raw Embree on the same triangles, with its own device and a scene of default quality.
struct FPeer
{
    RTCDevice Device = rtcNewDevice(nullptr);
    RTCScene Scene = nullptr;

    explicit FPeer(const std::vector<FPrimitiveGeometry>& Geometry)
    {
        Scene = rtcNewScene(Device);
        for (size_t Index = 0; Index < Geometry.size(); ++Index)
        {
            const FPrimitiveGeometry& P = Geometry[Index];
            RTCGeometry Mesh = rtcNewGeometry(Device, RTC_GEOMETRY_TYPE_TRIANGLE);
            rtcSetSharedGeometryBuffer(Mesh, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, P.Positions.data(),
                                       0, 12, P.Positions.size());
            rtcSetSharedGeometryBuffer(Mesh, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, P.Triangles.data(),
                                       0, 12, P.Triangles.size());
            rtcCommitGeometry(Mesh);
            rtcAttachGeometryByID(Scene, Mesh, static_cast<unsigned>(Index));
            rtcReleaseGeometry(Mesh);
        }
        rtcCommitScene(Scene);
    }
    ~FPeer()
    {
        rtcReleaseScene(Scene);
        rtcReleaseDevice(Device);
    }

    // One rtcIntersect1 per segment over oneTBB's threads, batches of one pair as ParallelFor gives them.
    void Verify(const std::vector<FVector>& Origins, const std::vector<FVector>& Targets, float Tolerance,
                std::vector<uint8_t>& Out) const
    {
        Out.assign(Origins.size(), 0);
        tbb::parallel_for(tbb::blocked_range<size_t>(0, Origins.size(), 1),
                          [&](const tbb::blocked_range<size_t>& Range)
                          {
                              RTCIntersectContext Context;
                              rtcInitIntersectContext(&Context);
                              for (size_t Index = Range.begin(); Index != Range.end(); ++Index)
                              {
                                  const FVector Delta = Targets[Index] - Origins[Index];
                                  const double Length = Delta.Size();
                                  const FVector Unit = Delta / Length;
                                  RTCRayHit RayHit;
                                  RayHit.ray = {float(Origins[Index].X),
                                                float(Origins[Index].Y),
                                                float(Origins[Index].Z),
                                                0.0f,
                                                float(Unit.X),
                                                float(Unit.Y),
                                                float(Unit.Z),
                                                0.0f,
                                                float(Length),
                                                0xFFFFFFFFu,
                                                0,
                                                0};
                                  RayHit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
                                  RayHit.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
                                  rtcIntersect1(Scene, &Context, &RayHit);
                                  const bool bBlocked = RayHit.hit.geomID != RTC_INVALID_GEOMETRY_ID;
                                  Out[Index] = Mesh2PointsLineOfSight::IsVisible(
                                      float(Length), Tolerance, bBlocked, bBlocked ? RayHit.ray.tfar : 0.0f);
                              }
                          });
    }
};
// The same segments through the render room's scene directly: what the traces cost without the engine calls
// around them.
void TraceScene(const FRayScene& Scene, const std::vector<FVector>& Origins,
                const std::vector<FVector>& Targets, std::vector<uint8_t>& Out)
{
    Out.assign(Origins.size(), 0);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, Origins.size(), 1),
                      [&](const tbb::blocked_range<size_t>& Range)
                      {
                          for (size_t Index = Range.begin(); Index != Range.end(); ++Index)
                          {
                              const FVector Delta = Targets[Index] - Origins[Index];
                              const double Length = Delta.Size();
                              FRay Ray;
                              Ray.Origin = FVector3f(Origins[Index]);
                              Ray.Direction = FVector3f(Delta / Length);
                              Ray.TFar = float(Length);
                              FRayHit Hit;
                              Out[Index] = Scene.Intersect(Ray, Hit);
                          }
                      });
}
} // namespace

int main(int Argc, char** Argv)
{
    size_t Pairs = 1000000;
    int Repeats = 3;
    for (int Index = 1; Index + 1 < Argc; Index += 2)
    {
        if (std::strcmp(Argv[Index], "--pairs") == 0)
        {
            Pairs = std::stoul(Argv[Index + 1]);
        }
        else if (std::strcmp(Argv[Index], "--repeats") == 0)
        {
            Repeats = std::max(1, std::atoi(Argv[Index + 1]));
        }
    }
    if (!IsRendererRegistered())
    {
        std::fprintf(stderr, "line_of_sight_bench: the render room is not loaded\n");
        return 1;
    }
    CreateEditorEngine();
    UWorld* World = GEditor->NewMap("LineOfSightBench");
    const std::vector<FVector> Centres = BuildLevel(*World);
    const std::vector<FPrimitiveGeometry> Geometry = FPrimitiveGeometryGather::GatherWorld(*World);
    size_t Triangles = 0;
    for (const FPrimitiveGeometry& Each : Geometry)
    {
        Triangles += Each.NumTriangles();
    }

    // Cameras above the field; targets on the spheres' surfaces (seen or hidden) and on the ground.
    std::mt19937 Random(2026);
    std::uniform_real_distribution<double> Across(-1500.0, 1500.0), Height(250.0, 700.0), Unit(-1.0, 1.0);
    std::vector<FVector> Origins(Pairs), Targets(Pairs);
    for (size_t Index = 0; Index < Pairs; ++Index)
    {
        Origins[Index] = FVector(Across(Random), Across(Random), Height(Random));
        if (Index % 4 == 3)
        {
            Targets[Index] = FVector(Across(Random), Across(Random), 0.0);
            continue;
        }
        FVector Direction(Unit(Random), Unit(Random), Unit(Random));
        Direction = Direction / std::max(1e-9, Direction.Size());
        Targets[Index] = Centres[Index % Centres.size()] + Direction * 60.0;
    }

    UMesh2PointsSubsystem* Subsystem = GEditor->GetEditorSubsystem<UMesh2PointsSubsystem>();
    const float Tolerance = 1.5f;
    std::printf("line_of_sight_bench: %zu pairs, %zu triangles in %zu primitives, load average %.2f\n", Pairs,
                Triangles, Geometry.size(), LoadAverage());
    // The first call builds the ray scene; timing starts after it, as the peer's build is not timed either.
    const double BuildSeconds =
        Seconds([&] { Subsystem->BatchVerifyLineOfSight({Origins[0]}, {Targets[0]}); });
    const FPeer Peer(Geometry);
    std::string Error;
    const std::shared_ptr<const FRayScene> Scene = FRenderSceneCache::Get().Acquire(World, Error);
    std::printf("  scene build on first trace: %.3f s\n", BuildSeconds);

    double OursOne = 0.0;
    for (const int Threads : {1, 2})
    {
        tbb::global_control Limit(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(Threads));
        std::vector<bool> Ours;
        std::vector<uint8_t> Theirs;
        double BestOurs = 1e30, BestPeer = 1e30, BestScene = 1e30;
        for (int Run = 0; Run < Repeats; ++Run)
        {
            BestScene = std::min(BestScene, Seconds([&] { TraceScene(*Scene, Origins, Targets, Theirs); }));
            BestPeer = std::min(BestPeer, Seconds([&] { Peer.Verify(Origins, Targets, Tolerance, Theirs); }));
            BestOurs = std::min(
                BestOurs,
                Seconds([&] { Ours = Subsystem->BatchVerifyLineOfSight(Origins, Targets, Tolerance); }));
        }
        size_t Visible = 0, Differ = 0;
        for (size_t Index = 0; Index < Pairs; ++Index)
        {
            Visible += Ours[Index];
            Differ += Ours[Index] != (Theirs[Index] != 0);
        }
        const double OursRate = Pairs / BestOurs, PeerRate = Pairs / BestPeer;
        std::printf("  %d thread%s: the render room's ray scene alone (FRayScene::Intersect) %.0f pairs/s\n",
                    Threads, Threads == 1 ? " " : "s", Pairs / BestScene);
        if (Threads == 1)
        {
            OursOne = OursRate;
        }
        std::printf(
            "  %d thread%s: BatchVerifyLineOfSight %.0f pairs/s, raw rtcIntersect1 %.0f pairs/s, ratio "
            "%.2fx (goal >= 0.8x); %zu visible, %zu answers differ\n",
            Threads, Threads == 1 ? " " : "s", OursRate, PeerRate, OursRate / PeerRate, Visible, Differ);
        if (Threads == 2)
        {
            std::printf("  2 threads over 1: %.2fx (goal >= 1.8x)\n", OursRate / OursOne);
        }
    }
    DestroyEditorEngine();
    return 0;
}

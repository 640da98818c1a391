// Captures of a world of one million triangles through the render room, each beside raw Embree on the same
// rays (rtcIntersect1 over the same tiles and threads), the scene build beside rtcCommitScene alone on the
// same geometry, the cube unwrap, and PNG compression beside libpng's simplified writer on the same pixels.
//
//   build/render-bench/bin/render_bench [--repeats N] [--panoramas 1024,4096] [--threads N]

#include "render/RayScene.h"
#include "render/RenderSceneCache.h"
#include "render/RendererModule.h"
#include "render/ViewRays.h"
#include "world/Actor.h"
#include "world/CubeFaces.h"
#include "world/CubemapUnwrapUtils.h"
#include "world/ImageUtils.h"
#include "world/InstancedStaticMeshComponent.h"
#include "world/Material.h"
#include "world/MinimalViewInfo.h"
#include "world/PrimitiveGeometry.h"
#include "world/RenderState.h"
#include "world/SceneCapture.h"
#include "world/SceneCaptureComponent2D.h"
#include "world/SceneCaptureComponentCube.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshActor.h"
#include "world/StaticMeshComponent.h"
#include "world/TextureRenderTarget.h"
#include "world/World.h"

#include <embree3/rtcore.h>
#include <png.h>
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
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

// Ours and the peer's best times, their runs taken in turn so that other work on the machine disturbs both
// alike.
std::pair<double, double> BestInTurn(int Repeats, const std::function<void()>& Ours,
                                     const std::function<void()>& Peer)
{
    double BestOurs = 1e30, BestPeer = 1e30;
    for (int Run = 0; Run < Repeats; ++Run)
    {
        BestPeer = std::min(BestPeer, Seconds(Peer));
        BestOurs = std::min(BestOurs, Seconds(Ours));
    }
    return {BestOurs, BestPeer};
}

double Best(int Repeats, const std::function<void()>& Work)
{
    double Result = 1e30;
    for (int Run = 0; Run < Repeats; ++Run)
    {
        Result = std::min(Result, Seconds(Work));
    }
    return Result;
}

double StatusMiB(const char* Field)
{
    std::ifstream Status("/proc/self/status");
    std::string Line;
    while (std::getline(Status, Line))
    {
        if (Line.rfind(Field, 0) == 0)
        {
            return std::stod(Line.substr(std::strlen(Field))) / 1024.0;
        }
    }
    return 0.0;
}

// The process's peak resident memory so far, in MiB.
double PeakMiB()
{
    return StatusMiB("VmHWM:");
}

double LoadAverage()
{
    std::ifstream Load("/proc/loadavg");
    double Value = 0.0;
    Load >> Value;
    return Value;
}

// A sphere of radius 0.5 made from a cube whose faces are N x N quads: 12 N^2 triangles, normals and UVs.
UStaticMesh* MakeSphere(int32_t N)
{
    UStaticMesh* Mesh = NewObject<UStaticMesh>();
    FMeshDescription& D = *Mesh->AddSourceModel().GetMeshDescription();
    D.SetNumUVChannels(1);
    D.VertexInstanceNormals.clear();
    std::vector<FVector3f> Normals;
    const int Axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int Face = 0; Face < 6; ++Face)
    {
        for (const float Side : {-1.0f, 1.0f})
        {
            if (Face % 2 == 1)
            {
                continue;
            }
            const int* A = Axes[Face];
            const int32_t Base = D.NumVertexInstances();
            for (int32_t J = 0; J <= N; ++J)
                for (int32_t I = 0; I <= N; ++I)
                {
                    float P[3];
                    P[A[0]] = Side;
                    P[A[1]] = -1.0f + 2.0f * I / N;
                    P[A[2]] = -1.0f + 2.0f * J / N;
                    const float L = std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]);
                    const FVector3f Unit(P[0] / L, P[1] / L, P[2] / L);
                    const int32_t Instance = D.AddVertexInstance(D.AddVertex(Unit * 0.5f));
                    D.VertexInstanceUVs[0][static_cast<size_t>(Instance)] =
                        FVector2f(float(I) / N, float(J) / N);
                    Normals.push_back(Unit);
                }
            for (int32_t J = 0; J < N; ++J)
                for (int32_t I = 0; I < N; ++I)
                {
                    const int32_t V = Base + J * (N + 1) + I;
                    D.AddTriangle(V, V + 1, V + N + 2);
                    D.AddTriangle(V, V + N + 2, V + N + 1);
                }
        }
    }
    D.VertexInstanceNormals = Normals;
    Mesh->AddMaterial(nullptr, "Surface");
    return Mesh;
}

UMaterial* Paint(float R, float G, float B)
{
    UMaterial* Material = NewObject<UMaterial>();
    Material->BaseColor = FLinearColor(R, G, B);
    return Material;
}

// 270 spheres as actors and 100 as instances of one instanced mesh, 2700 triangles each, over a ground
// square.
void BuildWorld(UWorld& World)
{
    UStaticMesh* Sphere = MakeSphere(15);
    UStaticMesh* Ground = NewObject<UStaticMesh>();
    {
        FMeshDescription& D = *Ground->AddSourceModel().GetMeshDescription();
        for (const FVector3f& C : {FVector3f(-0.5f, -0.5f, 0), FVector3f(0.5f, -0.5f, 0),
                                   FVector3f(0.5f, 0.5f, 0), FVector3f(-0.5f, 0.5f, 0)})
        {
            D.AddVertexInstance(D.AddVertex(C));
        }
        D.AddTriangle(0, 1, 2);
        D.AddTriangle(0, 2, 3);
        Ground->AddMaterial(Paint(0.4f, 0.45f, 0.35f), "Ground");
    }
    const FTransform GroundPlace(FQuat::Identity, FVector(1500, 0, 0), FVector(6000, 6000, 1));
    World.SpawnActor<AStaticMeshActor>(&GroundPlace)->GetStaticMeshComponent()->SetStaticMesh(Ground);
    std::vector<UMaterial*> Paints;
    for (int Index = 0; Index < 8; ++Index)
    {
        Paints.push_back(Paint(0.2f + 0.1f * Index, 0.9f - 0.1f * Index, 0.3f + 0.05f * (Index % 3)));
    }
    for (int32_t Row = 0; Row < 15; ++Row)
        for (int32_t Column = 0; Column < 18; ++Column)
        {
            const FTransform Place(FQuat::Identity, FVector(300 + Row * 150, -1275 + Column * 150, 60),
                                   FVector(100));
            UStaticMeshComponent* Component =
                World.SpawnActor<AStaticMeshActor>(&Place)->GetStaticMeshComponent();
            Component->SetStaticMesh(Sphere);
            Component->SetMaterial(0, Paints[static_cast<size_t>((Row + Column) % 8)]);
        }
    AActor* Grove = World.SpawnActor<AActor>();
    auto* Instanced = NewObject<UInstancedStaticMeshComponent>(Grove, FName("Grove"));
    Grove->SetRootComponent(Instanced);
    Instanced->RegisterComponent();
    Instanced->SetStaticMesh(Sphere);
    Instanced->SetMaterial(0, Paints[3]);
    for (int32_t Index = 0; Index < 100; ++Index)
    {
        Instanced->AddInstance(FTransform(FQuat::Identity,
                                          FVector(2700 + (Index / 20) * 120, -1200 + (Index % 20) * 125, 160),
                                          FVector(90)));
    }
}

// Raw Embree on the same geometry arrays, with its own device: a plain triangle scene of default quality.
struct FPeer
{
    RTCDevice Device = nullptr;
    RTCScene Scene = nullptr;
    std::atomic<int64_t> Bytes{0};

    FPeer()
    {
        Device = rtcNewDevice(nullptr);
        rtcSetDeviceMemoryMonitorFunction(
            Device,
            [](void* User, ssize_t Change, bool)
            {
                static_cast<std::atomic<int64_t>*>(User)->fetch_add(Change);
                return true;
            },
            &Bytes);
    }
    ~FPeer()
    {
        Release();
        rtcReleaseDevice(Device);
    }
    void Release()
    {
        if (Scene)
        {
            rtcReleaseScene(Scene);
            Scene = nullptr;
        }
    }
    // Attaches the geometry untimed, then times rtcCommitScene alone.
    double Build(const std::vector<FPrimitiveGeometry>& Geometry)
    {
        Release();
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
        return Seconds([&] { rtcCommitScene(Scene); });
    }
};

// One image's camera rays, made once by the renderer's own ray maths so that both sides trace the same rays.
struct FImageRays
{
    int32_t Width = 0, Height = 0;
    std::vector<RTCRay> Rays;
};

FImageRays MakeRays(const FSceneRenderView& View)
{
    FViewRays Maker;
    std::string Error;
    if (!Maker.Init(View, Error))
    {
        std::fprintf(stderr, "render_bench: %s\n", Error.c_str());
        std::exit(1);
    }
    FImageRays Out;
    Out.Width = View.Width;
    Out.Height = View.Height;
    Out.Rays.resize(static_cast<size_t>(View.Width) * View.Height);
    for (int32_t Y = 0; Y < View.Height; ++Y)
        for (int32_t X = 0; X < View.Width; ++X)
        {
            FVector O, D;
            double TNear, TFar;
            Maker.WorldRay(X, Y, O, D, TNear, TFar);
            Out.Rays[static_cast<size_t>(Y) * View.Width + X] = {
                float(O.X), float(O.Y), float(O.Z), float(std::max(0.0, TNear)), float(D.X),
                float(D.Y), float(D.Z), 0.0f,       float(std::min(TFar, 3e38)), 0xFFFFFFFFu,
                0,          0};
        }
    return Out;
}

// rtcIntersect1 ray by ray over the renderer's 16 x 16 tiles on the same threads; the ids of what was hit.
void TracePeer(const FPeer& Peer, const FImageRays& Image, std::vector<uint32_t>& OutIds)
{
    OutIds.assign(Image.Rays.size(), 0);
    const int32_t TilesX = (Image.Width + 15) / 16, TilesY = (Image.Height + 15) / 16;
    tbb::parallel_for(tbb::blocked_range<int32_t>(0, TilesX * TilesY),
                      [&](const tbb::blocked_range<int32_t>& Range)
                      {
                          RTCIntersectContext Context;
                          rtcInitIntersectContext(&Context);
                          Context.flags = RTC_INTERSECT_CONTEXT_FLAG_COHERENT;
                          for (int32_t Tile = Range.begin(); Tile != Range.end(); ++Tile)
                          {
                              const int32_t X0 = (Tile % TilesX) * 16, Y0 = (Tile / TilesX) * 16;
                              for (int32_t Y = Y0; Y < std::min(Y0 + 16, Image.Height); ++Y)
                                  for (int32_t X = X0; X < std::min(X0 + 16, Image.Width); ++X)
                                  {
                                      const size_t Index = static_cast<size_t>(Y) * Image.Width + X;
                                      RTCRayHit RayHit;
                                      RayHit.ray = Image.Rays[Index];
                                      RayHit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
                                      RayHit.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
                                      rtcIntersect1(Peer.Scene, &Context, &RayHit);
                                      OutIds[Index] = RayHit.hit.geomID == RTC_INVALID_GEOMETRY_ID
                                                          ? 0
                                                          : RayHit.hit.geomID + 1;
                                  }
                          }
                      });
}

size_t GeometryBytes(const std::vector<FPrimitiveGeometry>& Geometry)
{
    size_t Bytes = 0;
    for (const FPrimitiveGeometry& P : Geometry)
    {
        Bytes += P.Positions.capacity() * sizeof(FVector3f) + P.Normals.capacity() * sizeof(FVector3f) +
                 P.UVs.capacity() * sizeof(FVector2f) + P.Triangles.capacity() * 12 +
                 P.TriangleSlots.capacity() * 4;
    }
    return Bytes;
}

FSceneRenderView ViewOf(const USceneCaptureComponent2D& Capture, int32_t Width, int32_t Height)
{
    FSceneRenderView View;
    View.World = Capture.GetWorld();
    View.Location = Capture.GetComponentLocation();
    View.Rotation = Capture.GetComponentQuat();
    View.ProjectionMatrix = Capture.GetRendererProjectionMatrix();
    View.Width = Width;
    View.Height = Height;
    View.NearClippingPlane = Capture.GetNearClippingPlane();
    return View;
}

size_t LibpngSimplest(int32_t Width, int32_t Height, const std::vector<FColor>& Pixels,
                      std::vector<uint8_t>& Out)
{
    png_image Image;
    std::memset(&Image, 0, sizeof(Image));
    Image.version = PNG_IMAGE_VERSION;
    Image.width = static_cast<png_uint_32>(Width);
    Image.height = static_cast<png_uint_32>(Height);
    Image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t Size = 0;
    png_image_write_to_memory(&Image, nullptr, &Size, 0, Pixels.data(), 0, nullptr);
    Out.resize(Size);
    png_image_write_to_memory(&Image, Out.data(), &Size, 0, Pixels.data(), 0, nullptr);
    png_image_free(&Image);
    return Size;
}

size_t Mismatches(const std::vector<uint32_t>& A, const std::vector<uint32_t>& B)
{
    size_t Count = 0;
    for (size_t Index = 0; Index < A.size(); ++Index)
    {
        Count += A[Index] != B[Index];
    }
    return Count;
}
} // namespace

int main(int argc, char** argv)
{
    int Repeats = 3;
    int Threads = 0;
    std::vector<int32_t> Panoramas = {1024, 4096};
    const int32_t Width = 1920, Height = 1080;
    for (int Index = 1; Index < argc; ++Index)
    {
        const std::string Arg = argv[Index];
        if (Arg == "--repeats" && Index + 1 < argc)
        {
            Repeats = std::max(1, std::atoi(argv[++Index]));
        }
        else if (Arg == "--threads" && Index + 1 < argc)
        {
            Threads = std::max(1, std::atoi(argv[++Index]));
        }
        else if (Arg == "--panoramas" && Index + 1 < argc)
        {
            Panoramas.clear();
            for (std::string List = argv[++Index]; !List.empty();)
            {
                const size_t Comma = List.find(',');
                Panoramas.push_back(std::atoi(List.substr(0, Comma).c_str()));
                List = Comma == std::string::npos ? "" : List.substr(Comma + 1);
            }
        }
        else
        {
            std::fprintf(stderr, "usage: render_bench [--repeats N] [--panoramas 1024,4096] [--threads N]\n");
            return 2;
        }
    }
    // Every parallel loop (ours, Embree's builds, the peer's) on the same number of threads.
    std::unique_ptr<tbb::global_control> Limit;
    if (Threads > 0)
    {
        Limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, Threads);
    }
    if (!IsRendererRegistered())
    {
        std::fprintf(stderr, "render_bench: the render room's renderer is not registered\n");
        return 1;
    }
    std::printf("threads %d, load average %.2f at the start, best of %d runs\n",
                Threads > 0 ? Threads : tbb::this_task_arena::max_concurrency(), LoadAverage(), Repeats);

    UWorld* World = UWorld::CreateWorld(EWorldType::Editor, "RenderBench");
    BuildWorld(*World);
    FRenderSceneCache& Cache = FRenderSceneCache::Get();
    std::string Error;

    // --- the scene -----------------------------------------------------------------------------------------
    std::vector<FPrimitiveGeometry> Geometry;
    const double Gather = Best(Repeats, [&] { Geometry = FPrimitiveGeometryGather::GatherWorld(*World); });
    size_t Triangles = 0;
    for (const FPrimitiveGeometry& P : Geometry)
    {
        Triangles += P.Triangles.size();
    }
    // Ours and the peer's builds in turn, the old scene released before each clock starts.
    std::shared_ptr<const FRayScene> Scene;
    FPeer Peer;
    double Build = 1e30, Commit = 1e30;
    for (int Run = 0; Run < Repeats; ++Run)
    {
        Commit = std::min(Commit, Peer.Build(Geometry));
        Scene.reset();
        Cache.Reset();
        FWorldRenderState::MarkDirty(World);
        Build = std::min(Build, Seconds([&] { Scene = Cache.Acquire(World, Error); }));
    }
    if (!Scene)
    {
        std::fprintf(stderr, "render_bench: %s\n", Error.c_str());
        return 1;
    }
    const double OursEmbreeMiB = FRayDevice::GetEmbreeBytes() / 1048576.0;
    std::printf("\nscene: %zu components, %zu triangles\n", Geometry.size(), Triangles);
    std::printf("  %-44s %9.1f ms\n", "gather the world's triangles", Gather * 1e3);
    std::printf("  %-44s %9.1f ms   rtcCommitScene alone %7.1f ms   ratio %.2fx\n",
                "build (gather + Embree scene)", Build * 1e3, Commit * 1e3, Build / Commit);
    std::printf("  %-44s %9.1f MiB  Embree (ours) %.1f MiB, Embree (raw peer) %.1f MiB\n", "geometry arrays",
                GeometryBytes(Scene->GetPrimitives()) / 1048576.0, OursEmbreeMiB,
                Peer.Bytes.load() / 1048576.0);
    Geometry.clear();
    Geometry.shrink_to_fit();
    std::printf("  process peak resident memory after the builds: %.0f MiB\n", PeakMiB());

    // --- a 1920 x 1080 capture -----------------------------------------------------------------------------
    ASceneCapture2D* Capture2D =
        World->SpawnActor<ASceneCapture2D>(FVector(-300, 0, 700), FRotator(-28, 0, 0));
    USceneCaptureComponent2D* Capture = Capture2D->GetCaptureComponent2D();
    Capture->FOVAngle = 75.0f;
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
    Target->InitAutoFormat(Width, Height); // half floats, as captures default to
    Target->UpdateResourceImmediate(true);
    UTextureRenderTarget2D* DepthTarget = NewObject<UTextureRenderTarget2D>();
    DepthTarget->InitCustomFormat(Width, Height, PF_R32_FLOAT, true);
    DepthTarget->UpdateResourceImmediate(true);
    Capture->TextureTarget = Target;
    Peer.Build(FPrimitiveGeometryGather::GatherWorld(*World)); // the same geometry in the same order as ours
    const FSceneRenderView View = ViewOf(*Capture, Width, Height);
    const FImageRays Rays = MakeRays(View);
    std::vector<uint32_t> PeerIds;
    const auto TracePeerImage = [&] { TracePeer(Peer, Rays, PeerIds); };
    const double PeerTime = Best(Repeats, TracePeerImage);
    FSceneRenderImage Ids;
    FSceneRendererRegistry::Get()->Render(View, ESceneRenderPass::ObjectId, Ids, Error);
    const uint64_t Sky = static_cast<uint64_t>(std::count(Ids.Ids.begin(), Ids.Ids.end(), 0u));
    std::printf("\n%d x %d capture (%.0f%% of the rays hit; ids differ from the peer's on %zu pixels)\n",
                Width, Height, 100.0 * (1.0 - double(Sky) / Ids.Ids.size()), Mismatches(Ids.Ids, PeerIds));
    const double Rays2D = double(Width) * Height;
    std::printf("  %-44s %9.1f ms  %7.2f Mrays/s\n", "raw Embree rtcIntersect1, same rays", PeerTime * 1e3,
                Rays2D / PeerTime / 1e6);
    struct FPassRun
    {
        const char* Name;
        ESceneCaptureSource::Type Source;
        UTextureRenderTarget2D* Into;
    };
    for (const FPassRun Pass :
         {FPassRun{"SceneDepth capture (R32f target)", ESceneCaptureSource::SCS_SceneDepth, DepthTarget},
          FPassRun{"BaseColor capture (RGBA16f target)", ESceneCaptureSource::SCS_BaseColor, Target},
          FPassRun{"FinalColor capture, sun shadows (RGBA16f)", ESceneCaptureSource::SCS_SceneColorHDR,
                   Target}})
    {
        Capture->CaptureSource = Pass.Source;
        Capture->TextureTarget = Pass.Into;
        Capture->CaptureScene(); // the first capture makes the target's texels
        const auto [Time, Peered] = BestInTurn(
            Repeats, [&] { Capture->CaptureScene(); }, TracePeerImage);
        std::printf("  %-44s %9.1f ms  %7.2f Mrays/s   %.2fx the peer (%.1f ms in turn)\n", Pass.Name,
                    Time * 1e3, Rays2D / Time / 1e6, Peered / Time, Peered * 1e3);
    }
    for (const auto Pass :
         {ESceneRenderPass::SceneDepth, ESceneRenderPass::BaseColor, ESceneRenderPass::FinalColor})
    {
        FSceneRenderImage Image;
        const auto [Time, Peered] = BestInTurn(
            Repeats, [&] { FSceneRendererRegistry::Get()->Render(View, Pass, Image, Error); },
            TracePeerImage);
        static const char* const Names[] = {"FinalColor",  "SceneDepth", "DeviceDepth",
                                            "WorldNormal", "BaseColor",  "ObjectId"};
        const std::string Name = std::string("renderer alone, ") + Names[static_cast<int>(Pass)] + " pass";
        std::printf("  %-44s %9.1f ms  %7.2f Mrays/s   %.2fx the peer (%.1f ms in turn)\n", Name.c_str(),
                    Time * 1e3, Rays2D / Time / 1e6, Peered / Time, Peered * 1e3);
    }
    std::printf("  process peak resident memory after the 2D captures: %.0f MiB (the peer's rays %.0f MiB "
                "included)\n",
                PeakMiB(), Rays.Rays.size() * sizeof(RTCRay) / 1048576.0);

    // --- PNG compression of that capture's colours ---------------------------------------------------------
    Capture->CaptureSource = ESceneCaptureSource::SCS_FinalColorLDR;
    Capture->TextureTarget = Target;
    Capture->CaptureScene();
    std::vector<FColor> Colours;
    Target->ReadPixels(Colours);
    std::vector<uint8_t> OursPng, PeerPng;
    const auto [OursPngTime, PeerPngTime] = BestInTurn(
        Repeats, [&] { FImageUtils::PNGCompressImageArray(Width, Height, Colours, OursPng); },
        [&] { LibpngSimplest(Width, Height, Colours, PeerPng); });
    std::printf("\nPNG of the %d x %d final colour\n", Width, Height);
    std::printf("  %-44s %9.1f ms  %8zu bytes\n", "FImageUtils::PNGCompressImageArray", OursPngTime * 1e3,
                OursPng.size());
    std::printf("  %-44s %9.1f ms  %8zu bytes   ours take %.2fx its time\n",
                "libpng png_image_write_to_memory", PeerPngTime * 1e3, PeerPng.size(),
                OursPngTime / PeerPngTime);

    // --- cube captures and their unwrap --------------------------------------------------------------------
    ASceneCaptureCube* CubeActor =
        World->SpawnActor<ASceneCaptureCube>(FVector(1200, 0, 400), FRotator(0, 0, 0));
    USceneCaptureComponentCube* Cube = CubeActor->GetCaptureComponentCube();
    Cube->CaptureSource = ESceneCaptureSource::SCS_FinalColorLDR;
    for (const int32_t Panorama : Panoramas)
    {
        const int32_t Face = Panorama / 2;
        UTextureRenderTargetCube* CubeTarget = NewObject<UTextureRenderTargetCube>();
        CubeTarget->Init(static_cast<uint32_t>(Face), PF_B8G8R8A8);
        CubeTarget->UpdateResourceImmediate(true);
        Cube->TextureTarget = CubeTarget;
        std::vector<FSceneRenderView> FaceViews(6);
        std::vector<FImageRays> FaceRays(6);
        for (int32_t Side = 0; Side < 6; ++Side)
        {
            FSceneRenderView& FaceView = FaceViews[static_cast<size_t>(Side)];
            FaceView.World = World;
            FaceView.Location = Cube->GetComponentLocation();
            FaceView.Rotation = CubeFaces::GetFaceRotation(Side).Quaternion();
            FaceView.Width = FaceView.Height = Face;
            FaceView.NearClippingPlane = 10.0f;
            FaceView.ProjectionMatrix =
                MakeReversedZPerspectiveMatrix(UE_PI / 4, UE_PI / 4, 1.0, 1.0, 10.0, 10.0);
            FaceRays[static_cast<size_t>(Side)] = MakeRays(FaceView);
        }
        const auto TraceFaces = [&]
        {
            for (const FImageRays& Each : FaceRays)
            {
                TracePeer(Peer, Each, PeerIds);
            }
        };
        Cube->CaptureScene();
        const auto [CubeTime, PeerCube] = BestInTurn(
            Repeats, [&] { Cube->CaptureScene(); }, TraceFaces);
        FSceneRenderImage Image;
        const auto [RendererCube, PeerCubeAgain] = BestInTurn(
            Repeats,
            [&]
            {
                for (const FSceneRenderView& FaceView : FaceViews)
                {
                    FSceneRendererRegistry::Get()->Render(FaceView, ESceneRenderPass::FinalColor, Image,
                                                          Error);
                }
            },
            TraceFaces);
        FaceRays.clear();
        std::vector<uint8_t> Bits;
        FIntPoint Size;
        EPixelFormat Format;
        const double Unwrap =
            Best(Repeats, [&] { CubemapHelpers::GenerateLongLatUnwrap(CubeTarget, Bits, Size, Format); });
        const double CubeRays = 6.0 * Face * Face;
        std::printf("\ncube capture, faces %d x %d, panorama %d x %d\n", Face, Face, Size.X, Size.Y);
        std::printf("  %-44s %9.1f ms  %7.2f Mrays/s\n", "raw Embree rtcIntersect1, same rays",
                    PeerCube * 1e3, CubeRays / PeerCube / 1e6);
        std::printf("  %-44s %9.1f ms  %7.2f Mrays/s   %.2fx the peer\n", "six faces (final colour, 8-bit)",
                    CubeTime * 1e3, CubeRays / CubeTime / 1e6, PeerCube / CubeTime);
        std::printf("  %-44s %9.1f ms  %7.2f Mrays/s   %.2fx the peer (%.1f ms in turn)\n",
                    "renderer alone, six FinalColor faces", RendererCube * 1e3, CubeRays / RendererCube / 1e6,
                    PeerCubeAgain / RendererCube, PeerCubeAgain * 1e3);
        std::printf("  %-44s %9.1f ms  %7.2f Mpixels/s\n", "GenerateLongLatUnwrap", Unwrap * 1e3,
                    double(Size.X) * Size.Y / Unwrap / 1e6);
        std::printf(
            "  process peak resident memory so far: %.0f MiB (the peer's face rays %.0f MiB included)\n",
            PeakMiB(), CubeRays * sizeof(RTCRay) / 1048576.0);
        Cube->TextureTarget = nullptr;
        CubeTarget->ReleaseResource();
    }
    World->DestroyWorld();
    return 0;
}

// Throughput of the Mesh2Points data services beside a plain memcpy of the bytes each one writes: world
// geometry of a dense static grid and of a posed skinned tube, and the point position and colour textures of
// a million points (the whole service, and its texel packing alone). Not a test: prints one line per case.
//
//   points_bench [--side N] [--repeats R]

#include "Mesh2PointsGeometry.h"
#include "Mesh2PointsTexelPacking.h"
#include "Mesh2PointsTextures.h"

#include "core/Math/Rotator.h"
#include "world/ReferenceSkeleton.h"
#include "world/SkeletalMesh.h"
#include "world/SkeletalMeshActor.h"
#include "world/SkeletalMeshComponent.h"
#include "world/SkeletalMeshRenderData.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshActor.h"
#include "world/StaticMeshComponent.h"
#include "world/Texture.h"
#include "world/World.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace
{
double MedianSeconds(int32_t Repeats, const std::function<void()>& Work)
{
    std::vector<double> Times;
    for (int32_t Repeat = 0; Repeat < Repeats; ++Repeat)
    {
        const auto Start = std::chrono::steady_clock::now();
        Work();
        Times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
    }
    std::sort(Times.begin(), Times.end());
    return Times[Times.size() / 2];
}

// The same number of bytes copied from one buffer to another, touched first so that no page faults are timed.
double MemcpySeconds(size_t Bytes, int32_t Repeats)
{
    std::vector<uint8_t> From(Bytes, 1), To(Bytes, 0);
    return MedianSeconds(Repeats, [&] { std::memcpy(To.data(), From.data(), Bytes); });
}

void Report(const char* Case, size_t Bytes, double Ours, double Copy)
{
    std::printf(
        "%-28s %8.1f MB  ours %8.2f ms (%6.2f GB/s)  memcpy %7.2f ms (%6.2f GB/s)  ours/memcpy time %5.2fx\n",
        Case, Bytes / 1e6, Ours * 1e3, Bytes / Ours / 1e9, Copy * 1e3, Bytes / Copy / 1e9, Ours / Copy);
}

// A Side x Side grid of render vertices (shared by their triangles), with normals and one UV channel.
UStaticMesh* MakeGrid(int32_t Side)
{
    UStaticMesh* Mesh = NewObject<UStaticMesh>();
    FMeshDescription& Description = *Mesh->AddSourceModel().GetMeshDescription();
    Description.SetNumUVChannels(1);
    for (int32_t Y = 0; Y < Side; ++Y)
    {
        for (int32_t X = 0; X < Side; ++X)
        {
            const int32_t Instance = Description.AddVertexInstance(Description.AddVertex(FVector3f(
                static_cast<float>(X), static_cast<float>(Y), static_cast<float>(std::sin(X * 0.01) * 5.0))));
            Description.VertexInstanceNormals[static_cast<size_t>(Instance)] = FVector3f(0, 0, 1);
            Description.VertexInstanceUVs[0][static_cast<size_t>(Instance)] =
                FVector2f(static_cast<float>(X) / Side, static_cast<float>(Y) / Side);
        }
    }
    for (int32_t Y = 0; Y + 1 < Side; ++Y)
    {
        for (int32_t X = 0; X + 1 < Side; ++X)
        {
            const int32_t A = Y * Side + X, B = A + 1, C = A + Side, D = C + 1;
            Description.AddTriangle(A, C, B);
            Description.AddTriangle(B, C, D);
        }
    }
    Mesh->Build();
    return Mesh;
}

// A tube of Side rings of Side vertices along two bones, each vertex blended between them.
USkeletalMesh* MakeTube(int32_t Side)
{
    USkeletalMesh* Mesh = NewObject<USkeletalMesh>();
    FReferenceSkeleton Skeleton;
    std::string Error;
    Skeleton.AddBone("Root", -1, FTransform(), Error);
    Skeleton.AddBone("Arm", 0, FTransform(FVector(0, 0, 100)), Error);
    FMatrix ArmInverseBind;
    ArmInverseBind.M[3][2] = -100;
    if (!Mesh->SetSkeleton(Skeleton, {FMatrix(), ArmInverseBind}, Error))
    {
        std::fprintf(stderr, "%s\n", Error.c_str());
        return nullptr;
    }
    auto LOD = std::make_unique<FSkeletalMeshLODRenderData>();
    LOD->TexCoords.assign(1, {});
    for (int32_t Ring = 0; Ring < Side; ++Ring)
    {
        const float Z = 200.0f * static_cast<float>(Ring) / static_cast<float>(Side - 1);
        for (int32_t Segment = 0; Segment < Side; ++Segment)
        {
            const double Angle = 2.0 * std::numbers::pi * Segment / Side;
            const float C = static_cast<float>(std::cos(Angle)), S = static_cast<float>(std::sin(Angle));
            LOD->Positions.emplace_back(20.0f * C, 20.0f * S, Z);
            LOD->TangentZ.emplace_back(C, S, 0.0f);
            LOD->TangentX.emplace_back(-S, C, 0.0f);
            LOD->TexCoords[0].emplace_back(static_cast<float>(Segment) / Side, Z / 200.0f);
            FSkinWeightInfo Weights;
            Weights.InfluenceBones = {0, 1};
            Weights.InfluenceWeights[1] = std::clamp(Z / 200.0f, 0.0f, 1.0f);
            Weights.InfluenceWeights[0] = 1.0f - Weights.InfluenceWeights[1];
            LOD->SkinWeights.push_back(Weights);
        }
    }
    for (uint32_t Ring = 0; Ring + 1 < static_cast<uint32_t>(Side); ++Ring)
    {
        for (uint32_t Segment = 0; Segment < static_cast<uint32_t>(Side); ++Segment)
        {
            const uint32_t A = Ring * Side + Segment, B = Ring * Side + (Segment + 1) % Side;
            LOD->MultiSizeIndexContainer.Indices.insert(LOD->MultiSizeIndexContainer.Indices.end(),
                                                        {A, B, B + Side, A, B + Side, A + Side});
        }
    }
    LOD->RenderSections = {
        {0, 0, static_cast<uint32_t>(LOD->MultiSizeIndexContainer.Indices.size() / 3), false}};
    auto RenderData = std::make_unique<FSkeletalMeshRenderData>();
    RenderData->LODRenderData.push_back(std::move(LOD));
    Mesh->SetRenderData(std::move(RenderData));
    Mesh->AddMaterial(nullptr, "Skin");
    return Mesh;
}

size_t GeometryBytes(const std::vector<FVector>& Vertices, const std::vector<int32_t>& Indices)
{
    return Vertices.size() * (2 * sizeof(FVector) + sizeof(FVector2D)) + Indices.size() * sizeof(int32_t);
}
} // namespace

int main(int argc, char** argv)
{
    int32_t Side = 1000;
    int32_t Repeats = 7;
    for (int Arg = 1; Arg + 1 < argc; Arg += 2)
    {
        const std::string Name = argv[Arg];
        if (Name == "--side")
        {
            Side = std::max(2, std::atoi(argv[Arg + 1]));
        }
        else if (Name == "--repeats")
        {
            Repeats = std::max(1, std::atoi(argv[Arg + 1]));
        }
    }
    std::string Error;
    UWorld* World = UWorld::CreateWorld(EWorldType::Editor, "PointsBench", &Error);
    if (!World)
    {
        std::fprintf(stderr, "%s\n", Error.c_str());
        return 1;
    }
    std::printf("points_bench: %d x %d vertices and points, median of %d runs\n", Side, Side, Repeats);

    std::vector<FVector> Vertices, Normals;
    std::vector<int32_t> Indices;
    std::vector<FVector2D> UVs;

    AStaticMeshActor* Grid = World->SpawnActor<AStaticMeshActor>();
    Grid->GetStaticMeshComponent()->SetWorldTransform(
        FTransform(FRotator(10, 30, 5).Quaternion(), FVector(100, -50, 20), FVector(1.5, 1.5, 2)));
    Grid->GetStaticMeshComponent()->SetStaticMesh(MakeGrid(Side));
    UStaticMeshComponent* GridComponent = Grid->GetStaticMeshComponent();
    const double Static = MedianSeconds(Repeats,
                                        [&] {
                                            Mesh2PointsGeometry::ExtractStaticMeshWorldGeometry(
                                                GridComponent, 0, Vertices, Indices, Normals, UVs);
                                        });
    const size_t StaticBytes = GeometryBytes(Vertices, Indices);
    Report("static mesh extraction", StaticBytes, Static, MemcpySeconds(StaticBytes, Repeats));

    USkeletalMeshComponent* Tube = World->SpawnActor<ASkeletalMeshActor>()->GetSkeletalMeshComponent();
    Tube->SetWorldTransform(FTransform(FRotator(0, 45, 0).Quaternion(), FVector(0, 0, 50)));
    Tube->SetSkeletalMesh(MakeTube(Side));
    Tube->SetBoneRotationByName("Arm", FRotator(30, 0, 0));
    const double Skeletal = MedianSeconds(
        Repeats, [&]
        { Mesh2PointsGeometry::ExtractSkeletalMeshWorldGeometry(Tube, 0, Vertices, Indices, Normals, UVs); });
    const size_t SkeletalBytes = GeometryBytes(Vertices, Indices);
    const double SkeletalCopy = MemcpySeconds(SkeletalBytes, Repeats);
    Report("skinned mesh extraction", SkeletalBytes, Skeletal, SkeletalCopy);
    // The host's CPU skinning, which the service calls first, on its own.
    std::vector<FFinalSkinVertex> Skinned;
    const double Skinning = MedianSeconds(Repeats, [&] { Tube->GetCPUSkinnedVertices(Skinned, 0); });
    Report("  of which CPU skinning", SkeletalBytes, Skinning, SkeletalCopy);

    const size_t NumPoints = static_cast<size_t>(Side) * Side;
    std::vector<FVector> Points(NumPoints);
    std::vector<FColor> Colors(NumPoints / 2, FColor(10, 20, 30));
    for (size_t Index = 0; Index < NumPoints; ++Index)
    {
        Points[Index] = FVector(Index * 0.5, -static_cast<double>(Index), 3.0);
    }
    const int32_t TextureSide = Mesh2PointsTexelPacking::SideForPointCount(static_cast<int64_t>(NumPoints));
    const size_t Texels = static_cast<size_t>(TextureSide) * TextureSide;
    const size_t TextureBytes = Texels * (sizeof(Mesh2PointsTexelPacking::FPositionTexel) + sizeof(FColor));
    const double Textures = MedianSeconds(Repeats,
                                          [&]
                                          {
                                              UTexture2D* PositionTexture = nullptr;
                                              UTexture2D* ColorTexture = nullptr;
                                              Mesh2PointsTextures::CreateNiagaraPositionColorTextures(
                                                  Points, Colors, PositionTexture, ColorTexture);
                                              PositionTexture->MarkAsGarbage();
                                              ColorTexture->MarkAsGarbage();
                                          });
    const double TextureCopy = MemcpySeconds(TextureBytes, Repeats);
    Report("point textures (service)", TextureBytes, Textures, TextureCopy);
    // The host's texture creation and resource update (allocation, zero fill, the drawn copy) on their own.
    const double Creation = MedianSeconds(Repeats,
                                          [&]
                                          {
                                              for (EPixelFormat Format : {PF_A32B32G32R32F, PF_B8G8R8A8})
                                              {
                                                  UTexture2D* Texture = UTexture2D::CreateTransient(
                                                      TextureSide, TextureSide, Format);
                                                  Texture->UpdateResource();
                                                  Texture->MarkAsGarbage();
                                              }
                                          });
    Report("  of which host textures", TextureBytes, Creation, TextureCopy);

    std::vector<Mesh2PointsTexelPacking::FPositionTexel> PositionTexels(Texels);
    std::vector<FColor> ColorTexels(Texels);
    const double Packing =
        MedianSeconds(Repeats,
                      [&]
                      {
                          Mesh2PointsTexelPacking::PackPositions(Points, PositionTexels);
                          Mesh2PointsTexelPacking::PackColors(NumPoints, Colors, ColorTexels);
                      });
    Report("texel packing alone", TextureBytes, Packing, MemcpySeconds(TextureBytes, Repeats));
    World->DestroyWorld();
    return 0;
}

// The Mesh2Points data services on small scenes made for each case: world geometry of static and posed
// skinned meshes (LOD clamp, index widths, UV precision, zero tangents, the world transform, refusals), the
// point textures (sides, padding, colours past the count) and the zero-offset lock of point clouds.

#include "Mesh2PointsGeometry.h"
#include "Mesh2PointsSubsystem.h"
#include "Mesh2PointsTextures.h"

#include "TwoBoneSkeletalMesh.h"
#include "WorldFixture.h"

#include "lidar/LidarPointCloud.h"
#include "object/ClassBuilder.h"
#include "object/Function.h"
#include "object/Property.h"
#include "world/SkeletalMeshActor.h"
#include "world/SkeletalMeshComponent.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshActor.h"
#include "world/StaticMeshComponent.h"
#include "world/Texture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>

using Mesh2PointsGeometry::ExtractSkeletalMeshWorldGeometry;
using Mesh2PointsGeometry::ExtractStaticMeshWorldGeometry;
using Mesh2PointsTextures::CreateNiagaraPositionColorTextures;
using Mesh2PointsTextures::LockLidarPointCloudZeroOffset;

namespace
{
// The four outputs, filled with leftovers so that each test sees them emptied.
struct FGeometry
{
    std::vector<FVector> Vertices{FVector(9, 9, 9)};
    std::vector<int32_t> Indices{9};
    std::vector<FVector> Normals{FVector(9, 9, 9)};
    std::vector<FVector2D> UVs{FVector2D(9, 9)};

    bool AllEmpty() const { return Vertices.empty() && Indices.empty() && Normals.empty() && UVs.empty(); }
};

struct FMesh2PointsTest : WorldTest
{
    // One source model per entry of TrianglesPerLOD, each a fan of that many triangles around the origin
    // whose vertex 1 lies at (1, 0, 0) with the normal (1, 0, 0) and the UV (1/3, 0.5).
    UStaticMesh* MakeMesh(std::vector<int32_t> TrianglesPerLOD, int32_t UVChannels = 1)
    {
        UStaticMesh* Mesh = NewObject<UStaticMesh>();
        for (int32_t Triangles : TrianglesPerLOD)
        {
            FMeshDescription& Description = *Mesh->AddSourceModel().GetMeshDescription();
            Description.SetNumUVChannels(UVChannels);
            auto AddCorner = [&](const FVector3f& Position)
            {
                const int32_t Instance = Description.AddVertexInstance(Description.AddVertex(Position));
                Description.VertexInstanceNormals[static_cast<size_t>(Instance)] = FVector3f(1, 0, 0);
                if (UVChannels > 0)
                {
                    Description.VertexInstanceUVs[0][static_cast<size_t>(Instance)] =
                        FVector2f(1.0f / 3.0f, 0.5f);
                }
                return Instance;
            };
            const int32_t Centre = AddCorner(FVector3f(0, 0, 0));
            int32_t Previous = AddCorner(FVector3f(1, 0, 0));
            for (int32_t Triangle = 0; Triangle < Triangles; ++Triangle)
            {
                const int32_t Next = AddCorner(FVector3f(1, static_cast<float>(Triangle + 1), 0));
                Description.AddTriangle(Centre, Previous, Next);
                Previous = Next;
            }
        }
        Mesh->Build();
        return Mesh;
    }

    FStaticMeshLODResources& LOD(UStaticMesh* Mesh, size_t Index = 0)
    {
        return *Mesh->GetRenderData()->LODResources[Index];
    }

    UStaticMeshComponent* Place(UStaticMesh* Mesh, const FTransform& Transform = FTransform::Identity)
    {
        AStaticMeshActor* Actor = World->SpawnActor<AStaticMeshActor>();
        Actor->GetStaticMeshComponent()->SetWorldTransform(Transform);
        Actor->GetStaticMeshComponent()->SetStaticMesh(Mesh);
        return Actor->GetStaticMeshComponent();
    }

    bool Extract(UStaticMeshComponent* Component, int32_t LODIndex, FGeometry& Out)
    {
        return ExtractStaticMeshWorldGeometry(Component, LODIndex, Out.Vertices, Out.Indices, Out.Normals,
                                              Out.UVs);
    }
};
} // namespace

TEST_F(FMesh2PointsTest, StaticGeometryIsInWorldSpaceForTheClampedLod)
{
    // Scaled (2, 1, 1), turned 90 degrees about z: the local point (1, 0, 0) lands on (0, 2, 0) plus the
    // translation, the local normal (1, 0, 0) on (0, 1, 0).
    const FTransform Transform(FQuat(FVector(0, 0, 1), UE_HALF_PI), FVector(100, 200, 300), FVector(2, 1, 1));
    UStaticMeshComponent* Component = Place(MakeMesh({1, 2, 3}), Transform);
    FGeometry Out;
    ASSERT_TRUE(Extract(Component, 0, Out));
    ASSERT_EQ(Out.Vertices.size(), 3u);
    EXPECT_EQ(Out.Normals.size(), 3u);
    EXPECT_EQ(Out.UVs.size(), 3u);
    EXPECT_TRUE(Out.Vertices[1].Equals(FVector(100, 202, 300), 1e-9)) << Out.Vertices[1].ToString();
    EXPECT_TRUE(Out.Normals[1].Equals(FVector(0, 1, 0), 1e-7)) << Out.Normals[1].ToString();
    EXPECT_EQ(Out.Indices, (std::vector<int32_t>{0, 1, 2}));
    // Half-precision UVs by default: 1/3 comes back as the nearest half.
    EXPECT_EQ(Out.UVs[1], FVector2D(FFloat16(1.0f / 3.0f).GetFloat(), 0.5));

    const struct
    {
        int32_t LODIndex;
        size_t Vertices;
    } Cases[] = {{-3, 3}, {1, 4}, {2, 5}, {99, 5}};
    for (const auto& Case : Cases)
    {
        EXPECT_TRUE(Extract(Component, Case.LODIndex, Out));
        EXPECT_EQ(Out.Vertices.size(), Case.Vertices) << Case.LODIndex;
    }

    // Full-precision UVs and high-precision tangents read back in their own precision.
    UStaticMesh* Precise = MakeMesh({1});
    Precise->SourceModels[0].BuildSettings.bUseFullPrecisionUVs = true;
    Precise->SourceModels[0].BuildSettings.bUseHighPrecisionTangentBasis = true;
    Precise->Build();
    ASSERT_TRUE(Extract(Place(Precise), 0, Out));
    EXPECT_EQ(Out.UVs[1], FVector2D(1.0f / 3.0f, 0.5));
    EXPECT_EQ(Out.Normals[1], FVector(1, 0, 0));
}

TEST_F(FMesh2PointsTest, IndexWidthsZeroTangentsAndMissingTexCoords)
{
    UStaticMesh* Mesh = MakeMesh({2}, /*UVChannels=*/0);
    UStaticMeshComponent* Component = Place(Mesh);
    FGeometry Out;
    ASSERT_TRUE(Extract(Component, 0, Out));
    for (const FVector2D& UV : Out.UVs)
    {
        EXPECT_EQ(UV, FVector2D(0, 0));
    }

    // 16-bit indices widen without sign; 32-bit ones come as they are.
    for (EIndexBufferStride Stride : {EIndexBufferStride::Force16Bit, EIndexBufferStride::Force32Bit})
    {
        LOD(Mesh).IndexBuffer.SetIndices({0, 1, 65535, 3, 2, 70000}, Stride);
        ASSERT_TRUE(Extract(Component, 0, Out));
        EXPECT_EQ(Out.Indices, (std::vector<int32_t>{0, 1, 65535, 3, 2, 70000}));
        LOD(Mesh).IndexBuffer.SetIndices({0, 1, 65535}, Stride);
        ASSERT_TRUE(Extract(Component, 0, Out));
        EXPECT_EQ(Out.Indices, (std::vector<int32_t>{0, 1, 65535}));
        EXPECT_EQ(LOD(Mesh).IndexBuffer.Is32Bit(), Stride == EIndexBufferStride::Force32Bit);
    }

    // A zero tangent gives the zero normal, in either precision.
    for (bool bHighPrecision : {false, true})
    {
        Mesh->SourceModels[0].BuildSettings.bUseHighPrecisionTangentBasis = bHighPrecision;
        Mesh->Build();
        LOD(Mesh).VertexBuffers.StaticMeshVertexBuffer.SetVertexTangentZ(1, FVector4f(0, 0, 0, 1));
        ASSERT_TRUE(Extract(Component, 0, Out));
        EXPECT_EQ(Out.Normals[1], FVector::ZeroVector);
        EXPECT_EQ(Out.Normals[0], FVector(1, 0, 0));
    }

    // Fewer than three indices: false, with the vertex arrays filled.
    LOD(Mesh).IndexBuffer.SetIndices({0, 1}, EIndexBufferStride::AutoDetect);
    EXPECT_FALSE(Extract(Component, 0, Out));
    EXPECT_EQ(Out.Vertices.size(), 4u);
    EXPECT_EQ(Out.Indices.size(), 2u);
}

TEST_F(FMesh2PointsTest, StaticRefusalsLeaveEveryOutputEmpty)
{
    FGeometry Out;
    EXPECT_FALSE(Extract(nullptr, 0, Out));
    EXPECT_TRUE(Out.AllEmpty());

    Out = FGeometry();
    EXPECT_FALSE(Extract(Place(nullptr), 0, Out));
    EXPECT_TRUE(Out.AllEmpty());

    // A mesh never built has no render data; one cooked without CPU access is refused, not read.
    UStaticMesh* Unbuilt = NewObject<UStaticMesh>();
    Unbuilt->AddSourceModel();
    Out = FGeometry();
    EXPECT_FALSE(Extract(Place(Unbuilt), 0, Out));
    EXPECT_TRUE(Out.AllEmpty());

    UStaticMesh* Cooked = MakeMesh({1, 1});
    Cooked->ReleaseCPURenderData();
    Out = FGeometry();
    EXPECT_FALSE(Extract(Place(Cooked), 5, Out));
    EXPECT_TRUE(Out.AllEmpty());
}

TEST_F(FMesh2PointsTest, SkeletalGeometryIsTheCurrentPoseInWorldSpace)
{
    USkeletalMesh* Mesh = MakeTwoBoneMesh(/*NumLODs=*/2);
    ASkeletalMeshActor* Actor = World->SpawnActor<ASkeletalMeshActor>();
    USkeletalMeshComponent* Component = Actor->GetSkeletalMeshComponent();
    Component->SetWorldTransform(FTransform(FQuat::Identity, FVector(0, 0, 1000), FVector(2, 2, 2)));
    Component->SetSkeletalMesh(Mesh);
    ASSERT_TRUE(Component->SetBoneRotationByName("Arm", FRotator(0, 90, 0)));

    FGeometry Out;
    ASSERT_TRUE(
        ExtractSkeletalMeshWorldGeometry(Component, 0, Out.Vertices, Out.Indices, Out.Normals, Out.UVs));
    ASSERT_EQ(Out.Vertices.size(), 4u);
    // v1 sat at (10, 0, 150) in the reference pose; the arm's yaw carries it to (0, 10, 150), then the
    // component doubles it and lifts it by 1000.
    EXPECT_TRUE(Out.Vertices[1].Equals(FVector(0, 20, 1300), 1e-3)) << Out.Vertices[1].ToString();
    EXPECT_TRUE(Out.Vertices[0].Equals(FVector(20, 0, 1100), 1e-4));
    EXPECT_TRUE(Out.Normals[1].Equals(FVector(0, 1, 0), 1e-6)) << Out.Normals[1].ToString();
    EXPECT_EQ(Out.Normals[0], FVector(1, 0, 0));
    EXPECT_EQ(Out.UVs[3], FVector2D(1, 1));
    EXPECT_EQ(Out.Indices, (std::vector<int32_t>{0, 1, 2, 1, 3, 2}));

    // LOD 99 reads the last LOD; a LOD without an index buffer keeps its vertices and returns false.
    FSkeletalMeshLODRenderData& Last = *Component->GetSkeletalMeshRenderData()->LODRenderData[1];
    Last.Positions[0] = FVector3f(0, 0, 0);
    ASSERT_TRUE(
        ExtractSkeletalMeshWorldGeometry(Component, 99, Out.Vertices, Out.Indices, Out.Normals, Out.UVs));
    EXPECT_TRUE(Out.Vertices[0].Equals(FVector(0, 0, 1000), 1e-4));
    ASSERT_TRUE(
        ExtractSkeletalMeshWorldGeometry(Component, -1, Out.Vertices, Out.Indices, Out.Normals, Out.UVs));
    EXPECT_TRUE(Out.Vertices[0].Equals(FVector(20, 0, 1100), 1e-4));
    Last.MultiSizeIndexContainer.Indices.clear();
    EXPECT_FALSE(
        ExtractSkeletalMeshWorldGeometry(Component, 1, Out.Vertices, Out.Indices, Out.Normals, Out.UVs));
    EXPECT_EQ(Out.Vertices.size(), 4u);
    EXPECT_TRUE(Out.Indices.empty());

    Out = FGeometry();
    EXPECT_FALSE(
        ExtractSkeletalMeshWorldGeometry(nullptr, 0, Out.Vertices, Out.Indices, Out.Normals, Out.UVs));
    EXPECT_TRUE(Out.AllEmpty());
    Out = FGeometry();
    USkeletalMeshComponent* Empty = World->SpawnActor<ASkeletalMeshActor>()->GetSkeletalMeshComponent();
    EXPECT_FALSE(ExtractSkeletalMeshWorldGeometry(Empty, 0, Out.Vertices, Out.Indices, Out.Normals, Out.UVs));
    EXPECT_TRUE(Out.AllEmpty());
}

namespace
{
std::vector<uint8_t> DrawnBytes(const UTexture2D& Texture)
{
    return Texture.GetMips().at(0).Bytes;
}
} // namespace

TEST_F(FMesh2PointsTest, PointTexturesHoldOneTexelPerPointAndPadWithZero)
{
    const struct
    {
        size_t Points;
        int32_t Side;
    } Sides[] = {{1, 1}, {4, 2}, {5, 3}};
    for (const auto& Case : Sides)
    {
        std::vector<FVector> Points(Case.Points, FVector(1, 2, 3));
        Points[0] = FVector(12.5, -2.25, 3.0);
        UTexture2D* Positions = nullptr;
        UTexture2D* Colors = nullptr;
        ASSERT_TRUE(CreateNiagaraPositionColorTextures(Points, {FColor(1, 2, 3, 4)}, Positions, Colors));
        ASSERT_NE(Positions, nullptr);
        ASSERT_NE(Colors, nullptr);
        EXPECT_EQ(Positions->SizeX, Case.Side);
        EXPECT_EQ(Colors->SizeY, Case.Side);
        EXPECT_EQ(Positions->GetPixelFormat(), PF_A32B32G32R32F);
        EXPECT_EQ(Colors->GetPixelFormat(), PF_B8G8R8A8);
        EXPECT_FALSE(Positions->SRGB);
        EXPECT_TRUE(Colors->SRGB);
        EXPECT_EQ(Positions->Filter, TF_Nearest);
        EXPECT_TRUE(Positions->HasAnyFlags(RF_Transient));
        EXPECT_NE(Positions, Colors);

        const std::vector<uint8_t> PositionBytes = DrawnBytes(*Positions);
        const std::vector<uint8_t> ColorBytes = DrawnBytes(*Colors);
        float First[4];
        std::memcpy(First, PositionBytes.data(), sizeof(First));
        EXPECT_EQ((std::vector<float>(First, First + 4)), (std::vector<float>{12.5f, -2.25f, 3.0f, 1.0f}));
        EXPECT_EQ((std::vector<uint8_t>(ColorBytes.begin(), ColorBytes.begin() + 4)),
                  (std::vector<uint8_t>{3, 2, 1, 4}));
        for (size_t Texel = Case.Points; Texel < static_cast<size_t>(Case.Side * Case.Side); ++Texel)
        {
            EXPECT_TRUE(std::all_of(PositionBytes.begin() + Texel * 16,
                                    PositionBytes.begin() + Texel * 16 + 16,
                                    [](uint8_t B) { return B == 0; }));
            EXPECT_TRUE(std::all_of(ColorBytes.begin() + Texel * 4, ColorBytes.begin() + Texel * 4 + 4,
                                    [](uint8_t B) { return B == 0; }));
        }
    }

    // Ten points, three colours: texels 3 to 9 are opaque white.
    UTexture2D* Positions = nullptr;
    UTexture2D* Colors = nullptr;
    ASSERT_TRUE(CreateNiagaraPositionColorTextures(
        std::vector<FVector>(10), std::vector<FColor>(3, FColor(9, 9, 9)), Positions, Colors));
    const std::vector<uint8_t> ColorBytes = DrawnBytes(*Colors);
    for (size_t Texel = 3; Texel < 10; ++Texel)
    {
        EXPECT_EQ((std::vector<uint8_t>(ColorBytes.begin() + Texel * 4, ColorBytes.begin() + Texel * 4 + 4)),
                  (std::vector<uint8_t>{255, 255, 255, 255}))
            << Texel;
    }

    // No points: false and both outputs null, even with colours.
    EXPECT_FALSE(CreateNiagaraPositionColorTextures({}, {FColor::White}, Positions, Colors));
    EXPECT_EQ(Positions, nullptr);
    EXPECT_EQ(Colors, nullptr);
}

namespace
{
// Point-cloud look-alikes whose "SetLocationOffset" takes something else than one vector of doubles.
class UOffsetWithFlag : public UObject
{
    GENERATED_BODY()
  public:
    void SetLocationOffset(FVector Offset, bool bRecenter)
    {
        (void)Offset;
        (void)bRecenter;
        ++Calls;
    }
    int32_t Calls = 0;
};
class UOffsetInFloats : public UObject
{
    GENERATED_BODY()
  public:
    void SetLocationOffset(FVector3f Offset)
    {
        (void)Offset;
        ++Calls;
    }
    int32_t Calls = 0;
};
} // namespace

TARVIX_IMPLEMENT_CLASS(UOffsetWithFlag, "/Script/TarvixEditorTests")
{
    Builder.Super<UObject>().Function("SetLocationOffset", &UOffsetWithFlag::SetLocationOffset,
                                      {Param("Offset"), Param("bRecenter")}, FUNC_BlueprintCallable, {});
}
TARVIX_IMPLEMENT_CLASS(UOffsetInFloats, "/Script/TarvixEditorTests")
{
    Builder.Super<UObject>().Function("SetLocationOffset", &UOffsetInFloats::SetLocationOffset,
                                      {Param("Offset")}, FUNC_BlueprintCallable, {});
}

TEST_F(FMesh2PointsTest, OffsetLockCallsOnlyAVectorSetLocationOffset)
{
    // One file per process, so that test runs side by side never share it.
    const std::string File = (std::filesystem::temp_directory_path() /
                              ("tarvix_lock_cloud_" + std::to_string(::getpid()) + ".ply"))
                                 .string();
    std::ofstream(File) << "ply\nformat ascii 1.0\nelement vertex 2\nproperty float x\nproperty float y\n"
                           "property float z\nend_header\n100 0 0\n300 40 0\n";
    std::string Error;
    ULidarPointCloud* Cloud = ULidarPointCloud::CreateFromFile(File, Error);
    ASSERT_NE(Cloud, nullptr) << Error;
    std::filesystem::remove(File);
    ASSERT_EQ(Cloud->LocationOffset, FVector(200, 20, 0)); // re-centred on import
    EXPECT_TRUE(LockLidarPointCloudZeroOffset(Cloud));
    EXPECT_EQ(Cloud->LocationOffset, FVector::ZeroVector);
    EXPECT_EQ(Cloud->GetPositions()[0], FVector(100, 0, 0));

    EXPECT_FALSE(LockLidarPointCloudZeroOffset(nullptr));
    // The function must be on the object itself: an actor or mesh without it is refused.
    EXPECT_FALSE(LockLidarPointCloudZeroOffset(World->SpawnActor<AStaticMeshActor>()));
    UOffsetWithFlag* WithFlag = NewObject<UOffsetWithFlag>();
    UOffsetInFloats* InFloats = NewObject<UOffsetInFloats>();
    EXPECT_FALSE(LockLidarPointCloudZeroOffset(WithFlag));
    EXPECT_FALSE(LockLidarPointCloudZeroOffset(InFloats));
    EXPECT_EQ(WithFlag->Calls, 0);
    EXPECT_EQ(InFloats->Calls, 0);
}

TEST(Mesh2PointsSubsystemData, ReflectedAsConstScriptFunctionsWithTheirTexts)
{
    const struct
    {
        const char* Name;
        std::vector<const char*> OutParams;
        const char* ToolTip;
    } Cases[] = {
        {"ExtractSkeletalMeshWorldGeometry",
         {"OutWorldVerticesCm", "OutTriangleIndices", "OutWorldNormals", "OutUVs"},
         "Extract posed/animated world-space vertices (cm) and triangles from a SkeletalMeshComponent via "
         "GetCPUSkinnedVertices."},
        {"ExtractStaticMeshWorldGeometry",
         {"OutWorldVerticesCm", "OutTriangleIndices", "OutWorldNormals", "OutUVs"},
         "Extract world-space vertices (cm, UE Left-Handed Z-Up) and triangle indices from a "
         "StaticMeshComponent."},
        {"CreateNiagaraPositionColorTextures",
         {"OutPositionTexture", "OutColorTexture"},
         "Builds two transient 2D textures (PF_A32B32G32R32F world positions in cm and PF_B8G8R8A8 sRGB "
         "colors)\n"
         "suitable for driving a Niagara GPU Data Interface at >120 FPS."},
        {"LockLidarPointCloudZeroOffset",
         {},
         "Locks a ULidarPointCloud Actor/Asset to FVector::ZeroVector offset so UE5's default\n"
         "bounding-box auto-centering does not shift the point cloud away from the Tarvix camera rig."},
    };
    for (const auto& Case : Cases)
    {
        const UFunction* Function = UMesh2PointsSubsystem::StaticClass()->FindFunction(Case.Name);
        ASSERT_NE(Function, nullptr) << Case.Name;
        for (const uint32_t Flag : {FUNC_Native, FUNC_Final, FUNC_Public, FUNC_Const, FUNC_BlueprintCallable})
        {
            EXPECT_TRUE(Function->Flags & Flag) << Case.Name << " " << Flag;
        }
        EXPECT_EQ(Function->GetMetadata("Category"), "Tarvix|Mesh2Points");
        EXPECT_EQ(Function->GetMetadata("ToolTip"), Case.ToolTip);
        for (const char* Out : Case.OutParams)
        {
            const FProperty* Parameter = Function->FindParameter(Out);
            ASSERT_NE(Parameter, nullptr) << Out;
            EXPECT_TRUE(Parameter->HasAnyPropertyFlags(CPF_OutParm)) << Out;
        }
        ASSERT_NE(Function->GetReturnProperty(), nullptr);
        if (const FProperty* LOD = Function->FindParameter("LODIndex"))
        {
            EXPECT_FALSE(LOD->Default.has_value()); // no default for script callers
        }
    }
}

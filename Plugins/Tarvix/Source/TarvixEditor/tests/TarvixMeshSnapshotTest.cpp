// The evaluated mesh snapshot through the bridge function, on small scenes made for each case: validation,
// the fidelity scan, the transform check, the static adapter (instances included), finiteness, the file and
// the result.

#include "TarvixBridge.h"

#include "TwoBoneSkeletalMesh.h"
#include "core/GameThread.h"
#include "object/GarbageCollection.h"
#include "object/Package.h"
#include "object/Transaction.h"
#include "world/Actor.h"
#include "world/InstancedStaticMeshComponent.h"
#include "world/Landscape.h"
#include "world/LandscapeComponent.h"
#include "world/LandscapeEditing.h"
#include "world/Level.h"
#include "world/Material.h"
#include "world/SkeletalMesh.h"
#include "world/SkeletalMeshActor.h"
#include "world/SkeletalMeshComponent.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshActor.h"
#include "world/StaticMeshComponent.h"
#include "world/World.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace
{
std::string ReadFile(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::stringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

// One corner of a test triangle.
struct FCorner
{
    FVector3f Position;
    FVector3f Normal{0.0f, 0.0f, 1.0f};
    FVector2f UV{0.0f, 0.0f};
};

struct FSnapshotTest : testing::Test
{
    UWorld* World = nullptr;
    fs::path OutDir;

    void SetUp() override
    {
        FGameThread::BindCurrentThread();
        static int Counter = 0;
        World = UWorld::CreateWorld(EWorldType::Editor, "SnapshotMap" + std::to_string(Counter++));
        ASSERT_NE(World, nullptr);
        OutDir = fs::temp_directory_path() /
                 ("tarvix snapshot " + std::to_string(::getpid()) + "_" + std::to_string(Counter));
        fs::remove_all(OutDir);
    }

    void TearDown() override
    {
        FTransactionBuffer::Get().Reset("test finished");
        World->DestroyWorld();
        CollectGarbage();
        fs::remove_all(OutDir);
    }

    // A mesh asset of the given triangles (three corners each) in LOD 0.
    UStaticMesh* MakeMesh(const std::vector<std::array<FCorner, 3>>& Triangles,
                          FVector BuildScale = FVector::OneVector)
    {
        static int MeshCounter = 0;
        UPackage* Package = CreatePackage("/Game/Test/SM_Snapshot" + std::to_string(MeshCounter++));
        UStaticMesh* Mesh = NewObject<UStaticMesh>(Package, FName("SM_Snapshot"), RF_Public | RF_Standalone);
        FStaticMeshSourceModel& Model = Mesh->AddSourceModel();
        Model.BuildSettings.BuildScale3D = BuildScale;
        FMeshDescription& Description = Model.CreateMeshDescription();
        Description.SetNumUVChannels(1);
        for (const std::array<FCorner, 3>& Triangle : Triangles)
        {
            std::array<int32_t, 3> Instances{};
            for (int Corner = 0; Corner < 3; ++Corner)
            {
                const int32_t Vertex = Description.AddVertex(Triangle[Corner].Position);
                Instances[Corner] = Description.AddVertexInstance(Vertex);
                Description.VertexInstanceNormals[Instances[Corner]] = Triangle[Corner].Normal;
                Description.VertexInstanceUVs[0][Instances[Corner]] = Triangle[Corner].UV;
            }
            Description.AddTriangle(Instances[0], Instances[1], Instances[2]);
        }
        return Mesh;
    }

    UStaticMesh* MakeUnitTriangle(FVector BuildScale = FVector::OneVector)
    {
        return MakeMesh({{FCorner{{0, 0, 0}}, FCorner{{1, 0, 0}}, FCorner{{0, 1, 0}}}}, BuildScale);
    }

    UStaticMeshComponent* Place(UStaticMesh* Mesh, const FTransform& Transform = FTransform::Identity)
    {
        AStaticMeshActor* Actor =
            World->SpawnActor<AStaticMeshActor>(Transform.GetLocation(), Transform.Rotator());
        Actor->GetStaticMeshComponent()->SetWorldTransform(Transform);
        Actor->GetStaticMeshComponent()->SetStaticMesh(Mesh);
        return Actor->GetStaticMeshComponent();
    }

    UMaterial* MakeMaterial(EBlendMode Blend, bool bWorldPositionOffset = false)
    {
        static int MaterialCounter = 0;
        UPackage* Package = CreatePackage("/Game/Test/M_Snapshot" + std::to_string(MaterialCounter++));
        UMaterial* Material = NewObject<UMaterial>(Package, FName("M_Snapshot"), RF_Public | RF_Standalone);
        Material->BlendMode = Blend;
        Material->bWorldPositionOffsetConnected = bWorldPositionOffset;
        return Material;
    }

    json Export(UPrimitiveComponent* Component, const std::string& Name = "snap.json", int32_t LOD = 0)
    {
        return json::parse(
            UTarvixBridge::ExportEvaluatedMeshComponent(Component, (OutDir / Name).string(), LOD));
    }

    json Snapshot(const std::string& Name = "snap.json") { return json::parse(ReadFile(OutDir / Name)); }
};

std::vector<std::string> Keys(const json& Object)
{
    std::vector<std::string> Names;
    for (auto It = Object.begin(); It != Object.end(); ++It)
    {
        Names.push_back(It.key());
    }
    return Names;
}
} // namespace

TEST_F(FSnapshotTest, RefusesWhatItCannotSnapshotBeforeScanning)
{
    UStaticMeshComponent* Placed = Place(MakeUnitTriangle());
    UStaticMeshComponent* Unregistered =
        NewObject<UStaticMeshComponent>(World->GetPersistentLevel(), FName("Loose"));
    const std::string Step1 = "A registered mesh component, nonnegative LOD, and editor thread are required.";
    const std::string Step2 = "An absolute snapshot output path is required.";
    struct FCase
    {
        const char* Name;
        UPrimitiveComponent* Component;
        std::string Path;
        int32_t LOD;
        std::string Message;
    };
    const std::string Absolute = (OutDir / "x.json").string();
    for (const FCase& Case : std::vector<FCase>{{"null", nullptr, Absolute, 0, Step1},
                                                {"unregistered", Unregistered, Absolute, 0, Step1},
                                                {"negative LOD", Placed, Absolute, -1, Step1},
                                                {"empty path", Placed, "", 0, Step2},
                                                {"bare file name", Placed, "snap.json", 0, Step2},
                                                {"relative folder", Placed, "out/snap.json", 0, Step2}})
    {
        const json Result =
            json::parse(UTarvixBridge::ExportEvaluatedMeshComponent(Case.Component, Case.Path, Case.LOD));
        EXPECT_EQ(Keys(Result), (std::vector<std::string>{"status", "message"})) << Case.Name;
        EXPECT_EQ(Result["status"], "error") << Case.Name;
        EXPECT_EQ(Result["message"], Case.Message) << Case.Name;
    }

    std::string FromWorker;
    std::thread([&] { FromWorker = UTarvixBridge::ExportEvaluatedMeshComponent(Placed, Absolute, 0); })
        .join();
    EXPECT_EQ(json::parse(FromWorker)["message"], Step1);
    EXPECT_FALSE(fs::exists(OutDir));
}

TEST_F(FSnapshotTest, WritesTheExactFileAndResult)
{
    // A position of one tenth needs 17 digits; uv (0.25, 0.5) prints short; the normal is normalised.
    UStaticMesh* Mesh = MakeMesh({{FCorner{{0.1f, 0, 0}, {0, 0, 2}, {0.25f, 0.5f}}, FCorner{{1, 0, 0}},
                                   FCorner{{0, 1, 0}, {0, 0, 1}, {1.0f / 3.0f, 1}}}});
    UStaticMeshComponent* Component = Place(Mesh, FTransform(FQuat::Identity, FVector(100, 0, 0)));
    const json Result = Export(Component, "nested/dir/snap.json");

    const std::string Path = Component->GetPathName();
    EXPECT_EQ(Keys(Result),
              (std::vector<std::string>{"status", "unsupported_fidelity", "path", "component",
                                        "geometry_source", "lod_index", "vertex_count", "triangle_count"}));
    EXPECT_EQ(Result["status"], "ok");
    EXPECT_EQ(Result["path"], (OutDir / "nested/dir/snap.json").string());
    EXPECT_EQ(Result["vertex_count"], 3);
    EXPECT_EQ(Result["triangle_count"], 1);
    const std::string Expected =
        "{\"schema\":1,\"coordinate_system\":\"WORLD_UE_LEFT_HANDED_Z_UP_CENTIMETERS\",\"component\":\"" +
        Path +
        "\",\"geometry_source\":\"static\",\"lod_index\":0,"
        "\"vertices\":[[100.10000000149012,0,0],[101,0,0],[100,1,0]],\"triangles\":[[0,1,2]],"
        "\"vertex_normals\":[[0,0,1],[0,0,1],[0,0,1]],\"vertex_uvs\":[[0.25,0.5],[0,0],[0.333333,1]],"
        "\"vertex_colors\":[[255,255,255,255],[255,255,255,255],[255,255,255,255]]}";
    EXPECT_EQ(ReadFile(OutDir / "nested/dir/snap.json"), Expected);
}

TEST_F(FSnapshotTest, MirroringTransformsSwapTheLastTwoCorners)
{
    UStaticMesh* Mesh = MakeUnitTriangle();
    Export(Place(Mesh), "plain.json");
    Export(Place(Mesh, FTransform(FQuat::Identity, FVector::ZeroVector, FVector(-1, 1, 1))), "mirrored.json");
    Export(Place(Mesh, FTransform(FQuat::Identity, FVector::ZeroVector, FVector(-1, -1, 1))), "twice.json");
    EXPECT_EQ(Snapshot("plain.json")["triangles"], json::parse("[[0,1,2]]"));
    EXPECT_EQ(Snapshot("mirrored.json")["triangles"], json::parse("[[0,2,1]]"));
    EXPECT_EQ(Snapshot("twice.json")["triangles"], json::parse("[[0,1,2]]"));
    EXPECT_EQ(Snapshot("mirrored.json")["vertices"][1], json::parse("[-1,0,0]"));
}

TEST_F(FSnapshotTest, FidelityReasonsTravelWithTheResult)
{
    UStaticMesh* Mesh = MakeUnitTriangle();
    UMaterial* Both = MakeMaterial(BLEND_Translucent, /*bWorldPositionOffset=*/true);
    UMaterial* Masked = MakeMaterial(BLEND_Masked);
    UStaticMeshComponent* Component = Place(Mesh);
    Component->SetMaterial(0, Both);
    Component->SetMaterial(1, Masked);
    const json Result = Export(Component);
    EXPECT_EQ(Result["status"], "ok");
    EXPECT_EQ(Result["unsupported_fidelity"],
              json({"shader displacement/WPO requires baked geometry: " + Both->GetPathName(),
                    "masked/transparent surface requires an explicit opaque reconstruction proxy: " +
                        Both->GetPathName(),
                    "masked/transparent surface requires an explicit opaque reconstruction proxy: " +
                        Masked->GetPathName()}));

    // A singular world transform is refused after the scan.
    UStaticMeshComponent* Flat =
        Place(Mesh, FTransform(FQuat::Identity, FVector::ZeroVector, FVector(1, 0, 1)));
    Flat->SetMaterial(0, Masked);
    const json Singular = Export(Flat, "flat.json");
    EXPECT_EQ(Keys(Singular), (std::vector<std::string>{"status", "unsupported_fidelity", "message"}));
    EXPECT_EQ(Singular["message"], "Cannot snapshot a mesh with a singular world transform.");
    EXPECT_EQ(Singular["unsupported_fidelity"].size(), 1u);
    EXPECT_FALSE(fs::exists(OutDir / "flat.json"));
}

TEST_F(FSnapshotTest, NormalsAreNormalisedOrZeroAndNonFiniteGeometryIsRefused)
{
    const float NaN = std::nanf("");
    struct FCase
    {
        FVector3f Normal;
        json Expected;
    };
    for (const FCase& Case : std::vector<FCase>{{{0, 0, 0}, json::parse("[0,0,0]")},
                                                {{1e-5f, 0, 0}, json::parse("[0,0,0]")},
                                                {{NaN, 0, 1}, json::parse("[0,0,0]")},
                                                {{0, 2e-4f, 0}, json::parse("[0,1,0]")}})
    {
        UStaticMesh* Mesh =
            MakeMesh({{FCorner{{0, 0, 0}, Case.Normal}, FCorner{{1, 0, 0}}, FCorner{{0, 1, 0}}}});
        ASSERT_EQ(Export(Place(Mesh))["status"], "ok");
        EXPECT_EQ(Snapshot()["vertex_normals"][0], Case.Expected) << Case.Normal.X << " " << Case.Normal.Y;
    }

    fs::remove_all(OutDir);
    UStaticMesh* Broken = MakeMesh({{FCorner{{NaN, 0, 0}}, FCorner{{1, 0, 0}}, FCorner{{0, 1, 0}}}});
    const json Result = Export(Place(Broken));
    EXPECT_EQ(Result["message"],
              "Evaluated geometry contains a nonfinite position, normal or UV; the frame was not exported.");
    EXPECT_FALSE(fs::exists(OutDir / "snap.json"));
}

TEST_F(FSnapshotTest, OptionalAttributesAndBuildScale)
{
    // Without colours there is no "vertex_colors" key; without normals every normal is the transformed (0, 0,
    // 1).
    UStaticMesh* Plain = MakeUnitTriangle(FVector(2, 2, 2));
    FMeshDescription& Description = *Plain->GetMeshDescription(0);
    Description.RemoveVertexInstanceColors();
    Description.RemoveVertexInstanceNormals();
    ASSERT_EQ(Export(Place(Plain, FTransform(FRotator(0, 0, 90).Quaternion())))["status"], "ok");
    const json File = Snapshot();
    EXPECT_FALSE(File.contains("vertex_colors"));
    const FVector Up = FRotator(0, 0, 90).Quaternion().RotateVector(FVector(0, 0, 1));
    EXPECT_NEAR(File["vertex_normals"][0][1].get<double>(), Up.Y, 1e-12);
    EXPECT_NEAR(std::fabs(Up.Y), 1.0, 1e-12);
    // The build scale doubles the distance from the pivot.
    EXPECT_NEAR(File["vertices"][1][0].get<double>(), 2.0, 1e-12);

    // Linear colours are written sRGB-encoded.
    UStaticMesh* Coloured = MakeUnitTriangle();
    Coloured->GetMeshDescription(0)->VertexInstanceColors[0] = FVector4f(0.5f, 0.0f, 1.0f, 1.0f);
    Export(Place(Coloured), "coloured.json");
    EXPECT_EQ(Snapshot("coloured.json")["vertex_colors"][0], json::parse("[188,0,255,255]"));

    const json Singular = Export(Place(MakeUnitTriangle(FVector(1, 0, 1))), "singular.json");
    EXPECT_EQ(Singular["message"], "Static mesh build scale is singular.");
    const json NoLod = Export(Place(MakeUnitTriangle()), "lod.json", 1);
    EXPECT_EQ(NoLod["message"], "Static mesh editor geometry is unavailable for the requested LOD.");

    // A description whose corners name vertices without positions is refused, never read.
    UStaticMesh* Broken = MakeUnitTriangle();
    Broken->GetMeshDescription(0)->VertexPositions.pop_back();
    const json Missing = Export(Place(Broken), "missing.json");
    EXPECT_EQ(Missing["status"], "error");
    EXPECT_EQ(Missing["message"],
              "Static mesh editor geometry lacks vertex positions for the requested LOD.");
}

TEST_F(FSnapshotTest, EmptyResultsAndComponentsWithoutAnAdapter)
{
    UStaticMeshComponent* NoMesh = Place(nullptr);
    const json Result = Export(NoMesh);
    EXPECT_EQ(Keys(Result), (std::vector<std::string>{"status", "unsupported_fidelity", "message",
                                                      "component", "vertex_count", "triangle_count"}));
    EXPECT_EQ(Result["status"], "empty");
    EXPECT_EQ(Result["message"], "No static asset is assigned.");
    EXPECT_EQ(Result["component"], NoMesh->GetPathName());

    AActor* Actor = World->SpawnActor<AActor>();
    UPrimitiveComponent* Bare = NewObject<UPrimitiveComponent>(Actor, FName("Bare"));
    Bare->RegisterComponent();
    EXPECT_EQ(Export(Bare)["message"], "No evaluated surface adapter for this component; geometry must not "
                                       "be omitted from Inspector certification.");

    UStaticMesh* Mesh = MakeUnitTriangle();
    UStaticMeshComponent* Unwritable = Place(Mesh);
    const std::string Blocked = (OutDir / "file").string();
    fs::create_directories(OutDir);
    std::ofstream(Blocked) << "a file where a folder should be";
    EXPECT_EQ(json::parse(UTarvixBridge::ExportEvaluatedMeshComponent(Unwritable, Blocked + "/snap.json",
                                                                      0))["message"],
              "Could not write the evaluated mesh snapshot.");
}

TEST_F(FSnapshotTest, InstancedComponentsRepeatTheMeshPerKeptInstance)
{
    UStaticMesh* Mesh = MakeUnitTriangle();
    AActor* Actor = World->SpawnActor<AActor>();
    auto* Instanced = NewObject<UInstancedStaticMeshComponent>(Actor, FName("Instances"));
    Actor->SetRootComponent(Instanced);
    Instanced->RegisterComponent();
    Instanced->SetStaticMesh(Mesh);
    Instanced->SetWorldTransform(FTransform(FQuat::Identity, FVector(0, 0, 10)));

    const json None = Export(Instanced, "none.json");
    EXPECT_EQ(None["status"], "empty");
    EXPECT_EQ(None["message"], "The component has no visible mesh triangles.");

    Instanced->AddInstance(FTransform(FQuat::Identity, FVector(100, 0, 0)));
    Instanced->AddInstance(FTransform(FQuat::Identity, FVector(200, 0, 0), FVector(0, 0, 0)));
    Instanced->AddInstance(FTransform(FQuat::Identity, FVector(300, 0, 0), FVector(-1, 1, 1)));
    const json Result = Export(Instanced);
    EXPECT_EQ(Result["status"], "ok");
    EXPECT_FALSE(Result.contains("message"));
    EXPECT_EQ(Result["triangle_count"], 2);
    const json File = Snapshot();
    EXPECT_EQ(File["triangles"], json::parse("[[0,1,2],[3,5,4]]"));
    EXPECT_EQ(File["vertices"][0], json::parse("[100,0,10]"));
    EXPECT_EQ(File["vertices"][4], json::parse("[299,0,10]"));
}

namespace
{
struct FSkeletalSnapshotTest : FSnapshotTest
{
    USkeletalMeshComponent* PlaceSkinned(USkeletalMesh* Mesh,
                                         const FTransform& Transform = FTransform::Identity)
    {
        ASkeletalMeshActor* Actor = World->SpawnActor<ASkeletalMeshActor>();
        USkeletalMeshComponent* Component = Actor->GetSkeletalMeshComponent();
        Component->SetWorldTransform(Transform);
        Component->SetSkeletalMesh(Mesh);
        return Component;
    }
};
} // namespace

TEST_F(FSkeletalSnapshotTest, WritesTheEvaluatedPoseNotTheReferencePose)
{
    USkeletalMeshComponent* Component = PlaceSkinned(MakeTwoBoneMesh(/*NumLODs=*/1, /*bColours=*/true));
    ASSERT_TRUE(Component->SetBoneRotationByName("Arm", FRotator(0, 90, 0)));
    const json Result = Export(Component);
    ASSERT_EQ(Result["status"], "ok") << Result.dump();
    EXPECT_EQ(Result["geometry_source"], "evaluated_skeletal");
    EXPECT_EQ(Result["vertex_count"], 4);
    const json File = Snapshot();
    // v1 sat at (10, 0, 150) in the reference pose; the arm's yaw of 90 degrees carries it to (0, 10, 150).
    EXPECT_NEAR(File["vertices"][1][0].get<double>(), 0.0, 1e-4);
    EXPECT_NEAR(File["vertices"][1][1].get<double>(), 10.0, 1e-4);
    EXPECT_NEAR(File["vertices"][1][2].get<double>(), 150.0, 1e-4);
    EXPECT_EQ(File["vertices"][0], json::parse("[10,0,50]"));
    EXPECT_EQ(File["triangles"], json::parse("[[0,1,2],[1,3,2]]")); // indexed: vertices are shared
    EXPECT_EQ(File["vertex_uvs"][3], json::parse("[1,1]"));
    EXPECT_EQ(File["vertex_colors"][0], json::parse("[10,20,30,40]"));
    EXPECT_EQ(File["vertex_normals"][0], json::parse("[1,0,0]"));
}

TEST_F(FSkeletalSnapshotTest, HiddenSectionsMirroringAndMissingColours)
{
    USkeletalMeshComponent* Component =
        PlaceSkinned(MakeTwoBoneMesh(/*NumLODs=*/1, /*bColours=*/false),
                     FTransform(FQuat::Identity, FVector::ZeroVector, FVector(-1, 1, 1)));
    Component->ShowMaterialSection(1, 1, false, 0);
    const json Result = Export(Component);
    ASSERT_EQ(Result["status"], "ok") << Result.dump();
    EXPECT_EQ(Result["vertex_count"], 4); // every LOD vertex, also those only the hidden section uses
    const json File = Snapshot();
    EXPECT_EQ(File["triangles"], json::parse("[[0,2,1]]"));
    EXPECT_FALSE(File.contains("vertex_colors"));
}

TEST_F(FSkeletalSnapshotTest, RefusesRatherThanSubstituteTheReferencePose)
{
    const std::string Unavailable =
        "The evaluated skeletal LOD is unavailable; reference-pose geometry will not be substituted.";
    USkeletalMeshComponent* NoAsset = PlaceSkinned(nullptr);
    const json Empty = Export(NoAsset);
    EXPECT_EQ(Empty["status"], "empty");
    EXPECT_EQ(Empty["message"], "No skeletal asset is assigned.");

    USkeletalMeshComponent* Component = PlaceSkinned(MakeTwoBoneMesh(/*NumLODs=*/1));
    EXPECT_EQ(Export(Component, "lod.json", 1)["message"], Unavailable);
    FSkeletalMeshObject* MeshObject = Component->MeshObject;
    Component->MeshObject = nullptr; // as before the renderer made it
    EXPECT_EQ(Export(Component, "object.json")["message"], Unavailable);
    Component->MeshObject = MeshObject;

    FSkeletalMeshLODRenderData& LOD = *Component->GetSkeletalMeshRenderData()->LODRenderData[0];
    LOD.RenderSections[1].NumTriangles = 2;
    EXPECT_EQ(Export(Component, "short.json")["message"], "Skeletal triangle index buffer is incomplete.");
    LOD.RenderSections[1].NumTriangles = 1;
    LOD.MultiSizeIndexContainer.Indices[4] = 4;
    EXPECT_EQ(Export(Component, "invalid.json")["message"],
              "Skeletal triangle references an invalid vertex.");
    LOD.MultiSizeIndexContainer.Indices[4] = 0xFFFFFFFFu; // -1 as a signed index
    EXPECT_EQ(Export(Component, "negative.json")["message"],
              "Skeletal triangle references an invalid vertex.");
    EXPECT_FALSE(fs::exists(OutDir));
}

TEST_F(FSkeletalSnapshotTest, CaptureStateReportsSkinningFlagsAndALiveLeader)
{
    const auto State = [](UMeshComponent* Component)
    { return json::parse(UTarvixBridge::GetMeshComponentCaptureState(Component)); };
    const json Null = State(nullptr);
    EXPECT_EQ(Null,
              json::parse(
                  R"({"status":"error","message":"A valid component and the editor thread are required."})"));
    UStaticMeshComponent* Static = Place(MakeUnitTriangle());
    EXPECT_EQ(Keys(State(Static)), (std::vector<std::string>{"status", "component"}));
    std::string FromWorker;
    std::thread([&] { FromWorker = UTarvixBridge::GetMeshComponentCaptureState(Static); }).join();
    EXPECT_EQ(json::parse(FromWorker)["status"], "error");

    USkeletalMesh* Mesh = MakeTwoBoneMesh(/*NumLODs=*/1);
    USkeletalMeshComponent* Follower = PlaceSkinned(Mesh);
    USkeletalMeshComponent* Leader = PlaceSkinned(Mesh);
    Follower->SetCPUSkinningEnabled(true);
    Follower->SetForcedLOD(2);
    const json Alone = State(Follower);
    EXPECT_EQ(Keys(Alone), (std::vector<std::string>{"status", "component", "cpu_skinning", "forced_lod",
                                                     "render_static"}));
    EXPECT_EQ(Alone["cpu_skinning"], true);
    EXPECT_EQ(Alone["forced_lod"], 2);
    EXPECT_EQ(Alone["render_static"], false);

    Follower->SetLeaderPoseComponent(Leader);
    Leader->SetForcedLOD(3);
    const json Led = State(Follower);
    EXPECT_EQ(Led["leader"], Leader->GetPathName());
    EXPECT_EQ(Led["leader_forced_lod"], 3);

    // A capture that changes and restores the forced LOD leaves the state as it was.
    Follower->SetForcedLOD(1);
    Follower->SetForcedLOD(2);
    EXPECT_EQ(State(Follower), Led);

    World->DestroyActor(Leader->GetOwner());
    EXPECT_FALSE(State(Follower).contains("leader"));
}

namespace
{
struct FLandscapeSnapshotTest : FSnapshotTest
{
    UMaterial* Surface = nullptr;
    UMaterial* Holes = nullptr;

    void SetUp() override
    {
        FSnapshotTest::SetUp();
        Surface = MakeMaterial(BLEND_Opaque);
        Holes = MakeMaterial(BLEND_Masked);
    }

    // A flat landscape of CountX x 1 components of two quads, a metre each, with its materials ready.
    ALandscape* MakeLandscape(int32_t CountX = 1, bool bReady = true)
    {
        std::string Error;
        ALandscape* Landscape = FLandscapeEditing::CreateLandscape(
            World, FTransform(FQuat::Identity, FVector(0, 0, 10), FVector(100, 100, 100)), CountX, 1, 2,
            nullptr, &Error);
        EXPECT_NE(Landscape, nullptr) << Error;
        Landscape->LandscapeMaterial = Surface;
        Landscape->LandscapeHoleMaterial = Holes;
        for (ULandscapeComponent* Component : Landscape->LandscapeComponents)
        {
            Component->OverrideHoleMaterial = Holes;
        }
        if (bReady)
        {
            FLandscapeEditing::UpdateMaterialInstances(Landscape);
        }
        return Landscape;
    }
};
} // namespace

TEST_F(FLandscapeSnapshotTest, WritesTheResolvedHeightfieldWithHolesCutOut)
{
    ALandscape* Landscape = MakeLandscape();
    ULandscapeComponent* Component = Landscape->LandscapeComponents[0];
    const json Whole = Export(Component, "whole.json");
    ASSERT_EQ(Whole["status"], "ok") << Whole.dump();
    EXPECT_EQ(Keys(Whole),
              (std::vector<std::string>{"status", "unsupported_fidelity", "fidelity", "path", "component",
                                        "geometry_source", "lod_index", "vertex_count", "triangle_count"}));
    EXPECT_EQ(Whole["fidelity"],
              "resolved heightfield source; material WPO/displacement and Nanite skirts excluded");
    EXPECT_EQ(Whole["geometry_source"], "landscape_resolved_heightfield_with_visibility_holes");
    EXPECT_EQ(Whole["unsupported_fidelity"], json::array()); // the masked hole material adds no reason
    EXPECT_EQ(Whole["triangle_count"], 8);
    EXPECT_EQ(Whole["vertex_count"], 24); // unwelded
    const json File = Snapshot("whole.json");
    EXPECT_FALSE(File.contains("vertex_colors"));
    for (const json& Vertex : File["vertices"])
    {
        EXPECT_EQ(Vertex[2], 10); // flat, at the landscape's height
        EXPECT_GE(Vertex[0].get<double>(), 0.0);
        EXPECT_LE(Vertex[0].get<double>(), 200.0);
    }
    EXPECT_EQ(File["vertex_normals"][0], json::parse("[0,0,1]"));

    ASSERT_TRUE(FLandscapeEditing::SetHoles(Component, {0, 0, 1, 1}, true));
    const json Holed = Export(Component, "holed.json");
    EXPECT_EQ(Holed["triangle_count"], 6);
    EXPECT_EQ(Holed["unsupported_fidelity"], json::array());

    // The same masked material on a static mesh is a reason.
    UStaticMeshComponent* Static = Place(MakeUnitTriangle());
    Static->SetMaterial(0, Holes);
    EXPECT_EQ(Export(Static, "static.json")["unsupported_fidelity"].size(), 1u);

    ASSERT_TRUE(FLandscapeEditing::SetHoles(Component, {0, 0, 2, 2}, true));
    const json Gone = Export(Component, "gone.json");
    EXPECT_EQ(Gone["status"], "empty");
    EXPECT_EQ(Keys(Gone), (std::vector<std::string>{"status", "unsupported_fidelity", "fidelity", "message",
                                                    "component", "vertex_count", "triangle_count"}));
}

TEST_F(FLandscapeSnapshotTest, RefusesUntilEveryComponentHasItsMaterials)
{
    ALandscape* Landscape = MakeLandscape(/*CountX=*/2, /*bReady=*/true);
    Landscape->LandscapeComponents[1]->MaterialInstances.clear();
    const json Result = Export(Landscape->LandscapeComponents[0]);
    EXPECT_EQ(
        Result["message"],
        "Landscape material resources are not ready. Finish Landscape initialization before inspecting.");
    EXPECT_FALSE(Result.contains("fidelity"));
}

TEST_F(FLandscapeSnapshotTest, AProxyWithoutRootIsPlacedAtTheIdentity)
{
    ALandscapeProxy* Proxy = World->SpawnActor<ALandscapeProxy>();
    ASSERT_EQ(Proxy->GetRootComponent(), nullptr);
    ULandscapeComponent* Component = FLandscapeEditing::AddComponent(Proxy, 0, 0, 2);
    ASSERT_NE(Component, nullptr);
    Proxy->LandscapeMaterial = Surface;
    FLandscapeEditing::UpdateMaterialInstances(Proxy);
    const json Result = Export(Component);
    ASSERT_EQ(Result["status"], "ok") << Result.dump();
    double MaxX = 0;
    const json File = Snapshot();
    for (const json& Vertex : File["vertices"])
    {
        MaxX = std::max(MaxX, Vertex[0].get<double>());
        EXPECT_EQ(Vertex[2], 0);
    }
    EXPECT_EQ(MaxX, 2.0); // quads, unscaled

    ULandscapeComponent* Orphan =
        NewObject<ULandscapeComponent>(World->SpawnActor<AActor>(), FName("Orphan"));
    Orphan->RegisterComponent();
    EXPECT_EQ(Export(Orphan, "orphan.json")["message"], "Landscape proxy is unavailable.");
}

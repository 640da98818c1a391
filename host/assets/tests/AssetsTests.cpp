// Levels and assets on disk: round trips, imports, and the table of bad files.

#include "assets/AssetFiles.h"
#include "assets/ContentPaths.h"
#include "assets/LevelFiles.h"

#include "core/Paths.h"
#include "object/CoreUObjectDelegates.h"
#include "object/GarbageCollection.h"
#include "object/Package.h"
#include "object/PropertyChange.h"
#include "object/Transaction.h"
#include "world/Actor.h"
#include "world/ArrowComponent.h"
#include "world/Level.h"
#include "world/Material.h"
#include "world/MaterialInstanceConstant.h"
#include "world/SceneComponent.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshActor.h"
#include "world/StaticMeshComponent.h"
#include "world/World.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;
using FJson = nlohmann::ordered_json;

namespace
{
const fs::path ExampleMeshes = fs::path(TARVIX_SOURCE_DIR) / "examples/TarvixExample/Content/Meshes";

class AssetsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FAssetFiles::UnloadGamePackages(); // each test reads its own project's files
        Project =
            fs::temp_directory_path() / ("tarvix_assets_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Project);
        fs::create_directories(Project / "Content");
        FPaths::SetProjectDir(Project.string());
        FAssetFiles::InstallLoader();
    }
    void TearDown() override { fs::remove_all(Project); }

    void WriteFile(const std::string& Relative, const std::string& Text)
    {
        const fs::path Path = Project / "Content" / Relative;
        fs::create_directories(Path.parent_path());
        std::ofstream(Path) << Text;
    }
    FJson ReadFile(const std::string& Relative)
    {
        std::ifstream Stream(Project / "Content" / Relative);
        return FJson::parse(Stream);
    }

    fs::path Project;
};
} // namespace

TEST_F(AssetsTest, ImportedMeshesBecomeAssetsThatLoadAgain)
{
    std::string Error;
    UStaticMesh* Mesh = FAssetFiles::ImportStaticMesh((ExampleMeshes / "Cylinder.gltf").string(),
                                                      "/Game/Meshes", "Cylinder", false, Error);
    ASSERT_NE(Mesh, nullptr) << Error;
    EXPECT_EQ(Mesh->GetPathName(), "/Game/Meshes/Cylinder.Cylinder");
    EXPECT_EQ(Mesh->GetNumMaterials(), 2); // one slot per section of the file
    EXPECT_EQ(Mesh->GetSourceModel(0)->BuildSettings.BuildScale3D, FVector(100.0)); // glTF is in metres
    const int32_t Triangles = Mesh->GetMeshDescription(0)->NumTriangles();
    EXPECT_GT(Triangles, 0);
    EXPECT_TRUE(fs::exists(Project / "Content/Meshes/Cylinder.gltf"));
    EXPECT_EQ(ReadFile("Meshes/Cylinder.asset.json")["source_files"], FJson::array({"Cylinder.gltf"}));
    EXPECT_EQ(FAssetFiles::ImportStaticMesh((ExampleMeshes / "Cylinder.gltf").string(), "/Game/Meshes",
                                            "Cylinder", false, Error),
              nullptr);
    EXPECT_NE(Error.find("already exists"), std::string::npos) << Error;

    // Drop the loaded asset; a reference in a file loads it again from disk.
    Mesh->MarkAsGarbage();
    Mesh->Rename("", GetTransientPackage());
    CollectGarbage();
    UStaticMesh* Loaded = Cast<UStaticMesh>(FAssetFiles::LoadAsset("/Game/Meshes/Cylinder.Cylinder", Error));
    ASSERT_NE(Loaded, nullptr) << Error;
    EXPECT_EQ(Loaded->GetMeshDescription(0)->NumTriangles(), Triangles);
    EXPECT_EQ(FAssetFiles::ListAssets("/Game"), std::vector<std::string>{"/Game/Meshes/Cylinder.Cylinder"});
}

TEST_F(AssetsTest, LevelsRoundTripWithoutLossOrNotifications)
{
    std::string Error;
    ASSERT_TRUE(FAssetFiles::ImportStaticMesh((ExampleMeshes / "Cube.obj").string(), "/Game/Meshes", "Cube",
                                              false, Error))
        << Error;
    WriteFile("Materials/M_Glass.asset.json",
              R"({"format": "tarvix.asset", "version": 1, "class": "Material",
                  "properties": {"BlendMode": "BLEND_Translucent", "BaseColor": {"R": 0.2, "G": 0.4, "B": 1, "A": 0.5}}})");

    UWorld* World = UWorld::CreateWorld(EWorldType::Editor, "RoundTrip", &Error);
    ASSERT_NE(World, nullptr) << Error;
    AStaticMeshActor* Crate = World->SpawnActor<AStaticMeshActor>(FVector(100, 200, 0), FRotator(0, 45, 0));
    Crate->SetActorLabel("Crate");
    Crate->SetFolderPath("Props");
    Crate->Tags = {"Evidence"};
    Crate->GetStaticMeshComponent()->SetStaticMesh(
        Cast<UStaticMesh>(FAssetFiles::LoadAsset("/Game/Meshes/Cube", Error)));
    Crate->GetStaticMeshComponent()->SetMaterial(
        0, Cast<UMaterialInterface>(FAssetFiles::LoadAsset("/Game/Materials/M_Glass", Error)));
    Crate->SetActorScale3D(FVector(1, 2, 3));
    AActor* Rig = World->SpawnActor(AActor::StaticClass());
    USceneComponent* Root = NewObject<USceneComponent>(Rig, "Root", RF_Transactional);
    Rig->AddInstanceComponent(Root);
    Rig->SetRootComponent(Root);
    USceneComponent* Arm = NewObject<USceneComponent>(Rig, "Arm", RF_Transactional);
    Rig->AddInstanceComponent(Arm);
    Arm->AttachToComponent(Root, FAttachmentTransformRules::KeepRelativeTransform);
    Arm->SetRelativeLocation(FVector(0, 0, 50));
    Crate->GetRootComponent()->AttachToComponent(Arm, FAttachmentTransformRules::KeepWorldTransform);
    World->OriginLocation = FIntVector(1000, 0, -5);
    const FTransform CrateWorld = Crate->GetActorTransform();
    ASSERT_TRUE(FLevelFiles::SaveLevel(World, Error)) << Error;
    const FJson First = ReadFile("Maps/RoundTrip.level.json");

    int Notifications = 0;
    const FDelegateHandle Handle = FCoreUObjectDelegates::OnObjectPropertyChanged.AddLambda(
        [&](UObject*, FPropertyChangedEvent&) { ++Notifications; });
    const FDelegateHandle Modified =
        FCoreUObjectDelegates::OnObjectModified.AddLambda([&](UObject*) { ++Notifications; });
    UWorld* Loaded = FLevelFiles::LoadLevel("/Game/Maps/RoundTrip", Error);
    FCoreUObjectDelegates::OnObjectPropertyChanged.Remove(Handle);
    FCoreUObjectDelegates::OnObjectModified.Remove(Modified);
    ASSERT_NE(Loaded, nullptr) << Error;
    EXPECT_EQ(Notifications, 0);
    EXPECT_FALSE(IsValid(World)); // the level that was open made way
    EXPECT_FALSE(Loaded->GetPackage()->IsDirty());
    EXPECT_FALSE(FTransactionBuffer::Get().CanUndo());

    AStaticMeshActor* LoadedCrate = Cast<AStaticMeshActor>(
        FindObjectByPath("/Game/Maps/RoundTrip.RoundTrip:PersistentLevel." + Crate->GetName()));
    ASSERT_NE(LoadedCrate, nullptr);
    EXPECT_EQ(LoadedCrate->GetActorLabel(), "Crate");
    EXPECT_EQ(LoadedCrate->GetFolderPath(), FName("Props"));
    EXPECT_TRUE(LoadedCrate->GetActorTransform().Equals(CrateWorld, 1e-9));
    EXPECT_EQ(LoadedCrate->GetStaticMeshComponent()->GetStaticMesh()->GetPathName(),
              "/Game/Meshes/Cube.Cube");
    EXPECT_EQ(LoadedCrate->GetStaticMeshComponent()->GetMaterial(0)->GetBlendMode(), BLEND_Translucent);
    EXPECT_EQ(Loaded->OriginLocation, FIntVector(1000, 0, -5));
    ASSERT_TRUE(FLevelFiles::SaveLevel(Loaded, Error)) << Error;
    EXPECT_EQ(ReadFile("Maps/RoundTrip.level.json"), First);
}

TEST_F(AssetsTest, BadFilesGiveClearErrorsAndKeepTheOpenLevel)
{
    std::string Error;
    WriteFile(
        "Maps/Kept.level.json",
        R"({"format": "tarvix.level", "version": 1, "actors": [{"name": "Keeper", "class": "Actor"}]})");
    UWorld* Kept = FLevelFiles::LoadLevel("/Game/Maps/Kept", Error);
    ASSERT_NE(Kept, nullptr) << Error;
    WriteFile(
        "Meshes/Broken.gltf",
        "{\"asset\": {\"version\": \"2.0\"}, \"buffers\": [{\"uri\": \"missing.bin\", \"byteLength\": 12}]}");
    WriteFile(
        "Meshes/Broken.asset.json",
        R"({"format": "tarvix.asset", "version": 1, "class": "StaticMesh", "source_files": ["Broken.gltf"]})");
    WriteFile("Meshes/Extra.asset.json",
              R"({"format": "tarvix.asset", "version": 1, "class": "StaticMesh", "colour": 1})");
    WriteFile("Materials/Loop.asset.json",
              R"({"format": "tarvix.asset", "version": 1, "class": "MaterialInstanceConstant",
        "properties": {"Parent": "/Game/Materials/Loop.Loop"}})");

    const std::string Actor = R"({"name": "A", "class": "Actor", )";
    struct FRow
    {
        std::string Text;
        const char* Expect;
    };
    const FRow Rows[] = {
        {"{\"format\": \"tarvix.level\",\n \"version\": 1,\n \"actors\": [}",
         "not valid JSON at line 3, column 13"},
        {R"({"format": "tarvix.level", "version": 2, "actors": []})", "/version: expected 1"},
        {R"({"format": "tarvix.level", "version": 1, "actors": {}})", "/actors: expected an array of actors"},
        {R"({"format": "tarvix.level", "version": 1, "actors": [{"name": "A", "class": "Teapot"}]})",
         "/actors/0/class: unknown class \"Teapot\""},
        {R"({"format": "tarvix.level", "version": 1, "actors": [{"name": "A", "class": "StaticMesh"}]})",
         "/actors/0/class: \"StaticMesh\" is not a Actor class"},
        {R"({"format": "tarvix.level", "version": 1, "actors": [{"name": "A", "class": "Actor"}, {"name": "a", "class": "Actor"}]})",
         "/actors/1/name: another actor of the level is already named \"a\""},
        {R"({"format": "tarvix.level", "version": 1, "actors": [{"name": "A.B", "class": "Actor"}]})",
         "/actors/0/name: \"A.B\" cannot name an object"},
        {(R"({"format": "tarvix.level", "version": 1, "actors": [)" + Actor + R"("components": [
            {"name": "X", "class": "SceneComponent", "parent": "Y"}, {"name": "Y", "class": "SceneComponent", "parent": "X"}]}]})"),
         "/actors/0/components/0/parent: the attachment loops: a.x -> a.y -> a.x"},
        {(R"({"format": "tarvix.level", "version": 1, "actors": [)" + Actor +
          R"("properties": {"Tags": [1]}}]})"),
         "/actors/0/properties/Tags/0: expected a name (a string)"},
        {(R"({"format": "tarvix.level", "version": 1, "actors": [)" + Actor + R"("components": [
            {"name": "C", "class": "StaticMeshComponent", "properties": {"StaticMesh": "/Game/Meshes/Nowhere.Nowhere"}}]}]})"),
         "/actors/0/components/0/properties/StaticMesh: no asset /Game/Meshes/Nowhere.Nowhere"},
        {(R"({"format": "tarvix.level", "version": 1, "actors": [)" + Actor + R"("components": [
            {"name": "C", "class": "StaticMeshComponent", "properties": {"StaticMesh": "/Game/Meshes/Broken.Broken"}}]}]})"),
         "Broken.asset.json: /source_files/0: Cannot import mesh file"},
        {(R"({"format": "tarvix.level", "version": 1, "actors": [)" + Actor + R"("components": [
            {"name": "C", "class": "StaticMeshComponent", "properties": {"OverrideMaterials": ["/Game/Materials/Loop.Loop"]}}]}]})"),
         "Loop.asset.json: /properties: the parents of /Game/Materials/Loop.Loop loop back to "
         "/Game/Materials/Loop.Loop"},
        {(R"({"format": "tarvix.level", "version": 1, "actors": [)" + Actor + R"("components": [
            {"name": "C", "class": "StaticMeshComponent", "properties": {"StaticMesh": "/Game/Meshes/Extra.Extra"}}]}]})"),
         "Extra.asset.json: /colour: unknown key"},
        {(R"({"format": "tarvix.level", "version": 1, "actors": [)" + Actor + R"("root": "Nope"}]})"),
         "/actors/0/root: \"Nope\" is not a scene component listed in /actors/0/components"},
    };
    for (const FRow& Row : Rows)
    {
        WriteFile("Maps/Bad.level.json", Row.Text);
        Error.clear();
        EXPECT_EQ(FLevelFiles::LoadLevel("/Game/Maps/Bad", Error), nullptr) << Row.Text;
        EXPECT_NE(Error.find("Bad.level.json: "), std::string::npos) << Error;
        EXPECT_NE(Error.find(Row.Expect), std::string::npos)
            << "expected \"" << Row.Expect << "\" in: " << Error;
    }
    // A bad file under the open level's own name leaves that level whole.
    WriteFile("Maps/Kept.level.json", Rows[3].Text);
    EXPECT_EQ(FLevelFiles::LoadLevel("/Game/Maps/Kept", Error), nullptr);
    EXPECT_TRUE(IsValid(Kept));
    EXPECT_EQ(FindPackage("/Game/Maps/Kept"), Kept->GetPackage());
    EXPECT_EQ(Kept->GetActors().size(), 1u);
    EXPECT_EQ(FLevelFiles::LoadLevel("/Game/Maps/Missing", Error), nullptr);
    EXPECT_NE(Error.find("does not exist"), std::string::npos) << Error;
}

TEST_F(AssetsTest, IntegersOutOfRangeNameTheFileThePathAndTheRange)
{
    WriteFile("Materials/M_Wide.asset.json", R"({"format": "tarvix.asset", "version": 1, "class": "Material",
        "properties": {"BaseColorUVChannel": 3e9}})");
    const std::string Level = R"({"format": "tarvix.level", "version": 1, )";
    const std::string Int32Range = " is out of range for this integer (-2147483648 to 2147483647)";
    struct FRow
    {
        std::string Text;
        std::string Expect;
    };
    const FRow Rows[] = {
        {Level +
             R"("world": {"properties": {"OriginLocation": {"X": 99999999999999999999999}}}, "actors": []})",
         "Bad.level.json: /world/properties/OriginLocation/X: 1e+23" + Int32Range},
        {Level + R"("world": {"properties": {"OriginLocation": {"Y": 3e9}}}, "actors": []})",
         "Bad.level.json: /world/properties/OriginLocation/Y: 3000000000" + Int32Range},
        {Level + R"("world": {"properties": {"OriginLocation": {"Z": -2147483649}}}, "actors": []})",
         "Bad.level.json: /world/properties/OriginLocation/Z: -2147483649" + Int32Range},
        {Level + R"("actors": [{"name": "Land", "class": "Landscape", "components": [{"name": "Piece",
            "class": "LandscapeComponent", "properties": {"ComponentSizeQuads": 1, "HeightData": [1, -1, 3, 4]}}]}]})",
         "Bad.level.json: /actors/0/components/0/properties/HeightData/1: -1 is out of range for this "
         "integer "
         "(0 to 65535)"},
        {Level +
             R"("actors": [{"name": "A", "class": "StaticMeshActor", "components": [{"name": "StaticMeshComponent0",
            "class": "StaticMeshComponent", "properties": {"OverrideMaterials": ["/Game/Materials/M_Wide.M_Wide"]}}]}]})",
         "M_Wide.asset.json: /properties/BaseColorUVChannel: 3000000000" + Int32Range},
    };
    for (const FRow& Row : Rows)
    {
        WriteFile("Maps/Bad.level.json", Row.Text);
        std::string Error;
        EXPECT_EQ(FLevelFiles::LoadLevel("/Game/Maps/Bad", Error), nullptr) << Row.Text;
        EXPECT_NE(Error.find(Row.Expect), std::string::npos)
            << "expected \"" << Row.Expect << "\" in: " << Error;
    }
    std::string Error;
    EXPECT_EQ(FAssetFiles::LoadAsset("/Game/Materials/M_Wide.M_Wide", Error), nullptr);
    EXPECT_NE(Error.find("M_Wide.asset.json: /properties/BaseColorUVChannel: 3000000000" + Int32Range),
              std::string::npos)
        << Error;
}

TEST_F(AssetsTest, ASaveThatCouldNotLoadAgainAnswersFalseAndKeepsTheFile)
{
    std::string Error;
    UWorld* World = UWorld::CreateWorld(EWorldType::Editor, "Finite", &Error);
    ASSERT_NE(World, nullptr) << Error;
    AActor* Crate = World->SpawnActor<AStaticMeshActor>(FVector(1, 2, 3), FRotator(0, 0, 0));
    ASSERT_TRUE(FLevelFiles::SaveLevel(World, Error)) << Error;
    const FJson Saved = ReadFile("Maps/Finite.level.json");

    // Native code is trusted to write members directly; the writer still refuses what JSON cannot hold.
    Crate->GetRootComponent()->SetRelativeLocation(FVector(std::nan(""), 0, 0));
    EXPECT_FALSE(FLevelFiles::SaveLevel(World, Error));
    EXPECT_NE(Error.find("Finite.level.json: not saved: /"), std::string::npos) << Error;
    EXPECT_NE(Error.find("is not a finite number"), std::string::npos) << Error;
    EXPECT_EQ(ReadFile("Maps/Finite.level.json"), Saved);
    EXPECT_FALSE(fs::exists(Project / "Content/Maps/Finite.level.json.saving"));
}

// An enabled plug-in's content folder is a second root: its assets load under /<plug-in>/, their files
// resolve inside that folder, and nothing they name leads out of it, into the project or anywhere else.
TEST_F(AssetsTest, PluginContentIsASecondConfinedRoot)
{
    const fs::path PluginContent = Project / "Plugins/Kit/Content";
    fs::create_directories(PluginContent / "Meshes");
    fs::create_directories(Project / "Content/Meshes");
    fs::copy_file(ExampleMeshes / "Cube.gltf", PluginContent / "Meshes/Cube.gltf");
    fs::copy_file(ExampleMeshes / "Cube.gltf", Project / "Content/Meshes/InProject.gltf",
                  fs::copy_options::overwrite_existing);
    FContentPaths::RegisterMountPoint("/Kit/", PluginContent.string());
    struct FUnmount
    {
        ~FUnmount() { FContentPaths::UnregisterMountPoint("/Kit/"); }
    } Unmount;
    const auto WriteKitAsset = [&](const std::string& Source)
    {
        std::ofstream(PluginContent / "Meshes/SM_Kit.asset.json") << FJson{
            {"format", "tarvix.asset"},
            {"version", 1},
            {"class", "StaticMesh"},
            {"source_files", {Source}}}.dump();
    };
    std::string Error;
    WriteKitAsset("Cube.gltf");
    EXPECT_EQ(FContentPaths::PackageNameOfFile((PluginContent / "Meshes/SM_Kit.asset.json").string()),
              "/Kit/Meshes/SM_Kit");
    EXPECT_NE(FAssetFiles::LoadAsset("/Kit/Meshes/SM_Kit.SM_Kit", Error), nullptr) << Error;

    FAssetFiles::UnloadGamePackages();
    WriteKitAsset("../../../../Content/Meshes/InProject.gltf");
    EXPECT_EQ(FAssetFiles::LoadAsset("/Kit/Meshes/SM_Kit.SM_Kit", Error), nullptr);
    EXPECT_NE(Error.find("it leads out of the content folder of the plug-in Kit through '..'"),
              std::string::npos)
        << Error;
    // An unmounted root names no file at all.
    EXPECT_EQ(FContentPaths::PackageFile("/Other/Meshes/SM_Kit", FContentPaths::AssetExtension), "");
    EXPECT_EQ(FAssetFiles::LoadAsset("/Other/Meshes/SM_Kit.SM_Kit", Error), nullptr);
}

// Files a project file names resolve inside Content/ as regular files; a level that is not a regular file is
// refused before it is opened; a file that is not JSON says where and what was expected, in its own words.
TEST_F(AssetsTest, HostileFilesAreRefusedWithTheirPlace)
{
    fs::copy_file(ExampleMeshes / "Cube.gltf", Project / "Cube.gltf"); // outside Content
    WriteFile("Meshes/Inside.gltf", "");
    fs::copy_file(ExampleMeshes / "Cube.gltf", Project / "Content/Meshes/Inside.gltf",
                  fs::copy_options::overwrite_existing);
    fs::create_symlink(Project / "Cube.gltf", Project / "Content/Meshes/Link.gltf");
    ASSERT_EQ(::mkfifo((Project / "Content/Meshes/Pipe.gltf").c_str(), 0600), 0);
    struct FSource
    {
        std::string Source;
        std::string Expect;
    };
    const FSource Sources[] = {
        {"../../Cube.gltf", "/source_files/0: the mesh file '../../Cube.gltf' is not read: it leads out of "
                            "the Content folder through '..'"},
        {(Project / "Cube.gltf").string(), "/source_files/0: the mesh file '" +
                                               (Project / "Cube.gltf").string() +
                                               "' is not read: it is an absolute path"},
        {"Link.gltf", "it leads out of the Content folder through a symbolic link"},
        {"Pipe.gltf", "/source_files/0: the mesh file 'Pipe.gltf' is not read: it is not a regular file"},
    };
    std::string Error;
    for (const FSource& Row : Sources)
    {
        SCOPED_TRACE(Row.Source);
        FAssetFiles::UnloadGamePackages();
        WriteFile("Meshes/SM_Bad.asset.json", FJson{{"format", "tarvix.asset"},
                                                    {"version", 1},
                                                    {"class", "StaticMesh"},
                                                    {"source_files", {Row.Source}}}
                                                  .dump());
        EXPECT_EQ(FAssetFiles::LoadAsset("/Game/Meshes/SM_Bad.SM_Bad", Error), nullptr);
        EXPECT_NE(Error.find("SM_Bad.asset.json: "), std::string::npos) << Error;
        EXPECT_NE(Error.find(Row.Expect), std::string::npos)
            << "expected \"" << Row.Expect << "\" in: " << Error;
    }
    // A '..' that stays inside Content is fine.
    FAssetFiles::UnloadGamePackages();
    WriteFile(
        "Other/SM_Up.asset.json",
        R"({"format": "tarvix.asset", "version": 1, "class": "StaticMesh", "source_files": ["../Meshes/Inside.gltf"]})");
    EXPECT_NE(FAssetFiles::LoadAsset("/Game/Other/SM_Up.SM_Up", Error), nullptr) << Error;

    // Level and asset files themselves may not lead out of Content through a link.
    fs::create_directories(Project / "Content/Maps");
    std::ofstream(Project / "Outside.level.json")
        << R"({"format": "tarvix.level", "version": 1, "actors": []})";
    fs::create_symlink(Project / "Outside.level.json", Project / "Content/Maps/Linked.level.json");
    EXPECT_EQ(FLevelFiles::LoadLevel("/Game/Maps/Linked", Error), nullptr);
    EXPECT_NE(Error.find("Linked.level.json: the file is not read: it leads out of the Content folder "
                         "through a symbolic link"),
              std::string::npos)
        << Error;
    fs::rename(Project / "Content/Meshes/SM_Bad.asset.json", Project / "SM_Real.asset.json");
    fs::create_symlink(Project / "SM_Real.asset.json", Project / "Content/Meshes/SM_Link.asset.json");
    EXPECT_EQ(FAssetFiles::LoadAsset("/Game/Meshes/SM_Link.SM_Link", Error), nullptr);
    EXPECT_NE(Error.find("SM_Link.asset.json: the file is not read: it leads out of the Content folder "
                         "through a symbolic link"),
              std::string::npos)
        << Error;

    fs::create_directories(Project / "Content/Maps/Folder.level.json");
    ASSERT_EQ(::mkfifo((Project / "Content/Maps/Pipe.level.json").c_str(), 0600), 0);
    const std::string LongValue(300, 'x');
    struct FLevel
    {
        std::string Name;
        std::string Text; // empty: the file is made above
        std::string Expect;
    };
    const FLevel Levels[] = {
        {"Folder", "", "Folder.level.json: the file cannot be read (it is a folder, not a file)"},
        {"Pipe", "", "Pipe.level.json: the file cannot be read (it is not a regular file)"},
        {"Literal", "{\"format\": \"tarvix.level\",\n  \"version\": N}",
         "Literal.level.json: not valid JSON at line 2, column 14: syntax error while parsing value - "
         "invalid literal; "
         "expected a value: an object, an array, a string, a number, true, false or null; the text there "
         "reads '"},
        {"Huge", R"({"format": "tarvix.level", "version": 1e400, "actors": []})",
         "Huge.level.json: not valid JSON: a number is too large to be held"},
    };
    for (const FLevel& Row : Levels)
    {
        SCOPED_TRACE(Row.Name);
        if (!Row.Text.empty())
        {
            WriteFile("Maps/" + Row.Name + ".level.json", Row.Text);
        }
        EXPECT_EQ(FLevelFiles::LoadLevel("/Game/Maps/" + Row.Name, Error), nullptr);
        EXPECT_NE(Error.find(Row.Expect), std::string::npos)
            << "expected \"" << Row.Expect << "\" in: " << Error;
        EXPECT_EQ(Error.find("json.exception"), std::string::npos) << Error;
    }
}

// Chains of material instances load one link at a time, not one load nested inside another per link: 1,024
// stack and take their base colour from the nearest link that overrides it; longer chains are
// refused with a bounded message, as is a chain whose root is broken.
TEST_F(AssetsTest, LongChainsOfMaterialInstances)
{
    auto WriteChain = [&](int Links)
    {
        WriteFile(
            "Chain/M_0.asset.json",
            R"({"format": "tarvix.asset", "version": 1, "class": "Material", "properties": {"BaseColor": {"R": 1, "G": 0, "B": 0, "A": 1}}})");
        for (int Link = 1; Link <= Links; ++Link)
        {
            FJson Properties{
                {"Parent", "/Game/Chain/M_" + std::to_string(Link - 1) + ".M_" + std::to_string(Link - 1)}};
            if (Link == 7)
            {
                Properties["bOverrideBaseColor"] = true;
                Properties["BaseColorOverride"] = {{"R", 0}, {"G", 0.5}, {"B", 0}, {"A", 1}};
            }
            WriteFile("Chain/M_" + std::to_string(Link) + ".asset.json",
                      FJson{{"format", "tarvix.asset"},
                            {"version", 1},
                            {"class", "MaterialInstanceConstant"},
                            {"properties", Properties}}
                          .dump());
        }
        return "/Game/Chain/M_" + std::to_string(Links) + ".M_" + std::to_string(Links);
    };
    std::string Error;
    const std::string Accepted = WriteChain(1024);
    auto* Instance = dynamic_cast<UMaterialInstanceConstant*>(FAssetFiles::LoadAsset(Accepted, Error));
    ASSERT_NE(Instance, nullptr) << Error;
    EXPECT_FLOAT_EQ(Instance->GetBaseColor().G, 0.5f);
    EXPECT_FLOAT_EQ(Instance->GetBaseColor().R, 0.0f);

    FAssetFiles::UnloadGamePackages();
    const std::string Refused = WriteChain(2'000);
    EXPECT_EQ(FAssetFiles::LoadAsset(Refused, Error), nullptr);
    EXPECT_LT(Error.size(), 5000u);
    EXPECT_NE(
        Error.find(
            "M_1025.asset.json: /properties/Parent: the material instance /Game/Chain/M_1025.M_1025 has "
            "more than 1024 material instances above it and itself"),
        std::string::npos)
        << Error;

    FAssetFiles::UnloadGamePackages();
    WriteFile(
        "Chain/M_0.asset.json",
        R"({"format": "tarvix.asset", "version": 1, "class": "Material", "properties": {"BaseColor": 5}})");
    EXPECT_EQ(FAssetFiles::LoadAsset(Accepted, Error), nullptr);
    EXPECT_LT(Error.size(), 5000u);
    EXPECT_NE(Error.find("M_0.asset.json: /properties/BaseColor: "), std::string::npos) << Error;
}

// An attachment chain 5,000 actors deep: every actor stands where its chain puts it (each link one unit on).
TEST_F(AssetsTest, DeepAttachmentChainsPlaceEveryActor)
{
    constexpr int Depth = 5'000;
    FJson Actors = FJson::array();
    for (int I = 0; I < Depth; ++I)
    {
        FJson Component{{"name", "Root"},
                        {"class", "SceneComponent"},
                        {"properties", {{"RelativeLocation", {{"X", 1}, {"Y", 0}, {"Z", 0}}}}}};
        Component["parent"] = I ? FJson("A" + std::to_string(I - 1) + ".Root") : FJson(nullptr);
        Actors.push_back({{"name", "A" + std::to_string(I)},
                          {"class", "Actor"},
                          {"root", "Root"},
                          {"components", {Component}}});
    }
    WriteFile("Maps/Chain.level.json",
              FJson{{"format", "tarvix.level"}, {"version", 1}, {"actors", Actors}}.dump());
    std::string Error;
    UWorld* World = FLevelFiles::LoadLevel("/Game/Maps/Chain", Error);
    ASSERT_NE(World, nullptr) << Error;
    std::map<std::string, double> X;
    for (AActor* Actor : World->GetActors())
    {
        X[Actor->GetName()] = Actor->GetActorLocation().X;
    }
    EXPECT_DOUBLE_EQ(X["A1024"], 1025.0);
    EXPECT_DOUBLE_EQ(X["A4999"], 5000.0);
}

// Messages never carry a value whole: a 10 MB class name or key is cut with its length, and a NUL or line
// break inside one is shown escaped rather than ending or breaking the message.
TEST_F(AssetsTest, MessagesShortenLongValuesAndEscapeControlCharacters)
{
    const std::string Long(10'000'000, 'x');
    // A name too long for the file system is worded as a file that cannot be read, never as the file system's
    // own exception text.
    const std::string LongName(5'000, 'y');
    std::string Error;
    EXPECT_EQ(FLevelFiles::LoadLevel("/Game/Maps/" + LongName, Error), nullptr);
    EXPECT_NE(Error.find("the file cannot be read (File name too long)"), std::string::npos)
        << Error.substr(0, 400);
    EXPECT_EQ(FAssetFiles::LoadAsset("/Game/Meshes/" + LongName + "." + LongName, Error), nullptr);
    EXPECT_NE(Error.find("does not exist"), std::string::npos) << Error.substr(0, 400);
    EXPECT_EQ(Error.find("filesystem error"), std::string::npos) << Error.substr(0, 400);

    const std::string Rows[][2] = {
        {FJson{{"format", "tarvix.level"},
               {"version", 1},
               {"actors", {{{"name", "A"}, {"class", std::string("Tea\0pot\n", 8) + Long}}}}}
             .dump(),
         "/actors/0/class: unknown class \"Tea\\x00pot\\nxxx"},
        {FJson{{"format", "tarvix.level"}, {"version", 1}, {"actors", FJson::array()}, {Long, 1}}.dump(),
         "Bad.level.json: /xxx"},
    };
    for (const auto& [Text, Expect] : Rows)
    {
        WriteFile("Maps/Bad.level.json", Text);
        EXPECT_EQ(FLevelFiles::LoadLevel("/Game/Maps/Bad", Error), nullptr);
        EXPECT_NE(Error.find(Expect), std::string::npos) << Error.substr(0, 400);
        EXPECT_NE(Error.find(" characters)"), std::string::npos) << Error.substr(0, 400);
        EXPECT_LT(Error.size(), 1000u);
        EXPECT_EQ(Error.find('\0'), std::string::npos);
    }
}

TEST_F(AssetsTest, ArrowComponentsKeepColourAndSizeThroughLevelFiles)
{
    WriteFile("Maps/Arrows.level.json", R"({"format": "tarvix.level", "version": 1, "actors": [
        {"name": "Marker", "class": "Actor", "root": "Root", "components": [
            {"name": "Root", "class": "SceneComponent"},
            {"name": "Up", "class": "ArrowComponent", "parent": "Root",
             "properties": {"ArrowColor": {"R": 0, "G": 0, "B": 255}, "ArrowSize": 0.5,
                            "RelativeRotation": {"Pitch": 90}}}]}]})");
    std::string Error;
    UWorld* Loaded = FLevelFiles::LoadLevel("/Game/Maps/Arrows", Error);
    ASSERT_NE(Loaded, nullptr) << Error;
    UArrowComponent* Up =
        Cast<UArrowComponent>(FindObjectByPath("/Game/Maps/Arrows.Arrows:PersistentLevel.Marker.Up"));
    ASSERT_NE(Up, nullptr);
    EXPECT_EQ(Up->ArrowColor, FColor::Blue);
    EXPECT_FLOAT_EQ(Up->ArrowSize, 0.5f);
    EXPECT_FLOAT_EQ(Up->ArrowLength, 80.0f); // left out: the class default

    Up->SetArrowColor(FLinearColor(0.0f, 1.0f, 0.0f, 1.0f));
    ASSERT_TRUE(FLevelFiles::SaveLevel(Loaded, Error)) << Error;
    const FJson Saved = ReadFile("Maps/Arrows.level.json")["actors"][0]["components"][1]["properties"];
    EXPECT_EQ(nlohmann::json(Saved["ArrowColor"]),
              (nlohmann::json{{"B", 0}, {"G", 255}, {"R", 0}, {"A", 255}}));
    EXPECT_EQ(Saved["ArrowSize"], 0.5);
    EXPECT_FALSE(Saved.contains("ArrowLength"));
}

// World Partition levels: descriptors read from the level file, loading and unloading actors, the round trip
// of an actor edited before it unloaded, and the errors of broken sections.

#include "assets/AssetFiles.h"
#include "assets/LevelFiles.h"

#include "core/Paths.h"
#include "object/Package.h"
#include "object/Transaction.h"
#include "world/Actor.h"
#include "world/ActorDescContainer.h"
#include "world/World.h"
#include "world/WorldPartition.h"
#include "world/WorldPartitionActorDesc.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using FJson = nlohmann::ordered_json;

namespace
{
// A main actor, and a container with an unloaded actor with bounds, a loaded one and one without bounds.
const char* const PartitionedLevel = R"({"format": "tarvix.level", "version": 1,
      "actors": [{"name": "Ground", "class": "Actor"}],
      "world_partition": {"containers": [{"name": "MainGrid", "actors": [
        {"actor": {"name": "Tree", "class": "StaticMeshActor", "root": "StaticMeshComponent0",
                   "properties": {"ActorLabel": "Oak"},
                   "components": [{"name": "StaticMeshComponent0", "class": "StaticMeshComponent",
                                   "properties": {"RelativeLocation": {"X": 10, "Y": 20, "Z": 30}}}]},
         "bounds": {"min": {"X": -100, "Y": -100, "Z": 0}, "max": {"X": 100, "Y": 100, "Z": 200}}, "loaded": false},
        {"guid": "0123456789abcdef0123456789ABCDEF",
         "actor": {"name": "Rock", "class": "StaticMeshActor"},
         "bounds": {"min": {"X": 1000, "Y": 0, "Z": 0}, "max": {"X": 1100, "Y": 100, "Z": 100}}, "loaded": true},
        {"actor": {"name": "Marker", "class": "Actor"}, "bounds": null}]}]}})";

class WorldPartitionTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FAssetFiles::UnloadGamePackages();
        Project =
            fs::temp_directory_path() / ("tarvix_wp_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Project);
        fs::create_directories(Project / "Content/Maps");
        FPaths::SetProjectDir(Project.string());
        FAssetFiles::InstallLoader();
    }
    void TearDown() override { fs::remove_all(Project); }

    void WriteLevel(const std::string& Name, const std::string& Text)
    {
        std::ofstream(Project / "Content/Maps" / (Name + ".level.json")) << Text;
    }
    FJson ReadLevel(const std::string& Name)
    {
        std::ifstream Stream(Project / "Content/Maps" / (Name + ".level.json"));
        return FJson::parse(Stream);
    }
    UWorld* Load(const std::string& Name)
    {
        std::string Error;
        UWorld* World = FLevelFiles::LoadLevel("/Game/Maps/" + Name, Error);
        EXPECT_NE(World, nullptr) << Error;
        return World;
    }
    static AActor* FindActor(UWorld* World, const std::string& Name)
    {
        for (AActor* Actor : World->GetActors())
        {
            if (Actor->GetName() == Name)
            {
                return Actor;
            }
        }
        return nullptr;
    }

    fs::path Project;
};
} // namespace

TEST_F(WorldPartitionTest, DescriptorsGiveBoundsLoadedStateAndStableGuids)
{
    WriteLevel("Open", PartitionedLevel);
    UWorld* World = Load("Open");
    ASSERT_NE(World, nullptr);
    UWorldPartition* Partition = World->GetWorldPartition();
    ASSERT_NE(Partition, nullptr);
    ASSERT_EQ(Partition->GetActorDescContainers().size(), 1u);
    const auto& Descs = Partition->GetActorDescContainers()[0]->GetActorDescs();
    ASSERT_EQ(Descs.size(), 3u);
    const FWorldPartitionActorDesc& Tree = *Descs[0];
    const FWorldPartitionActorDesc& Rock = *Descs[1];
    const FWorldPartitionActorDesc& Marker = *Descs[2];

    EXPECT_EQ(Tree.GetGuid(), FWorldPartitionActorDesc::MakeGuid("maingrid/tree"));
    EXPECT_TRUE(FWorldPartitionActorDesc::IsValidGuid(Tree.GetGuid()));
    EXPECT_EQ(Rock.GetGuid(), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(Tree.GetActorName(), FName("Tree"));
    EXPECT_EQ(Tree.GetActorLabel(), "Oak");
    EXPECT_EQ(Marker.GetActorLabel(), "Marker");
    EXPECT_EQ(Tree.GetActorClassPath(), "/Script/Engine.StaticMeshActor");
    EXPECT_EQ(Tree.GetEditorBounds(), FBox(FVector(-100, -100, 0), FVector(100, 100, 200)));
    EXPECT_FALSE(Marker.GetEditorBounds().IsValid);

    // Only the loaded descriptor's actor is in the world, beside the main actor.
    EXPECT_FALSE(Tree.IsLoaded());
    EXPECT_EQ(Tree.GetActor(), nullptr);
    EXPECT_TRUE(Rock.IsLoaded());
    EXPECT_EQ(Rock.GetActor(), FindActor(World, "Rock"));
    EXPECT_EQ(World->GetActors().size(), 2u);
    EXPECT_FALSE(World->GetPackage()->IsDirty());

    // Boxes that touch count; descriptors without bounds never intersect.
    auto Names = [](const std::vector<FWorldPartitionActorDesc*>& Found)
    {
        std::vector<std::string> Out;
        for (const FWorldPartitionActorDesc* Desc : Found)
        {
            Out.push_back(Desc->GetActorName().ToString());
        }
        return Out;
    };
    EXPECT_EQ(Names(Partition->GetIntersectingActorDescs(FBox(FVector(100, 0, 0), FVector(1000, 10, 10)))),
              (std::vector<std::string>{"Tree", "Rock"}));
    EXPECT_EQ(Names(Partition->GetIntersectingActorDescs(FBox(FVector(200, 0, 0), FVector(900, 10, 10)))),
              std::vector<std::string>{});
    EXPECT_EQ(Names(Partition->GetIntersectingActorDescs(FBox())), std::vector<std::string>{});

    // The same file gives the same guids; a level without the section has no World Partition.
    const std::string TreeGuid = Tree.GetGuid();
    World = Load("Open");
    EXPECT_EQ(World->GetWorldPartition()->GetActorDescs()[0]->GetGuid(), TreeGuid);
    WriteLevel("Plain", R"({"format": "tarvix.level", "version": 1, "actors": []})");
    EXPECT_EQ(Load("Plain")->GetWorldPartition(), nullptr);
}

TEST_F(WorldPartitionTest, LoadingAndUnloadingChangeTheWorldAndKeepEdits)
{
    WriteLevel("Open", PartitionedLevel);
    UWorld* World = Load("Open");
    ASSERT_NE(World, nullptr);
    UWorldPartition* Partition = World->GetWorldPartition();
    FWorldPartitionActorDesc* Tree = Partition->GetActorDescByName(FName("Tree"));
    ASSERT_NE(Tree, nullptr);
    std::string Error;

    // An unknown guid changes nothing.
    EXPECT_FALSE(Partition->LoadActors({Tree->GetGuid(), "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"}, Error));
    EXPECT_NE(Error.find("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"), std::string::npos) << Error;
    EXPECT_FALSE(Tree->IsLoaded());

    ASSERT_TRUE(Partition->LoadActors({Tree->GetGuid()}, Error)) << Error;
    AActor* Actor = FindActor(World, "Tree");
    ASSERT_NE(Actor, nullptr);
    EXPECT_EQ(Tree->GetActor(), Actor);
    EXPECT_EQ(Actor->GetActorLabel(), "Oak");
    EXPECT_EQ(Actor->GetActorLocation(), FVector(10, 20, 30));
    EXPECT_TRUE(Partition->LoadActors({Tree->GetGuid()}, Error)); // loaded stays loaded
    EXPECT_EQ(World->GetActors().size(), 3u);

    {
        FScopedTransaction Transaction("Move the tree");
        Actor->Modify();
        Actor->SetActorLocation(FVector(500, 0, 0));
    }
    EXPECT_TRUE(FTransactionBuffer::Get().CanUndo());
    World->GetPackage()->SetDirtyFlag(false);
    ASSERT_TRUE(Partition->UnloadActors({Tree->GetGuid()}, Error)) << Error;
    EXPECT_EQ(FindActor(World, "Tree"), nullptr);
    EXPECT_FALSE(Tree->IsLoaded());
    EXPECT_FALSE(IsValid(Actor));
    EXPECT_FALSE(World->GetPackage()->IsDirty());      // loading and unloading are not edits
    EXPECT_FALSE(FTransactionBuffer::Get().CanUndo()); // and leave no undo step behind

    ASSERT_TRUE(Partition->LoadActors({Tree->GetGuid()}, Error)) << Error;
    ASSERT_NE(Tree->GetActor(), nullptr);
    EXPECT_EQ(Tree->GetActor()->GetActorLocation(), FVector(500, 0, 0));

    // An actor deleted while loaded counts only with bEvenIfPendingKill, and loads again from its last state.
    AActor* Loaded = Tree->GetActor();
    ASSERT_TRUE(World->DestroyActor(Loaded));
    EXPECT_FALSE(Tree->IsLoaded());
    EXPECT_TRUE(Tree->IsLoaded(true));
    ASSERT_TRUE(Partition->LoadActors({Tree->GetGuid()}, Error)) << Error;
    EXPECT_EQ(FindActor(World, "Tree"), Tree->GetActor());

    // A main actor that took a descriptor's name keeps the descriptor from loading, with a reason.
    FWorldPartitionActorDesc* Marker = Partition->GetActorDescByName(FName("Marker"));
    FActorSpawnParameters Parameters;
    Parameters.Name = FName("Marker");
    ASSERT_NE(World->SpawnActor(AActor::StaticClass(), nullptr, Parameters), nullptr);
    EXPECT_FALSE(Partition->LoadActors({Marker->GetGuid()}, Error));
    EXPECT_NE(Error.find("already holds an object named \"Marker\""), std::string::npos) << Error;
    EXPECT_FALSE(Marker->IsLoaded());
}

TEST_F(WorldPartitionTest, SavedLevelKeepsAnActorEditedBeforeItUnloaded)
{
    WriteLevel("Open", PartitionedLevel);
    UWorld* World = Load("Open");
    ASSERT_NE(World, nullptr);
    UWorldPartition* Partition = World->GetWorldPartition();
    const std::string TreeGuid = Partition->GetActorDescByName(FName("Tree"))->GetGuid();
    const std::string RockGuid = Partition->GetActorDescByName(FName("Rock"))->GetGuid();
    std::string Error;
    ASSERT_TRUE(Partition->LoadActors({TreeGuid}, Error)) << Error;
    FindActor(World, "Tree")->SetActorLocation(FVector(-7, 8, 9));
    FindActor(World, "Rock")->SetActorLabel("Boulder");
    ASSERT_TRUE(Partition->UnloadActors({TreeGuid}, Error)) << Error;
    ASSERT_TRUE(FLevelFiles::SaveLevel(World, Error)) << Error;

    // The loaded actor is written in its container, not among the main actors.
    const FJson File = ReadLevel("Open");
    ASSERT_EQ(File["actors"].size(), 1u);
    EXPECT_EQ(File["actors"][0]["name"], "Ground");
    const FJson& Saved = File["world_partition"]["containers"][0]["actors"];
    ASSERT_EQ(Saved.size(), 3u);
    EXPECT_EQ(Saved[0]["guid"], TreeGuid);
    EXPECT_EQ(Saved[0]["loaded"], false);
    EXPECT_EQ(Saved[0]["bounds"]["max"]["Z"], 200);
    EXPECT_EQ(Saved[1]["loaded"], true);
    EXPECT_EQ(Saved[1]["actor"]["properties"]["ActorLabel"], "Boulder");
    EXPECT_TRUE(Saved[2]["bounds"].is_null());

    UWorld* Again = Load("Open");
    ASSERT_NE(Again, nullptr);
    UWorldPartition* Reloaded = Again->GetWorldPartition();
    EXPECT_FALSE(Reloaded->GetActorDesc(TreeGuid)->IsLoaded());
    EXPECT_TRUE(Reloaded->GetActorDesc(RockGuid)->IsLoaded());
    EXPECT_EQ(Reloaded->GetActorDesc(RockGuid)->GetActorLabel(), "Boulder");
    ASSERT_TRUE(Reloaded->LoadActors({TreeGuid}, Error)) << Error;
    EXPECT_EQ(FindActor(Again, "Tree")->GetActorLocation(), FVector(-7, 8, 9));
}

TEST_F(WorldPartitionTest, BrokenSectionsGiveTheFileAndJsonPath)
{
    auto Level = [](const std::string& Section)
    {
        return R"({"format": "tarvix.level", "version": 1, "actors": [{"name": "Ground", "class": "Actor"}],
                   "world_partition": )" +
               Section + "}";
    };
    auto Container = [&](const std::string& Actors)
    { return Level(R"({"containers": [{"name": "Grid", "actors": [)" + Actors + "]}]}"); };
    const std::string Box = R"("bounds": {"min": {"X": 0, "Y": 0, "Z": 0}, "max": {"X": 1, "Y": 1, "Z": 1}})";
    struct FRow
    {
        std::string Text;
        const char* Expect;
    };
    const FRow Rows[] = {
        {Level("[]"), "/world_partition: expected {\"containers\": [...]}"},
        {Level(R"({"containers": {}})"), "/world_partition/containers: expected an array of containers"},
        {Level(R"({"containers": [{"name": "G", "actors": []}, {"name": "g", "actors": []}]})"),
         "/world_partition/containers/1/name: another container is already named \"g\""},
        {Container(
             R"({"actor": {"name": "A", "class": "Actor"}, "bounds": {"min": {"X": 5, "Y": 0, "Z": 0}, "max": {"X": 1, "Y": 1, "Z": 1}}})"),
         "/world_partition/containers/0/actors/0/bounds/min/X: the minimum 5"},
        {Container(
             R"({"actor": {"name": "A", "class": "Actor"}, "bounds": {"min": {"X": 0, "Y": 0}, "max": {"X": 1, "Y": 1, "Z": 1}}})"),
         "/world_partition/containers/0/actors/0/bounds/min/Z: expected a finite number"},
        {Container(R"({"actor": {"name": "Ground", "class": "Actor"}})"),
         "/world_partition/containers/0/actors/0/actor/name: another actor of the level is already named "
         "\"Ground\""},
        {Container(
             R"({"actor": {"name": "A", "class": "Actor"}}, {"actor": {"name": "a", "class": "Actor"}})"),
         "/world_partition/containers/0/actors/1/actor/name: another actor of the level is already named "
         "\"a\""},
        {Container(R"({"actor": {"name": "A", "class": "Teapot"}, )" + Box + "}"),
         "/world_partition/containers/0/actors/0/actor/class: unknown class \"Teapot\""},
        {Container(R"({"guid": "xyz", "actor": {"name": "A", "class": "Actor"}})"),
         "/world_partition/containers/0/actors/0/guid: expected 32 hexadecimal digits"},
        {Container(R"({"guid": "0000000000000000000000000000000A", "actor": {"name": "A", "class": "Actor"}},
                      {"guid": "0000000000000000000000000000000a", "actor": {"name": "B", "class": "Actor"}})"),
         "/world_partition/containers/0/actors/1/guid: another descriptor has the guid"},
        {Container(R"({"bounds": null})"),
         "/world_partition/containers/0/actors/0/actor: expected the actor's entry"},
        {Container(R"({"actor": {"name": "A", "class": "Actor"}, "loaded": "yes"})"),
         "/world_partition/containers/0/actors/0/loaded: expected true or false"},
        {Container(R"({"actor": {"name": "A", "class": "Actor"}, "size": 1})"),
         "/world_partition/containers/0/actors/0/size: unknown key"},
        {Container(R"({"actor": {"name": "A", "class": "Actor", "components": [
              {"name": "C", "class": "SceneComponent", "parent": "Ground.Root"}]}})"),
         "/world_partition/containers/0/actors/0/actor/components/0/parent: \"Ground.Root\" is not a scene "
         "component"},
    };
    for (const FRow& Row : Rows)
    {
        WriteLevel("Bad", Row.Text);
        std::string Error;
        EXPECT_EQ(FLevelFiles::LoadLevel("/Game/Maps/Bad", Error), nullptr) << Row.Text;
        EXPECT_NE(Error.find("Bad.level.json: "), std::string::npos) << Error;
        EXPECT_NE(Error.find(Row.Expect), std::string::npos)
            << "expected \"" << Row.Expect << "\" in: " << Error;
    }
}

// Unknown regions: one box per unloaded World Partition actor of the editor world, in metres with Y negated.

#include "TarvixBridge.h"

#include "core/GameThread.h"
#include "editor/Editor.h"
#include "object/GarbageCollection.h"
#include "object/Transaction.h"
#include "world/ActorDescContainer.h"
#include "world/World.h"
#include "world/WorldPartition.h"
#include "world/WorldPartitionActorDesc.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace
{
struct FUnknownRegionsTest : testing::Test
{
    UWorld* World = nullptr;
    UActorDescContainer* Container = nullptr;

    void SetUp() override
    {
        FGameThread::BindCurrentThread();
        CreateEditorEngine();
        World = UWorld::CreateWorld(EWorldType::Editor, "RegionsMap");
        GEditor->SetEditorWorld(World);
    }
    void TearDown() override
    {
        GEditor->SetEditorWorld(nullptr);
        FTransactionBuffer::Get().Reset("test finished");
        World->DestroyWorld();
        CollectGarbage();
        DestroyEditorEngine();
    }

    FWorldPartitionActorDesc* Describe(const std::string& Name, const FBox& Bounds)
    {
        if (!Container)
        {
            Container = World->CreateWorldPartition()->AddActorDescContainer("MainGrid");
        }
        const std::string State = R"({"name": ")" + Name + R"(", "class": "StaticMeshActor"})";
        return Container->AddActorDesc(std::make_unique<FWorldPartitionActorDesc>(
            FWorldPartitionActorDesc::MakeGuid(Name), FName(Name), Name, "/Script/Engine.StaticMeshActor",
            Bounds, State));
    }

    static nlohmann::json Regions()
    {
        return nlohmann::json::parse(UTarvixBridge::GetInspectorUnknownRegions());
    }
};
} // namespace

TEST_F(FUnknownRegionsTest, NoWorldPartitionMeansNoRegions)
{
    EXPECT_EQ(UTarvixBridge::GetInspectorUnknownRegions(), "[]");
    GEditor->SetEditorWorld(nullptr);
    EXPECT_EQ(UTarvixBridge::GetInspectorUnknownRegions(), "[]");
}

TEST_F(FUnknownRegionsTest, UnloadedActorsBecomeBoxesInMetresWithYNegated)
{
    Describe("Tower", FBox(FVector(100, 200, 0), FVector(300, 400, 50)));
    Describe("Twin", FBox(FVector(100, 200, 0), FVector(300, 400, 50))); // equal bounds are not merged
    Describe("Unbounded", FBox());
    const nlohmann::json Expected =
        nlohmann::json::parse(R"([{"type":"box","center":[2,-3,0.25],"size":[2,2,0.5]},
                                                              {"type":"box","center":[2,-3,0.25],"size":[2,2,0.5]}])");
    EXPECT_EQ(Regions(), Expected);

    World->OriginLocation = FIntVector(1000, 0, 0);
    EXPECT_EQ(Regions()[0]["center"][0], 12);
    EXPECT_EQ(Regions()[0]["size"], Expected[0]["size"]);

    // Loading an actor in the editor removes its region; unloading brings it back.
    std::string Error;
    ASSERT_TRUE(World->GetWorldPartition()->LoadActors({Container->GetActorDescs()[0]->GetGuid()}, Error))
        << Error;
    EXPECT_EQ(Regions().size(), 1u);
    ASSERT_TRUE(World->GetWorldPartition()->UnloadActors({Container->GetActorDescs()[0]->GetGuid()}, Error))
        << Error;
    EXPECT_EQ(Regions().size(), 2u);
}

TEST_F(FUnknownRegionsTest, BoundsNearTheLargestDoubleStayNumbersAndNonFiniteBoundsAreLeftOut)
{
    Describe("Everything", FBox(FVector(-1e308, -1e308, -1e308), FVector(1e308, 1e308, 1e308)));
    Describe("FarOut", FBox(FVector(1e308, 1e308, 0), FVector(1.5e308, 1.5e308, 100)));
    Describe("Broken", FBox(FVector(0, 0, 0), FVector(INFINITY, 1, 1)));
    const std::string Text = UTarvixBridge::GetInspectorUnknownRegions();
    EXPECT_EQ(Text.find("null"), std::string::npos) << Text;
    const nlohmann::json Answer = nlohmann::json::parse(Text);
    ASSERT_EQ(Answer.size(), 2u) << Text;
    EXPECT_DOUBLE_EQ(Answer[0]["size"][0].get<double>(), 2e306);
    EXPECT_DOUBLE_EQ(Answer[0]["center"][1].get<double>(), 0);
    EXPECT_DOUBLE_EQ(Answer[1]["center"][0].get<double>(), 1.25e306);
    EXPECT_DOUBLE_EQ(Answer[1]["size"][1].get<double>(), 0.5e306);
    EXPECT_DOUBLE_EQ(Answer[1]["size"][2].get<double>(), 1);
}

// The editor streaming switch (what it changes, and that it restores exactly that, once) and the city
// component (found again by name, refused for names another kind of object holds).

#include "TarvixBridge.h"
#include "TarvixEditorModule.h"
#include "TarvixTestEnvironment.h"

#include "core/GameThread.h"
#include "core/ModuleManager.h"
#include "editor/Editor.h"
#include "editor/EditorModules.h"
#include "editor/EditorPerformanceSettings.h"
#include "editor/SlateApplication.h"
#include "editor/SlateThrottleManager.h"
#include "object/Transaction.h"
#include "world/CameraComponent.h"
#include "world/PrimitiveComponent.h"
#include "world/StaticMeshActor.h"
#include "world/StaticMeshComponent.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
constexpr const char* OverrideName = "Tarvix Cesium Capture";

struct FUpdateRate
{
    bool bBackgroundThrottle = false;
    int ThrottleRequests = 0;
    std::vector<std::pair<std::string, bool>> Overrides;
    bool operator==(const FUpdateRate&) const = default;
};

FUpdateRate UpdateRate()
{
    return {GetDefault<UEditorPerformanceSettings>()->bThrottleCPUWhenNotForeground,
            FSlateThrottleManager::Get().GetDisableRequests(), GEditor->GetViewportsRealtimeOverrides()};
}

struct FStreamingTest : testing::Test
{
    std::string Project;

    void SetUp() override
    {
        FGameThread::BindCurrentThread();
        TarvixTest::UseRecordingWebViews();
        Project = TarvixTest::MakeProject("streaming");
        RegisterEditorModules();
        FSlateApplication::Create();
        CreateEditorEngine();
    }

    void TearDown() override
    {
        UTarvixBridge::EndStreamingEditorUpdates();
        FModuleManager::Get().ShutdownAll();
        DestroyEditorEngine();
        FSlateApplication::Shutdown();
        TarvixTest::RemoveProject(Project);
    }
};
} // namespace

TEST_F(FStreamingTest, BeginTwiceThenEndRestoresEverythingOnceAndLeavesOtherOverrides)
{
    for (const bool bThrottleBefore : {true, false})
    {
        SCOPED_TRACE(bThrottleBefore);
        GetMutableDefault<UEditorPerformanceSettings>()->bThrottleCPUWhenNotForeground = bThrottleBefore;
        GEditor->SetViewportsRealtimeOverride(true, FText::FromString("Another Tool"));
        const FUpdateRate Before = UpdateRate();

        EXPECT_TRUE(UTarvixBridge::BeginStreamingEditorUpdates());
        EXPECT_TRUE(UTarvixBridge::BeginStreamingEditorUpdates());
        const FUpdateRate During = UpdateRate();
        EXPECT_FALSE(During.bBackgroundThrottle);
        EXPECT_EQ(During.ThrottleRequests, Before.ThrottleRequests + 1);
        ASSERT_EQ(During.Overrides.size(), Before.Overrides.size() + 1);
        EXPECT_EQ(During.Overrides.back(), std::make_pair(std::string(OverrideName), true));

        UTarvixBridge::EndStreamingEditorUpdates();
        EXPECT_EQ(UpdateRate(), Before);
        UTarvixBridge::EndStreamingEditorUpdates(); // a second end changes nothing
        EXPECT_EQ(UpdateRate(), Before);
        GEditor->RemoveViewportsRealtimeOverride(FText::FromString("Another Tool"));
    }
}

TEST_F(FStreamingTest, OffTheGameThreadOrWithoutAnEditorNothingChanges)
{
    const FUpdateRate Before = UpdateRate();
    bool bBegun = true;
    std::thread([&] { bBegun = UTarvixBridge::BeginStreamingEditorUpdates(); }).join();
    EXPECT_FALSE(bBegun);
    EXPECT_EQ(UpdateRate(), Before);

    // An end off the game thread leaves streaming on.
    ASSERT_TRUE(UTarvixBridge::BeginStreamingEditorUpdates());
    std::thread([] { UTarvixBridge::EndStreamingEditorUpdates(); }).join();
    EXPECT_EQ(UpdateRate().ThrottleRequests, Before.ThrottleRequests + 1);
    UTarvixBridge::EndStreamingEditorUpdates();
    EXPECT_EQ(UpdateRate(), Before);

    DestroyEditorEngine();
    EXPECT_FALSE(UTarvixBridge::BeginStreamingEditorUpdates());
    CreateEditorEngine();
}

TEST_F(FStreamingTest, ModuleShutdownEndsStreaming)
{
    const FUpdateRate Before = UpdateRate();
    FTarvixEditorModule Module;
    Module.StartupModule();
    ASSERT_TRUE(UTarvixBridge::BeginStreamingEditorUpdates());
    Module.ShutdownModule();
    EXPECT_EQ(UpdateRate(), Before);
}

TEST_F(FStreamingTest, CityComponentsAreFoundAgainByNameAndNeverTakeOverAName)
{
    std::string Error;
    UWorld* World = UWorld::CreateWorld(EWorldType::Editor, "City", &Error);
    ASSERT_NE(World, nullptr) << Error;
    AStaticMeshActor* Owner = World->SpawnActor<AStaticMeshActor>(FVector(0, 0, 0), FRotator(0, 0, 0));
    const size_t ComponentsBefore = Owner->GetComponents().size();

    UActorComponent* City =
        UTarvixBridge::CreateCityComponent(Owner, UCameraComponent::StaticClass(), FName("Tileset"));
    ASSERT_NE(City, nullptr);
    EXPECT_EQ(City->GetClass(), UCameraComponent::StaticClass());
    EXPECT_EQ(City->GetOuter(), Owner);
    EXPECT_TRUE(City->HasAnyFlags(RF_Transactional));
    EXPECT_TRUE(City->IsRegistered());
    EXPECT_EQ(Owner->GetInstanceComponents(), std::vector<UActorComponent*>{City});
    // The same name again: the same component, nothing added; a base class of it finds it too.
    EXPECT_EQ(UTarvixBridge::CreateCityComponent(Owner, UCameraComponent::StaticClass(), FName("Tileset")),
              City);
    EXPECT_EQ(UTarvixBridge::CreateCityComponent(Owner, USceneComponent::StaticClass(), FName("Tileset")),
              City);
    EXPECT_EQ(Owner->GetComponents().size(), ComponentsBefore + 1);

    // A name held by a component of an unrelated class, an abstract class, unusable arguments: none.
    const std::string MeshName = Owner->GetStaticMeshComponent()->GetName();
    EXPECT_EQ(UTarvixBridge::CreateCityComponent(Owner, UCameraComponent::StaticClass(), FName(MeshName)),
              nullptr);
    EXPECT_EQ(
        UTarvixBridge::CreateCityComponent(Owner, UPrimitiveComponent::StaticClass(), FName("Abstract")),
        nullptr);
    EXPECT_EQ(UTarvixBridge::CreateCityComponent(nullptr, UCameraComponent::StaticClass(), FName("X")),
              nullptr);
    EXPECT_EQ(UTarvixBridge::CreateCityComponent(Owner, nullptr, FName("X")), nullptr);
    EXPECT_EQ(UTarvixBridge::CreateCityComponent(Owner, UCameraComponent::StaticClass(), FName()), nullptr);
    EXPECT_EQ(Owner->GetComponents().size(), ComponentsBefore + 1);
    EXPECT_EQ(Owner->GetStaticMeshComponent()->GetClass(), UStaticMeshComponent::StaticClass());

    // Inside the caller's transaction the creation is undone with it.
    {
        FScopedTransaction Transaction("Add a city component");
        ASSERT_NE(
            UTarvixBridge::CreateCityComponent(Owner, UCameraComponent::StaticClass(), FName("Streets")),
            nullptr);
    }
    ASSERT_TRUE(GEditor->UndoTransaction());
    EXPECT_EQ(Owner->GetInstanceComponents(), std::vector<UActorComponent*>{City});
    World->DestroyWorld();
}

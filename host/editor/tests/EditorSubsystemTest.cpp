// Editor subsystems belong to the editor engine: made when it has initialised, reached by class, and
// deinitialised before the module that defines them shuts down, or with the engine.

#include "core/ModuleManager.h"
#include "editor/ConsoleManager.h"
#include "editor/Editor.h"
#include "editor/EditorSubsystems.h"
#include "object/ClassBuilder.h"
#include "object/ObjectMacros.h"

#include "core/Log.h"
#include "core/Stats.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> GEvents;

// A subsystem of the module "SubsystemProbeModule", which tells what happens to it.
class USubsystemProbe : public UEditorSubsystem
{
    GENERATED_BODY()
  public:
    void Initialize() override { GEvents.push_back("initialize"); }
    void Deinitialize() override { GEvents.push_back("deinitialize"); }
};

class FSubsystemProbeModule : public IModuleInterface
{
  public:
    void ShutdownModule() override { GEvents.push_back("module shutdown"); }
};
} // namespace

TARVIX_IMPLEMENT_CLASS(USubsystemProbe, "/Script/SubsystemProbeModule")
{
    Builder.Super<UEditorSubsystem>();
}

TEST(EditorSubsystems, MadeWithTheEngineAndDeinitializedBeforeTheirModuleShutsDown)
{
    GEvents.clear();
    EXPECT_EQ(GetEditorSubsystem<USubsystemProbe>(), nullptr) << "no engine, no subsystems";
    FModuleManager::Get().RegisterModule("SubsystemProbeModule",
                                         [] { return std::make_unique<FSubsystemProbeModule>(); });
    ASSERT_NE(FModuleManager::Get().LoadModule("SubsystemProbeModule"), nullptr);
    CreateEditorEngine();
    FireOnPostEngineInit();
    EXPECT_EQ(GEvents, std::vector<std::string>{"initialize"}) << "made once the engine has initialised";
    USubsystemProbe* Probe = GEditor->GetEditorSubsystem<USubsystemProbe>();
    ASSERT_NE(Probe, nullptr);
    EXPECT_EQ(GetEditorSubsystem<USubsystemProbe>(), Probe);
    EXPECT_EQ(GEvents.size(), 1u) << "one object per class";

    ASSERT_TRUE(FModuleManager::Get().UnloadModule("SubsystemProbeModule"));
    EXPECT_EQ(GEvents, (std::vector<std::string>{"initialize", "deinitialize", "module shutdown"}));
    EXPECT_FALSE(IsValid(Probe));
    // Another module's subsystems stay.
    UEditorActorSubsystem* Actors = GetEditorSubsystem<UEditorActorSubsystem>();
    EXPECT_TRUE(IsValid(Actors));

    // A subsystem asked for again comes anew; the engine's end deinitialises it once.
    ASSERT_NE(GetEditorSubsystem<USubsystemProbe>(), nullptr);
    DestroyEditorEngine();
    EXPECT_EQ(GEvents, (std::vector<std::string>{"initialize", "deinitialize", "module shutdown",
                                                 "initialize", "deinitialize"}));
    EXPECT_FALSE(IsValid(Actors));
    EXPECT_EQ(GetEditorSubsystem<UEditorActorSubsystem>(), nullptr);
}

TEST(EditorSubsystems, TheStatCommandListsAGroupsStatistics)
{
    CreateEditorEngine();
    const TStatId Stat = FStats::CreateCycleStat(
        "ProbeTrace", {"STATGROUP_CollisionTags", "CollisionTags", "STATCAT_Advanced"});
    FStats::AddCycles(Stat, 2000);
    std::vector<std::string> Lines;
    const int Sink = FLog::AddSink([&Lines](const FLogCategory&, ELogVerbosity, const std::string& Message)
                                   { Lines.push_back(Message); });
    EXPECT_TRUE(IConsoleManager::Get().ExecuteCommandLine("stat CollisionTags"));
    EXPECT_FALSE(IConsoleManager::Get().ExecuteCommandLine("stat NoSuchGroup"));
    FLog::RemoveSink(Sink);
    DestroyEditorEngine();
    bool bListed = false;
    for (const std::string& Line : Lines)
    {
        bListed |= Line.find("ProbeTrace: 1 calls, 0.002 ms") != std::string::npos;
    }
    EXPECT_TRUE(bListed);
}

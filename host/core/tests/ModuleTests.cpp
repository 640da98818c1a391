#include "core/Log.h"
#include "core/ModuleManager.h"

#include <gtest/gtest.h>

namespace
{
std::vector<std::string> GEvents;

class FRecordingModule : public IModuleInterface
{
  public:
    explicit FRecordingModule(std::string InName, std::string InDependency = "")
        : Name(std::move(InName)), Dependency(std::move(InDependency))
    {
    }
    void StartupModule() override
    {
        if (!Dependency.empty())
        {
            FModuleManager::Get().LoadModule(Dependency);
        }
        GEvents.push_back("start " + Name);
    }
    void ShutdownModule() override { GEvents.push_back("stop " + Name); }
    std::string Name;
    std::string Dependency;
};
} // namespace

TEST(ModuleManagerTest, LoadsOnceAndShutsDownInReverseOrder)
{
    FModuleManager& Modules = FModuleManager::Get();
    GEvents.clear();
    Modules.RegisterModule("Base", [] { return std::make_unique<FRecordingModule>("Base"); });
    Modules.RegisterModule("Top", [] { return std::make_unique<FRecordingModule>("Top", "Base"); });
    Modules.RegisterModule("Other", [] { return std::make_unique<FRecordingModule>("Other"); });

    EXPECT_FALSE(Modules.IsModuleLoaded("Top"));
    IModuleInterface* Top = Modules.LoadModule("Top");
    ASSERT_NE(Top, nullptr);
    EXPECT_EQ(Modules.LoadModule("Top"), Top);
    EXPECT_EQ(FModuleManager::GetModulePtr<FRecordingModule>("Top"), Top);
    FRecordingModule& Other = FModuleManager::LoadModuleChecked<FRecordingModule>("Other");
    EXPECT_EQ(&Other, Modules.GetModule("Other"));
    EXPECT_EQ(Modules.GetLoadedModuleNames(), (std::vector<std::string>{"Base", "Top", "Other"}));
    EXPECT_EQ(Modules.LoadModule("Nope"), nullptr);
    EXPECT_EQ(FModuleManager::GetModulePtr<FRecordingModule>("Nope"), nullptr);

    Modules.ShutdownAll();
    EXPECT_EQ(GEvents, (std::vector<std::string>{"start Base", "start Top", "start Other", "stop Other",
                                                 "stop Top", "stop Base"}));
    EXPECT_FALSE(Modules.IsModuleLoaded("Base"));
    EXPECT_TRUE(Modules.IsModuleKnown("Base"));
}

TEST(ModuleManagerTest, LoadsAPlugInModuleFromItsLibrary)
{
    std::vector<std::string> Messages;
    const int Sink = FLog::AddSink([&](const FLogCategory&, ELogVerbosity, const std::string& Message)
                                   { Messages.push_back(Message); });
    FModuleManager& Modules = FModuleManager::Get();
    ASSERT_NE(Modules.LoadModuleFromLibrary("TestPlugin", TEST_MODULE_PATH), nullptr);
    EXPECT_TRUE(Modules.IsModuleLoaded("TestPlugin"));
    EXPECT_TRUE(Modules.UnloadModule("TestPlugin"));
    EXPECT_FALSE(Modules.UnloadModule("TestPlugin"));

    EXPECT_EQ(Modules.LoadModuleFromLibrary("Missing", "/nonexistent/libmissing.so"), nullptr);
    FLog::RemoveSink(Sink);
    ASSERT_GE(Messages.size(), 3u);
    EXPECT_EQ(Messages[0], "TestPlugin started");
    EXPECT_EQ(Messages[1], "TestPlugin stopped");
    EXPECT_NE(Messages[2].find("Unable to load module 'Missing'"), std::string::npos);
}

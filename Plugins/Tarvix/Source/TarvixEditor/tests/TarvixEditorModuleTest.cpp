// The module's start-up and shut-down, the Studio window it builds, and the bridge services that
// work without Python: this program never starts the Python plug-in.

#include "TarvixBridge.h"

#include "TarvixEditorModule.h"
#include "TarvixSpawnChords.h"
#include "TarvixSpawnCommands.h"
#include "TarvixSpawnControls.h"
#include "TarvixSpawnMachine.h"
#include "TarvixTestEnvironment.h"
#include "object/Class.h"
#include "object/GarbageCollection.h"
#include "object/Package.h"
#include "object/PropertyType.h"
#include "world/CameraComponent.h"
#include "world/World.h"

#include "core/CoreDelegates.h"
#include "core/ModuleManager.h"
#include "editor/AppStyle.h"
#include "editor/ConsoleManager.h"
#include "editor/DesktopPlatform.h"
#include "editor/Editor.h"
#include "editor/InputBindingManager.h"
#include "editor/LevelEditor.h"
#include "editor/LevelEditorViewport.h"
#include "editor/PluginManager.h"
#include "editor/SlateApplication.h"
#include "editor/TabManager.h"
#include "editor/ToolMenus.h"
#include "editor/WorkspaceMenuStructure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
constexpr const char* TabName = "TarvixStudioTab";
constexpr const char* ToolsMenu = "LevelEditor.MainMenu.Tools";

struct FModuleTest : testing::Test
{
    std::string Project;
    std::unique_ptr<FTarvixEditorModule> Module;
    std::string PluginDir; // a plug-in folder whose path needs escaping in a URL
    std::vector<std::string> LogLines;
    int Sink = 0;

    void SetUp() override
    {
        FGameThread::BindCurrentThread();
        TarvixTest::UseRecordingWebViews();
        Project = TarvixTest::MakeProject("module");
        RegisterEditorModules();
        RegisterWebBrowserModuleForTests();
        FSlateApplication::Create();
        CreateEditorEngine();
        FModuleManager::Get().LoadModule("ToolMenus");
        IPluginManager::Get().Reset();
        PluginDir = Project + "/Plugins/50% #1?/Tarvix";
        fs::create_directories(PluginDir);
        std::ofstream(PluginDir + "/Tarvix.uplugin") << "{}";
        IPluginManager::Get().DiscoverPlugins({Project + "/Plugins"});
        Sink = FLog::AddSink(
            [this](const FLogCategory& Category, ELogVerbosity Verbosity, const std::string& Message)
            {
                if (Category.GetName() == "LogTarvix")
                {
                    LogLines.push_back(std::string(FLog::VerbosityName(Verbosity)) + "|" + Message);
                }
            });
        Module = std::make_unique<FTarvixEditorModule>();
    }

    void TearDown() override
    {
        if (Module)
        {
            Module->ShutdownModule();
        }
        FGlobalTabmanager::Get()->CloseAllTabs();
        CollectGarbage();
        FLog::RemoveSink(Sink);
        FModuleManager::Get().ShutdownAll();
        DestroyEditorEngine();
        FSlateApplication::Shutdown();
        IPluginManager::Get().Reset();
        FDesktopPlatformModule::SetPlatformOverride(nullptr);
        TarvixTest::RemoveProject(Project);
    }

    static const FToolMenuEntry* MenuEntry()
    {
        UToolMenus* Menus = UToolMenus::Get();
        UToolMenu* Menu = Menus ? Menus->FindMenu(ToolsMenu) : nullptr;
        FToolMenuSection* Section = Menu ? Menu->FindSection("Tarvix") : nullptr;
        return Section ? Section->FindEntry("OpenTarvixStudio") : nullptr;
    }
};
} // namespace

TEST_F(FModuleTest, StartupRegistersEveryWayInAndShutdownRemovesThem)
{
    Module->StartupModule();

    const FTabSpawnerEntry* Spawner = FGlobalTabmanager::Get()->FindTabSpawner(TabName);
    ASSERT_TRUE(Spawner);
    EXPECT_EQ(Spawner->GetDisplayName(), "Tarvix Studio");
    EXPECT_EQ(Spawner->GetTooltipText(), "Tarvix Studio v0.0.4.5: Mesh Inspector, Orbital and Spherical "
                                         "Rigs, Calibrated Multi-Pass Capture and "
                                         "OpenUSD Sync");
    EXPECT_EQ(Spawner->GetGroup(), WorkspaceMenu::GetMenuStructure().GetToolsCategory());

    const FToolMenuEntry* Entry = MenuEntry();
    ASSERT_TRUE(Entry);
    EXPECT_EQ(Entry->Label, "Tarvix Studio (v0.0.4.5)");
    EXPECT_EQ(Entry->ToolTip,
              "Open the dedicated dockable Tarvix Studio window (Orbital & Volumetric Rig, Voronoi Sky "
              "Sphere, Multi-Pass Render, COLMAP & Blender USD Sync).");
    EXPECT_EQ(UToolMenus::Get()->FindMenu(ToolsMenu)->FindSection("Tarvix")->Label, "Tarvix");

    IConsoleObject* Command = IConsoleManager::Get().FindConsoleObject("Tarvix.OpenStudio");
    ASSERT_TRUE(Command);
    EXPECT_EQ(Command->GetHelp(), "Opens and focuses the dockable Tarvix Studio window.");
    EXPECT_TRUE(dynamic_cast<FTarvixSpawnControlsVisualizer*>(
        GUnrealEd->FindComponentVisualizer(UTarvixSpawnControls::StaticClass()).get()));

    Module->ShutdownModule();
    EXPECT_FALSE(GUnrealEd->FindComponentVisualizer(UTarvixSpawnControls::StaticClass()));
    EXPECT_FALSE(FGlobalTabmanager::Get()->HasTabSpawner(TabName));
    EXPECT_FALSE(MenuEntry());
    EXPECT_FALSE(IConsoleManager::Get().FindConsoleObject("Tarvix.OpenStudio"));
    EXPECT_FALSE(FCoreDelegates::OnPostEngineInit.IsBound());
    Module.reset();
}

TEST_F(FModuleTest, StartupBeforeTheEngineWaitsForEngineInit)
{
    DestroyEditorEngine();
    Module->StartupModule();
    EXPECT_TRUE(FCoreDelegates::OnPostEngineInit.IsBound());
    CreateEditorEngine();
    EXPECT_FALSE(GUnrealEd->FindComponentVisualizer(UTarvixSpawnControls::StaticClass()));
    FireOnPostEngineInit();
    const std::shared_ptr<FComponentVisualizer> Registered =
        GUnrealEd->FindComponentVisualizer(UTarvixSpawnControls::StaticClass());
    EXPECT_TRUE(Registered);
    FireOnPostEngineInit(); // a second announcement registers nothing new
    EXPECT_EQ(GUnrealEd->FindComponentVisualizer(UTarvixSpawnControls::StaticClass()), Registered);
    Module->ShutdownModule();
    EXPECT_FALSE(FCoreDelegates::OnPostEngineInit.IsBound());
    Module.reset();
}

TEST_F(FModuleTest, ConsoleCommandOpensOnceThenFocuses)
{
    Module->StartupModule();
    EXPECT_TRUE(IConsoleManager::Get().ExecuteCommandLine("Tarvix.OpenStudio"));
    const auto Tab = FGlobalTabmanager::Get()->FindExistingLiveTab(TabName);
    ASSERT_TRUE(Tab);
    EXPECT_EQ(Tab->GetTabRole(), ETabRole::NomadTab);
    EXPECT_EQ(Tab->GetTabLabel(), "Tarvix Studio");
    UTarvixBridge* Bridge = Module->GetBridge();
    ASSERT_TRUE(Bridge);
    EXPECT_TRUE(Bridge->IsRooted());

    EXPECT_TRUE(IConsoleManager::Get().ExecuteCommandLine("Tarvix.OpenStudio"));
    EXPECT_EQ(FGlobalTabmanager::Get()->FindExistingLiveTab(TabName), Tab);
    EXPECT_EQ(Module->GetBridge(), Bridge);

    // The web view is the tab's content, bound to the bridge, which knows it weakly.
    const auto View = TarvixTest::RecordedWebView(Tab->GetContent());
    ASSERT_TRUE(View);
    EXPECT_EQ(Bridge->GetWebView(), Tab->GetContent());
    EXPECT_EQ(View->BoundName, "tarvix");
    EXPECT_EQ(View->BoundObject, Bridge);
    EXPECT_TRUE(View->bBoundPermanent);
    EXPECT_FALSE(View->GetArguments().ShowControls);
    EXPECT_FALSE(View->GetArguments().ShowAddressBar);
    EXPECT_FALSE(View->GetArguments().SupportsTransparency);
}

TEST_F(FModuleTest, ReopeningMakesANewBridgeAndUnrootsThePrevious)
{
    Module->StartupModule();
    Module->OpenStudio();
    const TWeakObjectPtr<UTarvixBridge> First = Module->GetBridge();
    ASSERT_TRUE(First.Get());
    const std::weak_ptr<SWidget> FirstView = First->GetWebView();

    FGlobalTabmanager::Get()->CloseTab(TabName);
    EXPECT_TRUE(FirstView.expired());
    EXPECT_TRUE(First->IsRooted()); // until the next spawn

    EXPECT_TRUE(UToolMenus::Get()->ExecuteEntry(ToolsMenu, "Tarvix", "OpenTarvixStudio"));
    UTarvixBridge* Second = Module->GetBridge();
    ASSERT_TRUE(Second);
    EXPECT_NE(Second, First.Get());
    EXPECT_TRUE(Second->IsRooted());
    EXPECT_FALSE(First->IsRooted());
    CollectGarbage();
    EXPECT_FALSE(First.Get());
    EXPECT_EQ(Module->GetBridge(), Second);

    Module->ShutdownModule();
    EXPECT_FALSE(Second->IsRooted());
    EXPECT_FALSE(Module->GetBridge());
    Module.reset();
}

TEST_F(FModuleTest, WindowLogsItsUrlLoadResultAndConsoleMessages)
{
    Module->StartupModule();
    Module->OpenStudio();
    const auto View =
        TarvixTest::RecordedWebView(FGlobalTabmanager::Get()->FindExistingLiveTab(TabName)->GetContent());
    ASSERT_TRUE(View);
    // "/tmp/tarvix module <pid>/it's a project/Plugins/50% #1?/Tarvix/Resources/UI/index.html"
    std::string Escaped = PluginDir.substr(1) + "/Resources/UI/index.html";
    for (const auto& [From, To] : std::vector<std::pair<std::string, std::string>>{
             {"%", "%25"}, {" ", "%20"}, {"#", "%23"}, {"?", "%3F"}})
    {
        for (size_t Pos = 0; (Pos = Escaped.find(From, Pos)) != std::string::npos; Pos += To.size())
        {
            Escaped.replace(Pos, From.size(), To);
        }
    }
    const std::string Url = "file:///" + Escaped;
    EXPECT_NE(Url.find("/it's%20a%20project/Plugins/50%25%20%231%3F/Tarvix/"), std::string::npos) << Url;
    EXPECT_EQ(View->GetArguments().InitialURL, Url);

    View->GetArguments().OnLoadCompleted();
    View->GetArguments().OnLoadError();
    View->GetArguments().OnConsoleMessage("hello", "file:///some/dir/index.html", 12,
                                          EWebBrowserConsoleLogSeverity::Error);
    View->GetArguments().OnConsoleMessage("inline", "C:\\dir\\app.js", 3,
                                          EWebBrowserConsoleLogSeverity::Info);
    EXPECT_EQ(LogLines, (std::vector<std::string>{
                            "Log|Opening Tarvix Studio UI: " + Url,
                            "Log|Tarvix Studio UI loaded successfully.",
                            "Error|Tarvix Studio UI failed to load - verify Resources/UI/index.html.",
                            "Log|JS [index.html:12] hello",
                            "Log|JS [app.js:3] inline",
                        }));
}

TEST_F(FModuleTest, MissingPluginGivesTheBareFileUrl)
{
    IPluginManager::Get().Reset();
    Module->StartupModule();
    Module->OpenStudio();
    const auto View =
        TarvixTest::RecordedWebView(FGlobalTabmanager::Get()->FindExistingLiveTab(TabName)->GetContent());
    ASSERT_TRUE(View);
    EXPECT_EQ(View->GetArguments().InitialURL, "file:///");
    EXPECT_EQ(Module->GetBridge()->GetPluginDir(), "");
}

TEST_F(FModuleTest, WithoutPythonEveryActionGetsTheFallback)
{
    Module->StartupModule();
    Module->OpenStudio();
    UTarvixBridge* Bridge = Module->GetBridge();
    const auto View = TarvixTest::RecordedWebView(Bridge->GetWebView());
    ASSERT_TRUE(View);
    Bridge->CallAction("echo", "{}", "1");
    ASSERT_EQ(View->Scripts->size(), 1u);
    const auto Answer = TarvixTest::ParseAnswer((*View->Scripts)[0]);
    ASSERT_TRUE(Answer);
    EXPECT_EQ(Answer->RequestId, "1");
    EXPECT_EQ(Answer->Text, R"({"status":"error","message":"No response from Python bridge"})");
    EXPECT_TRUE(TarvixTest::WorkDirFiles().empty());
    EXPECT_EQ(Bridge->GetPluginDir(), PluginDir);
}

namespace
{
FLevelEditorModule& LevelEditor()
{
    return FModuleManager::LoadModuleChecked<FLevelEditorModule>("LevelEditor");
}

FInputChord ParsedChord(const char* Text)
{
    return ParseInputChord(Text).Chord.value_or(FInputChord());
}
} // namespace

TEST_F(FModuleTest, SpawnCommandsAreElevenButtonsOfTheirOwnContextMappedGlobally)
{
    Module->StartupModule();
    ASSERT_TRUE(FTarvixSpawnCommands::IsRegistered());
    const std::shared_ptr<FBindingContext> Context =
        FInputBindingManager::Get().GetContextByName("TarvixSpawnMachine");
    ASSERT_TRUE(Context);
    EXPECT_EQ(Context->GetContextDesc().ToString(), "Tarvix Spawn Machine");
    EXPECT_EQ(Context->GetContextDesc().GetNamespace(), "TarvixEditor");
    EXPECT_EQ(Context->GetContextDesc().GetKey(), "SpawnCommands");
    EXPECT_TRUE(Context->GetContextParent().IsNone());
    EXPECT_EQ(Context->GetStyleSetName(), FAppStyle::GetAppStyleSetName());

    struct FTexts
    {
        const char* Label;
        const char* Description;
    };
    const FTexts Texts[] = {
        {"Select Spawn Machine", "Select the empty placement marker in Manual Spawn mode"},
        {"Spawn Here", "Create a C1-C8 carrier at the marker"},
        {"Edit Rig Proxy", "Edit the selected carrier through a lightweight proxy"},
        {"Apply Rig Proxy", "Apply the marker pose to its carrier"},
        {"Cancel Rig Proxy", "Discard the pending proxy pose"},
        {"Step -X", "Move the selected Spawn Machine one configured step along -X"},
        {"Step +X", "Move the selected Spawn Machine one configured step along +X"},
        {"Step -Y", "Move the selected Spawn Machine one configured step along -Y"},
        {"Step +Y", "Move the selected Spawn Machine one configured step along +Y"},
        {"Step -Z", "Move the selected Spawn Machine one configured step along -Z"},
        {"Step +Z", "Move the selected Spawn Machine one configured step along +Z"},
    };
    std::vector<std::shared_ptr<FUICommandInfo>> Commands;
    FInputBindingManager::Get().GetCommandInfosFromContext("TarvixSpawnMachine", Commands);
    ASSERT_EQ(Commands.size(), 11u);
    const auto Members = FTarvixSpawnCommands::Get().GetCommandWords();
    const std::shared_ptr<FUICommandList> Global = LevelEditor().GetGlobalLevelEditorActions();
    for (size_t Index = 0; Index < Commands.size(); ++Index)
    {
        const FUICommandInfo& Command = *Commands[Index];
        const TarvixTest::FSpawnChord& Expected = TarvixTest::SpawnChords[Index];
        SCOPED_TRACE(Expected.Command);
        EXPECT_EQ(Commands[Index], Members[Index].Command);
        EXPECT_EQ(Members[Index].Word, Expected.Word);
        EXPECT_EQ(Command.GetCommandName().ToString(), Expected.Command);
        EXPECT_EQ(Command.GetLabel().ToString(), Texts[Index].Label);
        EXPECT_EQ(Command.GetLabel().GetNamespace(), "TarvixEditor");
        EXPECT_EQ(Command.GetLabel().GetKey(), Expected.Command);
        EXPECT_EQ(Command.GetDescription().ToString(), Texts[Index].Description);
        EXPECT_EQ(Command.GetDescription().GetNamespace(), "TarvixEditor");
        EXPECT_EQ(Command.GetDescription().GetKey(), std::string(Expected.Command) + "_ToolTip");
        EXPECT_EQ(Command.GetIcon(), FSlateIcon(FAppStyle::GetAppStyleSetName(),
                                                std::string("TarvixSpawnMachine.") + Expected.Command));
        EXPECT_EQ(Command.GetUserInterfaceType(), EUserInterfaceActionType::Button);
        EXPECT_EQ(Command.GetDefaultChord().ToString(), Expected.Chord);
        EXPECT_EQ(Command.GetActiveChord(), Command.GetDefaultChord());
        EXPECT_TRUE(Global->IsActionMapped(Commands[Index]));
    }
}

TEST_F(FModuleTest, ASecondRegisterChangesNothing)
{
    Module->StartupModule();
    const FTarvixSpawnCommands* Set = &FTarvixSpawnCommands::Get();
    const auto Before = Set->GetCommandWords();
    int Announcements = 0;
    const FDelegateHandle Handle =
        FBindingContext::CommandsChanged.AddLambda([&](const FBindingContext&) { ++Announcements; });

    FTarvixSpawnCommands::Register();

    FBindingContext::CommandsChanged.Remove(Handle);
    EXPECT_EQ(Announcements, 0);
    EXPECT_EQ(&FTarvixSpawnCommands::Get(), Set);
    EXPECT_EQ(FInputBindingManager::Get().GetContextByName("TarvixSpawnMachine").get(), Set);
    std::vector<std::shared_ptr<FUICommandInfo>> Commands;
    FInputBindingManager::Get().GetCommandInfosFromContext("TarvixSpawnMachine", Commands);
    ASSERT_EQ(Commands.size(), 11u);
    const auto After = Set->GetCommandWords();
    for (size_t Index = 0; Index < After.size(); ++Index)
    {
        EXPECT_EQ(After[Index].Command, Before[Index].Command);
        EXPECT_EQ(Commands[Index], Before[Index].Command);
    }
}

TEST_F(FModuleTest, WithoutPythonChordsDoNothingAndLogNothing)
{
    Module->StartupModule();
    ASSERT_FALSE(FModuleManager::Get().IsModuleLoaded("PythonScriptPlugin"));
    std::vector<std::string> Lines;
    const int AllLog =
        FLog::AddSink([&](const FLogCategory& Category, ELogVerbosity, const std::string& Message)
                      { Lines.push_back(Category.GetName() + ": " + Message); });
    for (const TarvixTest::FSpawnChord& Each : TarvixTest::SpawnChords)
    {
        // Handled (the chord is the module's), and the action does nothing.
        EXPECT_EQ(LevelEditor().PressChord(ParsedChord(Each.Chord), 2), 1) << Each.Chord;
        EXPECT_TRUE(
            IConsoleManager::Get().ExecuteCommandLine(std::string("Editor.PressChord ") + Each.Chord));
    }
    FLog::RemoveSink(AllLog);
    EXPECT_TRUE(Lines.empty()) << Lines.front();
}

TEST_F(FModuleTest, AfterShutdownNoChordIsHandledAndTheContextIsGone)
{
    Module->StartupModule();
    const std::shared_ptr<FUICommandList> Global = LevelEditor().GetGlobalLevelEditorActions();
    const std::shared_ptr<FUICommandInfo> Left = FTarvixSpawnCommands::Get().StepNX;
    Module->ShutdownModule();

    EXPECT_FALSE(FTarvixSpawnCommands::IsRegistered());
    EXPECT_FALSE(FInputBindingManager::Get().GetContextByName("TarvixSpawnMachine"));
    EXPECT_FALSE(Global->IsActionMapped(Left));
    EXPECT_EQ(Global->Num(), 0u);
    for (const TarvixTest::FSpawnChord& Each : TarvixTest::SpawnChords)
    {
        EXPECT_EQ(LevelEditor().PressChord(ParsedChord(Each.Chord)), 0) << Each.Chord;
    }

    // Started again, as after a reload: the set and its mappings are back.
    Module->StartupModule();
    EXPECT_EQ(LevelEditor().PressChord(ParsedChord("Shift+Alt+Left")), 1);
    Module->ShutdownModule();
    Module.reset();
}

namespace
{
struct FScriptedDialogs : IDesktopPlatform
{
    bool bConfirm = true;
    std::vector<std::string> Files = {"chosen.tarvix"};
    std::vector<std::string> Calls;
    bool Answer(const char* Kind, const std::string& Title, const std::string& Path, const std::string& File,
                const std::string& Types, uint32_t Flags, std::vector<std::string>& Out)
    {
        Calls.push_back(std::string(Kind) + "|" + Title + "|" + Path + "|" + File + "|" + Types + "|" +
                        std::to_string(Flags));
        Out = Files;
        return bConfirm;
    }
    bool OpenFileDialog(const void*, const std::string& Title, const std::string& Path,
                        const std::string& File, const std::string& Types, uint32_t Flags,
                        std::vector<std::string>& Out) override
    {
        return Answer("open", Title, Path, File, Types, Flags, Out);
    }
    bool SaveFileDialog(const void*, const std::string& Title, const std::string& Path,
                        const std::string& File, const std::string& Types, uint32_t Flags,
                        std::vector<std::string>& Out) override
    {
        return Answer("save", Title, Path, File, Types, Flags, Out);
    }
};
} // namespace

TEST_F(FModuleTest, WithoutPythonAButtonClickIsStillConsumed)
{
    Module->StartupModule();
    std::string Error;
    UWorld* World = UWorld::CreateWorld(EWorldType::Editor, "NoPython", &Error);
    ASSERT_TRUE(World) << Error;
    GEditor->SetEditorWorld(World);
    ATarvixSpawnMachine* Machine = World->SpawnActor<ATarvixSpawnMachine>(FVector(500, 0, 0));
    GEditor->SelectActor(Machine, true);
    FLevelEditorViewportClient* Client = GEditor->GetActiveLevelViewportClient();
    // The marker is at the view's centre; the Spawn button 145 pixels to its right.
    EXPECT_TRUE(Client->ReceiveClick(FViewportClick(EKeys::LeftMouseButton, FIntPoint(960 + 145, 540))));
    EXPECT_TRUE(LogLines.empty());
}

TEST_F(FModuleTest, RigSetupDialogsAskWithTheirTitlesAndFilter)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(UTarvixBridge::ChooseRigSetupFile(true, "/rigs", "a.tarvix"), ""); // headless: no dialogs

    auto Dialogs = std::make_shared<FScriptedDialogs>();
    FDesktopPlatformModule::SetPlatformOverride(Dialogs);
    EXPECT_EQ(UTarvixBridge::ChooseRigSetupFile(true, "/rigs", "a.tarvix"),
              FPaths::ConvertRelativePathToFull("chosen.tarvix"));
    EXPECT_EQ(UTarvixBridge::ChooseRigSetupFile(false, "/rigs", "ignored.tarvix"),
              FPaths::ConvertRelativePathToFull("chosen.tarvix"));
    EXPECT_EQ(Dialogs->Calls, (std::vector<std::string>{
                                  "save|Save Tarvix setup|/rigs|a.tarvix|Tarvix setup (*.tarvix)|*.tarvix|0",
                                  "open|Load Tarvix setup|/rigs||Tarvix setup (*.tarvix)|*.tarvix|0",
                              }));
    Dialogs->bConfirm = false;
    EXPECT_EQ(UTarvixBridge::ChooseRigSetupFile(true, "", ""), "");
    Dialogs->bConfirm = true;
    Dialogs->Files.clear();
    EXPECT_EQ(UTarvixBridge::ChooseRigSetupFile(false, "", ""), "");
}

TEST(TarvixBridgeClass, FunctionTableIsRegisteredInOrderWithItsMetadata)
{
    const UClass* Class = UTarvixBridge::StaticClass();
    ASSERT_TRUE(Class);
    EXPECT_EQ(Class->GetName(), "TarvixBridge");
    EXPECT_EQ(Class->GetPackageName(), "/Script/TarvixEditor");
    EXPECT_EQ(Class->GetMetadata("ToolTip"),
              "JS <-> Engine bridge bound into the Tarvix Studio dockable window as window.ue.tarvix.\n"
              "Executes Tarvix Python commands on the Unreal GameThread and returns JSON state to the UI.");

    struct FRow
    {
        const char* Name;
        bool bStatic;
        const char* Category;
        const char* Return;
        size_t Params;
    };
    const FRow Rows[] = {
        {"BeginStreamingEditorUpdates", true, "Tarvix|Rendering", "bool", 0},
        {"CallAction", false, "", "", 3},
        {"CaptureEquirectangular", true, "Tarvix|Rendering", "bool", 3},
        {"ChooseRigSetupFile", true, "Tarvix|Rig setups", "FString", 3},
        {"ConfigureSceneCaptureProjection", true, "Tarvix|Rendering", "FString", 5},
        {"CreateCityComponent", true, "Tarvix|Earth", "UActorComponent*", 3},
        {"EndStreamingEditorUpdates", true, "Tarvix|Rendering", "", 0},
        {"ExportEvaluatedMeshComponent", true, "Tarvix|Geometry", "FString", 3},
        {"GetCameraCalibration", true, "Tarvix|Rendering", "FString", 3},
        {"GetInspectorSceneRevision", true, "Tarvix|Geometry", "int64", 0},
        {"GetInspectorUnknownRegions", true, "Tarvix|Geometry", "FString", 0},
        {"GetMeshComponentCaptureState", true, "Tarvix|Geometry", "FString", 1},
        {"GetPluginDir", false, "", "FString", 0},
        {"GetSceneCaptureCalibration", true, "Tarvix|Rendering", "FString", 1},
        {"GetWorkDir", false, "", "FString", 0},
        {"LoadText", false, "", "FString", 1},
        {"RunPython", false, "", "", 1},
        {"SaveText", false, "", "", 2},
    };
    const auto& Functions = Class->GetFunctions();
    ASSERT_EQ(Functions.size(), std::size(Rows));
    for (size_t Index = 0; Index < Functions.size(); ++Index)
    {
        const UFunction& Function = *Functions[Index];
        const FRow& Row = Rows[Index];
        EXPECT_EQ(Function.Name, Row.Name);
        EXPECT_EQ(Function.IsStatic(), Row.bStatic) << Row.Name;
        EXPECT_EQ(Function.IsScriptCallable(), Row.bStatic) << Row.Name;
        EXPECT_TRUE(Function.Flags & FUNC_Final) << Row.Name;
        EXPECT_TRUE(Function.Flags & FUNC_Native) << Row.Name;
        EXPECT_TRUE(Function.Flags & FUNC_Public) << Row.Name;
        EXPECT_EQ(Function.GetMetadata("Category"), Row.Category) << Row.Name;
        const FProperty* Return = Function.GetReturnProperty();
        EXPECT_EQ(Return ? Return->Type->GetDisplayName() : "", Row.Return) << Row.Name;
        EXPECT_EQ(Function.GetParameters().size(), Row.Params) << Row.Name;
        EXPECT_EQ(Function.GetMetadata("ToolTip").empty(), std::string(Row.Name) == "ChooseRigSetupFile")
            << Row.Name;
    }
    EXPECT_EQ(Class->FindFunction("LoadText")->GetMetadata("ToolTip"),
              "Read a UTF-8 text file under Saved/Tarvix. Returns \"\" if missing.");
    EXPECT_EQ(Class->FindFunction("ExportEvaluatedMeshComponent")->GetParameters()[2]->Default,
              nlohmann::json(0));
    // Parameter types are the classes themselves, not names.
    EXPECT_EQ(Class->FindFunction("GetCameraCalibration")->GetParameters()[0]->Type->GetClass(),
              UCameraComponent::StaticClass());
    EXPECT_EQ(Class->FindFunction("CreateCityComponent")->GetParameters()[2]->Type->Kind,
              EPropertyKind::Name);
}

TEST(TarvixBridgeClass, MeshInspectionServicesAnswerThroughReflection)
{
    const UClass* Class = UTarvixBridge::StaticClass();
    const auto Call = [&](const char* Name, nlohmann::json Args)
    {
        const FInvokeResult Result = Class->FindFunction(Name)->Call(nullptr, Args);
        EXPECT_TRUE(Result.bOk) << Name << ": " << Result.Error;
        return Result.Value;
    };
    FGameThread::BindCurrentThread();
    EXPECT_EQ(
        Call("ExportEvaluatedMeshComponent", {nullptr, "/tmp/out.json"}),
        "{\r\n\t\"status\": \"error\",\r\n\t\"message\": \"A registered mesh component, nonnegative LOD, and "
        "editor thread are required.\"\r\n}");
    EXPECT_EQ(Call("GetInspectorSceneRevision", nlohmann::json::array()), 1);
    EXPECT_EQ(Call("GetInspectorUnknownRegions", nlohmann::json::array()), "[]");
    EXPECT_EQ(Call("GetMeshComponentCaptureState", {nullptr}),
              "{\r\n\t\"status\": \"error\",\r\n\t\"message\": \"A valid component and the editor thread are "
              "required.\"\r\n}");
}

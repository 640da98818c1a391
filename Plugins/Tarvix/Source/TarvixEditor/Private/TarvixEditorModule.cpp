#include "TarvixEditorModule.h"

#include "TarvixBridge.h"
#include "TarvixEditorTexts.h"
#include "TarvixScriptPackage.h"
#include "TarvixSpawnCommands.h"
#include "TarvixSpawnControls.h"
#include "TarvixStudioRules.h"

#include "object/Class.h"
#include "object/GarbageCollection.h"
#include "object/Package.h"

#include "core/Paths.h"
#include "editor/ComponentVisualizer.h"
#include "editor/ConsoleManager.h"
#include "editor/Editor.h"
#include "editor/LevelEditor.h"
#include "editor/PluginManager.h"
#include "editor/SlateApplication.h"
#include "editor/TabManager.h"
#include "editor/ToolMenus.h"
#include "editor/WorkspaceMenuStructure.h"
#include "web/SWebBrowser.h"
#include "web/WebBrowserModule.h"

DEFINE_LOG_CATEGORY(LogTarvix);

namespace Texts = TarvixEditorTexts;

namespace
{
// The host's object system lives as long as its library, which outlives every plug-in module.
bool IsObjectSystemInitialized()
{
    return UObject::StaticClass() != nullptr;
}

std::string Str(std::string_view Text)
{
    return std::string(Text);
}

// The Studio page inside the plug-in "Tarvix", absolute and normalised; "" when the plug-in is unknown.
std::string StudioPagePath()
{
    const std::shared_ptr<IPlugin> Plugin = IPluginManager::Get().FindPlugin(Texts::PluginName);
    if (!Plugin)
    {
        return {};
    }
    return FPaths::ConvertRelativePathToFull(
        FPaths::Combine(Plugin->GetBaseDir(), Texts::StudioPageRelativePath));
}

// The one place the module's reflected classes leave the registry: when its library unloads, after the
// objects it let go of are collected while their code is still loaded.
struct FUnregisterScriptPackage
{
    ~FUnregisterScriptPackage()
    {
        CollectGarbage();
        UClass::UnregisterPackage(TarvixScriptPackage);
    }
};
const FUnregisterScriptPackage UnregisterScriptPackage;
} // namespace

void FTarvixEditorModule::StartupModule()
{
    // 1. Spawn controls visualizer: at once when the editor engine exists, otherwise after engine init.
    if (GUnrealEd)
    {
        RegisterSpawnControlsVisualizer();
    }
    else
    {
        FCoreDelegates::OnPostEngineInit.AddRaw(this, &FTarvixEditorModule::RegisterSpawnControlsVisualizer);
    }

    // 2. The Spawn Machine command set (Register does nothing when it is registered already).
    FTarvixSpawnCommands::Register();

    // 3. The level editor's global command list.
    FLevelEditorModule& LevelEditor = FModuleManager::LoadModuleChecked<FLevelEditorModule>("LevelEditor");
    LevelEditorActions = LevelEditor.GetGlobalLevelEditorActions();

    // 4. Each Spawn Machine command sends its shortcut word; holding the chord down does not repeat it.
    for (const FTarvixSpawnCommands::FCommandWord& Each : FTarvixSpawnCommands::Get().GetCommandWords())
    {
        LevelEditorActions->MapAction(
            Each.Command, FExecuteAction::CreateLambda([Word = Each.Word] { RunSpawnShortcut(Word); }),
            EUIActionRepeatMode::RepeatDisabled);
    }

    // 5. The Studio tab spawner, listed in the workspace menu's tools category.
    FModuleManager::LoadModuleChecked<FWorkspaceMenuStructureModule>("WorkspaceMenuStructure");
    FGlobalTabmanager::Get()
        ->RegisterNomadTabSpawner(Texts::StudioTabName,
                                  [this](const FSpawnTabArgs& Args) { return SpawnStudioTab(Args); })
        .SetDisplayName(Str(Texts::TabTitle.Text))
        .SetTooltipText(Str(Texts::TabTooltip.Text))
        .SetGroup(WorkspaceMenu::GetMenuStructure().GetToolsCategory());

    // 6. The Tools menu entry, once the menu system is ready.
    UToolMenus::RegisterStartupCallback([this]() { RegisterMenus(); }, FToolMenuOwner(this));

    // 7. The console command.
    OpenStudioCommand = IConsoleManager::Get().RegisterConsoleCommand(
        Texts::OpenStudioCommandName, Texts::OpenStudioCommandHelp,
        FConsoleCommandDelegate([this]() { OpenStudio(); }));
}

void FTarvixEditorModule::ShutdownModule()
{
    // 1. The Spawn Machine commands leave the level editor's global command list.
    if (LevelEditorActions && FTarvixSpawnCommands::IsRegistered())
    {
        for (const FTarvixSpawnCommands::FCommandWord& Each : FTarvixSpawnCommands::Get().GetCommandWords())
        {
            LevelEditorActions->UnmapAction(Each.Command);
        }
        LevelEditorActions.reset();
    }

    // 2.
    if (GUnrealEd)
    {
        GUnrealEd->UnregisterComponentVisualizer(UTarvixSpawnControls::StaticClass()->GetName());
    }

    // 3. Forget the visualizer.
    SpawnControlsVisualizer.reset();

    // 4. Drop a visualizer registration still waiting for engine initialization.
    FCoreDelegates::OnPostEngineInit.RemoveAll(this);

    // 5. The Spawn Machine command set and its binding context.
    FTarvixSpawnCommands::Unregister();

    // 6. An editor streaming override never outlives the module.
    UTarvixBridge::EndStreamingEditorUpdates();

    // 7.
    if (OpenStudioCommand)
    {
        IConsoleManager::Get().UnregisterConsoleObject(OpenStudioCommand, true);
        OpenStudioCommand = nullptr;
    }

    // 8.
    if (IsObjectSystemInitialized())
    {
        UToolMenus::UnRegisterStartupCallback(FToolMenuOwner(this));
        if (FModuleManager::Get().IsModuleLoaded("ToolMenus") && UToolMenus::Get())
        {
            UToolMenus::UnregisterOwner(FToolMenuOwner(this));
        }
        if (UTarvixBridge* Current = Bridge.Get())
        {
            Current->RemoveFromRoot();
        }
    }

    // 9.
    Bridge.Reset();

    // 10.
    if (FSlateApplication::IsInitialized())
    {
        FGlobalTabmanager::Get()->UnregisterNomadTabSpawner(Texts::StudioTabName);
    }
}

void FTarvixEditorModule::OpenStudio()
{
    FGlobalTabmanager::Get()->TryInvokeTab(Texts::StudioTabName);
}

void FTarvixEditorModule::RegisterSpawnControlsVisualizer()
{
    if (!GUnrealEd || SpawnControlsVisualizer)
    {
        return;
    }
    SpawnControlsVisualizer = std::make_shared<FTarvixSpawnControlsVisualizer>();
    GUnrealEd->RegisterComponentVisualizer(UTarvixSpawnControls::StaticClass()->GetName(),
                                           SpawnControlsVisualizer);
    SpawnControlsVisualizer->OnRegister();
}

void FTarvixEditorModule::RegisterMenus()
{
    FToolMenuOwnerScoped OwnerScoped(FToolMenuOwner(this));
    UToolMenus* Menus = UToolMenus::Get();
    UToolMenu* ToolsMenu = Menus ? Menus->ExtendMenu(Texts::ToolsMenuName) : nullptr;
    if (!ToolsMenu)
    {
        return;
    }
    FToolMenuSection& Section = ToolsMenu->FindOrAddSection(Texts::MenuSectionName);
    Section.Label = Str(Texts::SectionLabel.Text);
    Section.AddMenuEntry(Texts::MenuEntryName, Str(Texts::OpenTarvixStudio.Text),
                         Str(Texts::OpenTarvixStudioTooltip.Text), FSlateIcon(),
                         FUIAction([this]() { OpenStudio(); }));
}

std::shared_ptr<SDockTab> FTarvixEditorModule::SpawnStudioTab(const FSpawnTabArgs& Args)
{
    (void)Args;
    // 1.
    FModuleManager::LoadModuleChecked<FWebBrowserModule>("WebBrowser");

    // 2.
    if (UTarvixBridge* Previous = Bridge.Get())
    {
        Previous->RemoveFromRoot();
    }
    Bridge.Reset();

    // 3.
    UTarvixBridge* NewBridge = NewObject<UTarvixBridge>(GetTransientPackage());
    NewBridge->AddToRoot();
    Bridge = NewBridge;

    // 4. and 5.
    const std::string Url = TarvixRules::StudioPageUrl(StudioPagePath());

    // 6.
    UE_LOG(LogTarvix, Log, Texts::LogOpeningStudio, Url.c_str());

    // 7.
    SWebBrowser::FArguments WebArgs;
    WebArgs.InitialURL = Url;
    WebArgs.ShowControls = false;
    WebArgs.ShowAddressBar = false;
    WebArgs.SupportsTransparency = false;
    WebArgs.OnLoadCompleted = []() { UE_LOG(LogTarvix, Log, "%s", Texts::LogStudioLoaded); };
    WebArgs.OnLoadError = []() { UE_LOG(LogTarvix, Error, "%s", Texts::LogStudioLoadFailed); };
    WebArgs.OnConsoleMessage =
        [](const std::string& Message, const std::string& Source, int32_t Line, EWebBrowserConsoleLogSeverity)
    {
        UE_LOG(LogTarvix, Log, Texts::LogJsConsole, TarvixRules::SourceFileName(Source).c_str(), Line,
               Message.c_str());
    };
    const std::shared_ptr<SWebBrowser> WebView = SWebBrowser::Create(WebArgs);

    // 8.
    WebView->BindUObject(Texts::BridgeBindingName, NewBridge, true);

    // 9.
    NewBridge->SetWebView(WebView);

    // 10.
    return SDockTab::Create(SDockTab::FArguments{ETabRole::NomadTab, Str(Texts::TabLabel.Text), WebView});
}

IMPLEMENT_MODULE(FTarvixEditorModule, TarvixEditor)

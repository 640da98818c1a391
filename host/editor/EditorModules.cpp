#include "editor/EditorModules.h"

#include "editor/ContentBrowser.h"
#include "editor/DesktopPlatform.h"
#include "editor/LevelEditor.h"
#include "editor/ToolMenus.h"
#include "editor/WorkspaceMenuStructure.h"

void FToolMenusModule::StartupModule()
{
    UToolMenus::StartMenuSystem();
}

void FToolMenusModule::ShutdownModule()
{
    UToolMenus::StopMenuSystem();
}

void RegisterEditorModules()
{
    FModuleManager& Modules = FModuleManager::Get();
    const auto RegisterOnce = [&Modules](const char* Name, FModuleManager::FModuleFactory Factory)
    {
        if (!Modules.IsModuleKnown(Name))
        {
            Modules.RegisterModule(Name, std::move(Factory));
        }
    };
    RegisterOnce("ToolMenus", [] { return std::make_unique<FToolMenusModule>(); });
    RegisterOnce("LevelEditor", [] { return std::make_unique<FLevelEditorModule>(); });
    RegisterOnce("WorkspaceMenuStructure", [] { return std::make_unique<FWorkspaceMenuStructureModule>(); });
    RegisterOnce("DesktopPlatform", [] { return std::make_unique<FDesktopPlatformModule>(); });
    RegisterOnce("ContentBrowser", [] { return std::make_unique<FContentBrowserModule>(); });
}

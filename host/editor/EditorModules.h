#pragma once
// The editor's engine modules built into the host: "ToolMenus", "LevelEditor", "WorkspaceMenuStructure",
// "DesktopPlatform" and "ContentBrowser". The editor program (and tests) register them with the module
// manager once; each starts when first loaded.

#include "core/ModuleManager.h"

class FToolMenusModule : public IModuleInterface
{
  public:
    void StartupModule() override;
    void ShutdownModule() override;
};

// Registers the modules above; calling it again changes nothing.
void RegisterEditorModules();

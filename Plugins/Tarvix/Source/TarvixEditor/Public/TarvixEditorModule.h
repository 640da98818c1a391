#pragma once
// The editor module TarvixEditor: registers the Studio tab, its Tools menu entry, the console command that
// opens it and the Spawn Machine keyboard commands, and builds the Studio window with a fresh bridge on every
// spawn.

#include "core/Log.h"
#include "core/ModuleManager.h"
#include "object/WeakObjectPtr.h"

#include <memory>

class FComponentVisualizer;
class FUICommandList;
class IConsoleObject;
class SDockTab;
class UTarvixBridge;
struct FSpawnTabArgs;

DECLARE_LOG_CATEGORY_EXTERN(LogTarvix, Log, All);

class FTarvixEditorModule : public IModuleInterface
{
  public:
    void StartupModule() override;
    void ShutdownModule() override;

    // Opens the Studio tab, or brings the open one to the front.
    void OpenStudio();

    // The bridge of the most recently spawned Studio tab (null once collected).
    UTarvixBridge* GetBridge() const { return Bridge.Get(); }

  private:
    void RegisterSpawnControlsVisualizer();
    void RegisterMenus();
    std::shared_ptr<SDockTab> SpawnStudioTab(const FSpawnTabArgs& Args);

    std::shared_ptr<FComponentVisualizer> SpawnControlsVisualizer;
    TWeakObjectPtr<UTarvixBridge> Bridge;
    std::shared_ptr<FUICommandList> LevelEditorActions;
    IConsoleObject* OpenStudioCommand = nullptr;
};

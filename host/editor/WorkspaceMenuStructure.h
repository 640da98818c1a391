#pragma once
// The "WorkspaceMenuStructure" module: the categories of the window menus that tab spawners are
// placed in.

#include "core/ModuleManager.h"
#include "editor/TabManager.h"

#include <memory>

class IWorkspaceMenuStructure
{
  public:
    virtual ~IWorkspaceMenuStructure() = default;
    virtual std::shared_ptr<FWorkspaceItem> GetStructureRoot() const = 0;
    virtual std::shared_ptr<FWorkspaceItem> GetToolsCategory() const = 0;
    virtual std::shared_ptr<FWorkspaceItem> GetLevelEditorCategory() const = 0;
};

class FWorkspaceMenuStructureModule : public IModuleInterface
{
  public:
    void StartupModule() override;
    void ShutdownModule() override;
    const IWorkspaceMenuStructure& GetWorkspaceMenuStructure() const;

  private:
    std::unique_ptr<IWorkspaceMenuStructure> Structure;
};

namespace WorkspaceMenu
{
// Loads the module if needed.
const IWorkspaceMenuStructure& GetMenuStructure();
} // namespace WorkspaceMenu

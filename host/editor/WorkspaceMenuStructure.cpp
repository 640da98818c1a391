#include "editor/WorkspaceMenuStructure.h"

namespace
{
class FWorkspaceMenuStructure final : public IWorkspaceMenuStructure
{
  public:
    FWorkspaceMenuStructure()
        : Root(FWorkspaceItem::NewGroup("Window")), LevelEditor(Root->AddGroup("Level Editor")),
          Tools(Root->AddGroup("Tools"))
    {
    }
    std::shared_ptr<FWorkspaceItem> GetStructureRoot() const override { return Root; }
    std::shared_ptr<FWorkspaceItem> GetToolsCategory() const override { return Tools; }
    std::shared_ptr<FWorkspaceItem> GetLevelEditorCategory() const override { return LevelEditor; }

  private:
    std::shared_ptr<FWorkspaceItem> Root;
    std::shared_ptr<FWorkspaceItem> LevelEditor;
    std::shared_ptr<FWorkspaceItem> Tools;
};
} // namespace

void FWorkspaceMenuStructureModule::StartupModule()
{
    Structure = std::make_unique<FWorkspaceMenuStructure>();
}

void FWorkspaceMenuStructureModule::ShutdownModule()
{
    // The structure stays: spawners registered by other modules refer to its groups weakly.
}

const IWorkspaceMenuStructure& FWorkspaceMenuStructureModule::GetWorkspaceMenuStructure() const
{
    if (!Structure)
    {
        const_cast<FWorkspaceMenuStructureModule*>(this)->StartupModule();
    }
    return *Structure;
}

const IWorkspaceMenuStructure& WorkspaceMenu::GetMenuStructure()
{
    return FModuleManager::LoadModuleChecked<FWorkspaceMenuStructureModule>("WorkspaceMenuStructure")
        .GetWorkspaceMenuStructure();
}

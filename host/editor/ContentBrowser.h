#pragma once

// The content browser's selection: the assets a user has picked, by object path. Scripts read it through
// unreal.EditorUtilityLibrary and set it with unreal.EditorAssetLibrary.sync_browser_to_objects; a user picks
// assets by hand with the console command "ContentBrowser.SelectAssets <object path>...".

#include "core/ModuleManager.h"

#include <string>
#include <vector>

class IConsoleObject;

namespace FContentBrowserSelection
{
// The selected assets' object paths ("/Game/Meshes/SM_Cube.SM_Cube"), in the order they were picked.
const std::vector<std::string>& GetSelectedAssetPaths();
// Selects exactly these assets (package names or object paths); the ones with neither a file nor a loaded
// asset are left out and returned.
std::vector<std::string> SelectAssets(const std::vector<std::string>& AssetPaths);
void ClearSelection();
} // namespace FContentBrowserSelection

// The "ContentBrowser" module: registers the console command while it is loaded.
class FContentBrowserModule : public IModuleInterface
{
  public:
    static constexpr const char* SelectAssetsCommandName = "ContentBrowser.SelectAssets";
    void StartupModule() override;
    void ShutdownModule() override;

  private:
    IConsoleObject* SelectAssetsCommand = nullptr;
};

#include "editor/ContentBrowser.h"

#include "assets/AssetFiles.h"
#include "assets/ContentPaths.h"
#include "core/Log.h"
#include "editor/ConsoleManager.h"

#include <algorithm>
#include <sstream>

DEFINE_LOG_CATEGORY_STATIC(LogContentBrowser, Log, All);

namespace
{
std::vector<std::string>& Selected()
{
    static auto* Paths = new std::vector<std::string>();
    return *Paths;
}

// "/Game/Meshes/SM_Cube" and "/Game/Meshes/SM_Cube.SM_Cube" both name the object path of the second form.
std::string ObjectPathOf(const std::string& AssetPath)
{
    const std::string Package = FContentPaths::PackageOfObjectPath(AssetPath);
    return Package + "." + FContentPaths::ShortName(Package);
}

bool RunSelectAssets(const std::string& Line)
{
    std::istringstream Words(Line);
    std::vector<std::string> Paths;
    for (std::string Word; Words >> Word;)
    {
        Paths.push_back(Word);
    }
    const std::vector<std::string> Missing = FContentBrowserSelection::SelectAssets(Paths);
    for (const std::string& Path : Missing)
    {
        UE_LOG(LogContentBrowser, Error, "%s: no asset %s", FContentBrowserModule::SelectAssetsCommandName,
               Path.c_str());
    }
    return Missing.empty();
}
} // namespace

namespace FContentBrowserSelection
{
const std::vector<std::string>& GetSelectedAssetPaths()
{
    return Selected();
}

std::vector<std::string> SelectAssets(const std::vector<std::string>& AssetPaths)
{
    std::vector<std::string> Missing;
    Selected().clear();
    for (const std::string& Path : AssetPaths)
    {
        const std::string ObjectPath = ObjectPathOf(Path);
        if (!FAssetFiles::DoesAssetExist(ObjectPath))
        {
            Missing.push_back(Path);
        }
        else if (std::find(Selected().begin(), Selected().end(), ObjectPath) == Selected().end())
        {
            Selected().push_back(ObjectPath);
        }
    }
    return Missing;
}

void ClearSelection()
{
    Selected().clear();
}
} // namespace FContentBrowserSelection

void FContentBrowserModule::StartupModule()
{
    SelectAssetsCommand = IConsoleManager::Get().RegisterConsoleCommandWithLineAndStatus(
        SelectAssetsCommandName,
        "Selects assets in the content browser as a user would (none clears the selection): "
        "ContentBrowser.SelectAssets <object path>...",
        [](const std::string& Line) { return RunSelectAssets(Line); });
}

void FContentBrowserModule::ShutdownModule()
{
    if (SelectAssetsCommand)
    {
        IConsoleManager::Get().UnregisterConsoleObject(SelectAssetsCommand, false);
        SelectAssetsCommand = nullptr;
    }
    FContentBrowserSelection::ClearSelection();
}

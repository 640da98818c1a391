#include "editor/EditorUtilityLibrary.h"

#include "assets/AssetFiles.h"
#include "assets/AssetRegistry.h"
#include "core/Log.h"
#include "editor/ContentBrowser.h"
#include "editor/Editor.h"
#include "object/ClassBuilder.h"
#include "world/Actor.h"

DEFINE_LOG_CATEGORY_STATIC(LogEditorUtility, Log, All);

TARVIX_IMPLEMENT_CLASS(UEditorUtilityLibrary, "/Script/Blutility")
{
    using U = UEditorUtilityLibrary;
    constexpr uint32_t Callable = FUNC_BlueprintCallable;
    Builder.Super<UObject>()
        .Function("GetSelectedAssets", &U::GetSelectedAssets, {}, Callable,
                  {{"Category", "Development|Editor"},
                   {"ToolTip", "The assets selected in the content browser, loaded."}})
        .Function("GetSelectedAssetData", &U::GetSelectedAssetData, {}, Callable,
                  {{"Category", "Development|Editor"},
                   {"ToolTip", "The assets selected in the content browser, as asset data."}})
        .Function(
            "GetSelectionSet", &U::GetSelectionSet, {}, Callable,
            {{"Category", "Development|Editor"}, {"ToolTip", "The actors selected in the level editor."}})
        .Function("GetActorReference", &U::GetActorReference, {Param("PathToActor")}, Callable,
                  {{"Category", "Development|Editor"},
                   {"ToolTip", "The actor of that path in the open level, or None."}});
}

std::vector<UObject*> UEditorUtilityLibrary::GetSelectedAssets()
{
    std::vector<UObject*> Assets;
    for (const std::string& Path : FContentBrowserSelection::GetSelectedAssetPaths())
    {
        std::string Error;
        if (UObject* Asset = FAssetFiles::LoadAsset(Path, Error))
        {
            Assets.push_back(Asset);
        }
        else
        {
            UE_LOG(LogEditorUtility, Error, "GetSelectedAssets: %s", Error.c_str());
        }
    }
    return Assets;
}

std::vector<FAssetData> UEditorUtilityLibrary::GetSelectedAssetData()
{
    std::vector<FAssetData> Data;
    for (const std::string& Path : FContentBrowserSelection::GetSelectedAssetPaths())
    {
        if (FAssetData Each = FAssetRegistryQueries::FindAsset(Path); Each.IsValid())
        {
            Data.push_back(std::move(Each));
        }
    }
    return Data;
}

std::vector<AActor*> UEditorUtilityLibrary::GetSelectionSet()
{
    return GEditor ? GEditor->GetSelectedActors() : std::vector<AActor*>();
}

AActor* UEditorUtilityLibrary::GetActorReference(const std::string& PathToActor)
{
    AActor* Actor = Cast<AActor>(FindObjectByPath(PathToActor));
    return IsValid(Actor) ? Actor : nullptr;
}

#pragma once

// unreal.EditorUtilityLibrary: what the user has selected in the editor, assets in the content browser and
// actors in the level.

#include "assets/AssetData.h"
#include "object/ObjectMacros.h"

#include <string>
#include <vector>

class AActor;

class UEditorUtilityLibrary : public UObject
{
    GENERATED_BODY()
  public:
    // The assets selected in the content browser, loaded.
    static std::vector<UObject*> GetSelectedAssets();
    // The same assets as asset data, without loading them.
    static std::vector<FAssetData> GetSelectedAssetData();
    // The actors selected in the level editor.
    static std::vector<AActor*> GetSelectionSet();
    static AActor* GetActorReference(const std::string& PathToActor);
};

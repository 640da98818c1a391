#pragma once

// unreal.EditorFilterLibrary: lists of actors or objects narrowed by label, tag, class, name, level or
// selection, keeping (Include) or dropping (Exclude) the ones that match.

#include "core/Name.h"
#include "object/ObjectMacros.h"
#include "object/SubclassOf.h"

#include <cstdint>
#include <string>
#include <vector>

class AActor;

enum class EEditorScriptingFilterType : uint8_t
{
    Include,
    Exclude,
};

enum class EEditorScriptingStringMatchType : uint8_t
{
    Contains,
    MatchesWildcard, // * any run of characters, ? one character
    ExactMatch,
};

class UEditorFilterLibrary : public UObject
{
    GENERATED_BODY()
  public:
    static std::vector<AActor*> ByActorLabel(const std::vector<AActor*>& TargetArray,
                                             const std::string& InName,
                                             EEditorScriptingStringMatchType StringMatch,
                                             EEditorScriptingFilterType FilterType, bool bIgnoreCase);
    static std::vector<AActor*> ByActorTag(const std::vector<AActor*>& TargetArray, FName Tag,
                                           EEditorScriptingFilterType FilterType);
    static std::vector<UObject*> ByClass(const std::vector<UObject*>& TargetArray,
                                         TSubclassOf<UObject> ObjectClass,
                                         EEditorScriptingFilterType FilterType);
    static std::vector<UObject*> ByIDName(const std::vector<UObject*>& TargetArray, const std::string& InName,
                                          EEditorScriptingStringMatchType StringMatch,
                                          EEditorScriptingFilterType FilterType);
    static std::vector<AActor*> ByLevelName(const std::vector<AActor*>& TargetArray, FName LevelName,
                                            EEditorScriptingFilterType FilterType);
    static std::vector<AActor*> BySelection(const std::vector<AActor*>& TargetArray,
                                            EEditorScriptingFilterType FilterType);

    // Whether Text matches Pattern in the given way (Contains, MatchesWildcard, ExactMatch).
    static bool MatchesText(const std::string& Text, const std::string& Pattern,
                            EEditorScriptingStringMatchType StringMatch, bool bIgnoreCase);
};

#include "editor/EditorFilterLibrary.h"

#include "assets/ContentPaths.h"
#include "editor/Editor.h"
#include "object/ClassBuilder.h"
#include "object/Package.h"
#include "world/Actor.h"
#include "world/World.h"

#include <algorithm>
#include <cctype>
#include <fnmatch.h>

namespace
{
constexpr const char* ScriptingPackage = "/Script/EditorScriptingUtilities";

FMetadataMap Meta(const char* ToolTip)
{
    return {{"Category", "Editor Scripting | Utilities"}, {"ToolTip", ToolTip}};
}

template <class T, class FTest>
std::vector<T*> Filter(const std::vector<T*>& TargetArray, EEditorScriptingFilterType FilterType,
                       FTest Matches)
{
    const bool bKeepMatches = FilterType == EEditorScriptingFilterType::Include;
    std::vector<T*> Kept;
    for (T* Each : TargetArray)
    {
        if (IsValid(Each) && Matches(*Each) == bKeepMatches)
        {
            Kept.push_back(Each);
        }
    }
    return Kept;
}

std::string Lower(std::string Text)
{
    std::transform(Text.begin(), Text.end(), Text.begin(),
                   [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    return Text;
}

bool RegisterFilterTypes()
{
    RegisterEnum<EEditorScriptingFilterType>("EEditorScriptingFilterType", ScriptingPackage)
        .Value("Include", EEditorScriptingFilterType::Include)
        .Value("Exclude", EEditorScriptingFilterType::Exclude);
    RegisterEnum<EEditorScriptingStringMatchType>("EEditorScriptingStringMatchType", ScriptingPackage)
        .Value("Contains", EEditorScriptingStringMatchType::Contains)
        .Value("MatchesWildcard", EEditorScriptingStringMatchType::MatchesWildcard)
        .Value("ExactMatch", EEditorScriptingStringMatchType::ExactMatch);
    return true;
}
const bool FilterTypesRegistered = RegisterFilterTypes();
} // namespace

TARVIX_IMPLEMENT_CLASS(UEditorFilterLibrary, ScriptingPackage)
{
    (void)FilterTypesRegistered;
    using F = UEditorFilterLibrary;
    constexpr uint32_t Pure = FUNC_BlueprintCallable | FUNC_BlueprintPure;
    Builder.Super<UObject>()
        .Meta("ToolTip", "Narrows lists of level actors or objects.")
        .Function("ByActorLabel", &F::ByActorLabel,
                  {Param("TargetArray"), Param("InName"), Param("StringMatch", "Contains"),
                   Param("FilterType", "Include"), Param("bIgnoreCase", true)},
                  Pure, Meta("The actors whose outliner label matches (or, with Exclude, does not)."))
        .Function("ByActorTag", &F::ByActorTag,
                  {Param("TargetArray"), Param("Tag"), Param("FilterType", "Include")}, Pure,
                  Meta("The actors that carry the tag (or, with Exclude, do not)."))
        .Function("ByClass", &F::ByClass,
                  {Param("TargetArray"), Param("ObjectClass"), Param("FilterType", "Include")}, Pure,
                  Meta("The objects of the class or a child of it (or, with Exclude, of neither)."))
        .Function("ByIDName", &F::ByIDName,
                  {Param("TargetArray"), Param("InName"), Param("StringMatch", "Contains"),
                   Param("FilterType", "Include")},
                  Pure, Meta("The objects whose object name matches (or, with Exclude, does not)."))
        .Function("ByLevelName", &F::ByLevelName,
                  {Param("TargetArray"), Param("LevelName"), Param("FilterType", "Include")}, Pure,
                  Meta("The actors in the level of that name (or, with Exclude, in another)."))
        .Function("BySelection", &F::BySelection, {Param("TargetArray"), Param("FilterType", "Include")},
                  Pure, Meta("The actors selected in the level editor (or, with Exclude, the others)."));
}

bool UEditorFilterLibrary::MatchesText(const std::string& Text, const std::string& Pattern,
                                       EEditorScriptingStringMatchType StringMatch, bool bIgnoreCase)
{
    const std::string A = bIgnoreCase ? Lower(Text) : Text;
    const std::string B = bIgnoreCase ? Lower(Pattern) : Pattern;
    switch (StringMatch)
    {
    case EEditorScriptingStringMatchType::Contains:
        return A.find(B) != std::string::npos;
    case EEditorScriptingStringMatchType::MatchesWildcard:
        return fnmatch(B.c_str(), A.c_str(), FNM_NOESCAPE) == 0;
    case EEditorScriptingStringMatchType::ExactMatch:
        return A == B;
    }
    return false;
}

std::vector<AActor*> UEditorFilterLibrary::ByActorLabel(const std::vector<AActor*>& TargetArray,
                                                        const std::string& InName,
                                                        EEditorScriptingStringMatchType StringMatch,
                                                        EEditorScriptingFilterType FilterType,
                                                        bool bIgnoreCase)
{
    return Filter(TargetArray, FilterType,
                  [&](const AActor& Actor)
                  { return MatchesText(Actor.GetActorLabel(), InName, StringMatch, bIgnoreCase); });
}

std::vector<AActor*> UEditorFilterLibrary::ByActorTag(const std::vector<AActor*>& TargetArray, FName Tag,
                                                      EEditorScriptingFilterType FilterType)
{
    return Filter(TargetArray, FilterType, [&](const AActor& Actor) { return Actor.ActorHasTag(Tag); });
}

std::vector<UObject*> UEditorFilterLibrary::ByClass(const std::vector<UObject*>& TargetArray,
                                                    TSubclassOf<UObject> ObjectClass,
                                                    EEditorScriptingFilterType FilterType)
{
    return Filter(TargetArray, FilterType,
                  [&](const UObject& Object) { return ObjectClass.Get() && Object.IsA(ObjectClass.Get()); });
}

std::vector<UObject*> UEditorFilterLibrary::ByIDName(const std::vector<UObject*>& TargetArray,
                                                     const std::string& InName,
                                                     EEditorScriptingStringMatchType StringMatch,
                                                     EEditorScriptingFilterType FilterType)
{
    return Filter(TargetArray, FilterType,
                  [&](const UObject& Object)
                  { return MatchesText(Object.GetName(), InName, StringMatch, true); });
}

std::vector<AActor*> UEditorFilterLibrary::ByLevelName(const std::vector<AActor*>& TargetArray,
                                                       FName LevelName, EEditorScriptingFilterType FilterType)
{
    // A level is named by its world's package: "Example" for /Game/Maps/Example.
    return Filter(TargetArray, FilterType,
                  [&](const AActor& Actor)
                  {
                      const UWorld* World = Actor.GetWorld();
                      return World && World->GetPackage() &&
                             Lower(FContentPaths::ShortName(World->GetPackage()->GetName())) ==
                                 Lower(LevelName.ToString());
                  });
}

std::vector<AActor*> UEditorFilterLibrary::BySelection(const std::vector<AActor*>& TargetArray,
                                                       EEditorScriptingFilterType FilterType)
{
    const std::vector<AActor*> Selected = GEditor ? GEditor->GetSelectedActors() : std::vector<AActor*>();
    return Filter(TargetArray, FilterType,
                  [&](const AActor& Actor)
                  { return std::find(Selected.begin(), Selected.end(), &Actor) != Selected.end(); });
}

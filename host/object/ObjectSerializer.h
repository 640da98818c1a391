#pragma once

// Reading and writing an object's reflected state as JSON for level and asset files. Loading writes members
// directly: no Modify, no edit notifications, no transaction (the object's PostLoad runs afterwards, by the
// caller).

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

class UObject;

// While a level or asset file loads: Modify records nothing, marks nothing dirty and notifies no one.
class FLoadScope
{
  public:
    FLoadScope();
    ~FLoadScope();
    FLoadScope(const FLoadScope&) = delete;
    FLoadScope& operator=(const FLoadScope&) = delete;
    static bool IsLoading();
};

namespace FObjectSerializer
{
// The saved properties (not transient, not skipped) in the value form, object references as path names. With
// bOnlyChanged, only those that differ from the archetype: the object the loader starts from (a default
// subobject of the owner's class default object), else the class default object.
nlohmann::json SaveProperties(const UObject* Object, bool bOnlyChanged = true,
                              const UObject* Archetype = nullptr);

// Applies {"PropertyName": value, ...}. Everything is parsed before anything is written, so a failure changes
// nothing. The error names JsonPath + the property and what was expected, e.g.
// "/actors/2/properties/RelativeLocation: .X: expected a number".
bool LoadProperties(UObject* Object, const nlohmann::json& Properties, const std::string& JsonPath,
                    std::string& OutError);

// "/actors/2/properties/Poses" + "[1]: .Scale3D: expected a number" -> ".../Poses/1/Scale3D: expected a
// number".
std::string JoinErrorPath(std::string JsonPath, std::string_view ValueError);
} // namespace FObjectSerializer

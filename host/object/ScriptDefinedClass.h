#pragma once

// Classes a script defines at run time (Python's @unreal.uclass()): a class deriving from a registered class,
// whose objects are made by the nearest C++ class's factory and carry the class's script properties beside
// them. The properties are ordinary reflected records, so the edit pipeline, undo, level files and scripts
// reach them as they reach C++ members.

#include "object/Function.h"
#include "object/Property.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

class FPropertyType;
class UClass;

namespace FScriptDefinedClasses
{
// The package script-defined classes live in: their path names are "/Engine/PythonTypes.<Name>".
inline constexpr std::string_view PackageName = "/Engine/PythonTypes";

// Defines (or, when a script runs again, redefines) the class Name deriving from Super. Null with the reason
// when Name cannot name a class, is taken by a C++ class, or Super cannot make objects.
UClass* DefineClass(const std::string& Name, UClass* Super, std::string& OutError);

// Whether Class was defined by a script.
bool IsScriptDefined(const UClass* Class);

// Whether a class named as level files name it ("/Engine/PythonTypes.MyActor") is a script-defined one.
bool IsScriptClassPath(std::string_view ClassName);

// The text a level file's loader gives for a script-defined class that no script has defined yet.
std::string NotDefinedYetMessage(std::string_view ClassName);

// Adds a property to a script-defined class; every object of the class gets its own value, starting from
// Default (the value form; null keeps the type's default). Null with the reason when the default does not fit
// the type or the name is taken.
const FProperty* AddProperty(UClass* Class, const std::string& Name, const FPropertyType* Type,
                             const nlohmann::json& Default, FMetadataMap Metadata, std::string& OutError);

// Frees the values kept for objects that no longer exist (deleted by the garbage collector); the number of
// values freed. Runs by itself as values for new objects accumulate.
int32_t ReleaseValuesOfDeletedObjects();

// One parameter of a script-defined function: its name and type.
using FScriptParameter = std::pair<std::string, const FPropertyType*>;

// Adds a reflected, script-callable function to a script-defined class: its parameters in order and its
// return type (null for none). Native runs the script's code on the parameter block. Null with the reason
// when the name is taken by the class's own function or a parameter has no type.
const UFunction* AddFunction(UClass* Class, const std::string& Name,
                             const std::vector<FScriptParameter>& Parameters, const FPropertyType* ReturnType,
                             FMetadataMap Metadata, UFunction::FNativeThunk Native, std::string& OutError);
} // namespace FScriptDefinedClasses

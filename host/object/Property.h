#pragma once

// FProperty: one reflected member of a class or struct, or one parameter of a function. Its type is a
// descriptor built from the C++ type (object/PropertyType.h); the value lives in a container (an object, a
// struct value or a function's parameter block) and the property finds it there.

#include "object/ObjectFlags.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

class FPropertyType;
class UStruct;

using FMetadataMap = std::map<std::string, std::string>;

struct FProperty
{
    std::string Name; // e.g. "BoxSizeMeters"
    const FPropertyType* Type = nullptr;
    EPropertyFlags Flags = CPF_DefaultEdit;
    FMetadataMap Metadata;          // Category, ToolTip, ClampMin, ClampMax, UIMin, UIMax, EditCondition, ...
    const UStruct* Owner = nullptr; // the class or struct that declares it (null for parameters)

    // Finds the value inside its container: an object (passed as UObject*), a struct value or a parameter
    // block.
    std::function<void*(void* Container)> Access;
    size_t Offset = 0;                     // parameters only: the offset inside the parameter block
    std::optional<nlohmann::json> Default; // parameters only: the value a missing argument takes

    const std::string& GetName() const { return Name; }
    std::string GetMetadata(std::string_view Key) const;
    bool HasMetadata(std::string_view Key) const { return Metadata.count(std::string(Key)) != 0; }
    std::optional<double> GetNumericMetadata(std::string_view Key) const;
    bool HasAnyPropertyFlags(EPropertyFlags Mask) const { return (Flags & Mask) != 0; }
    bool IsEditable() const { return (Flags & CPF_Edit) != 0 && (Flags & CPF_EditConst) == 0; }
    bool IsScriptWritable() const { return (Flags & (CPF_BlueprintReadOnly | CPF_EditConst)) == 0; }
    // The name scripts use: "BoxSizeMeters" -> "box_size_meters", "bEnabled" -> "enabled".
    std::string GetScriptName() const;

    void* ContainerPtrToValuePtr(void* Container) const { return Access ? Access(Container) : nullptr; }
    const void* ContainerPtrToValuePtr(const void* Container) const
    {
        return Access ? Access(const_cast<void*>(Container)) : nullptr;
    }
};

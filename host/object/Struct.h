#pragma once

// UStruct: a reflected type with properties (classes and script structs); UScriptStruct: a registered value
// type (FVector, FTransform, the product's own structs) whose fields are reachable by name.

#include "object/Property.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

class FPropertyType;

class UStruct
{
  public:
    virtual ~UStruct() = default;

    const std::string& GetName() const { return Name; }               // "Vector", "TarvixBridge"
    const std::string& GetCppName() const { return CppName; }         // "FVector", "UTarvixBridge"
    const std::string& GetPackageName() const { return PackageName; } // "/Script/CoreUObject"
    std::string GetPathName() const { return PackageName + "." + Name; }
    std::type_index GetTypeIndex() const { return Type; }

    const FMetadataMap& GetMetadataMap() const { return Metadata; }
    std::string GetMetadata(std::string_view Key) const;
    void SetMetadata(std::string Key, std::string Value) { Metadata[std::move(Key)] = std::move(Value); }
    // ScriptName metadata, else the name.
    std::string GetScriptName() const;

    // This type's own properties in declaration order, and all of them (super's first).
    std::vector<const FProperty*> GetOwnProperties() const;
    std::vector<const FProperty*> GetProperties() const;
    // By reflected name, or by script name ("box_size_meters"); own first, then the super's.
    const FProperty* FindProperty(std::string_view PropertyName) const;
    const FProperty* FindPropertyByScriptName(std::string_view ScriptName) const;

    // Adds (or replaces by name) a property; the record keeps its address for the life of the process.
    const FProperty* AddProperty(FProperty Property);

    virtual const UStruct* GetSuperStruct() const { return nullptr; }

    // "UTarvixBridge" -> "TarvixBridge", "AActor" -> "Actor", "FVector" -> "Vector", "EBlendMode" ->
    // "BlendMode".
    static std::string StripPrefix(std::string_view CppName);

  protected:
    UStruct(std::string InCppName, std::string InPackageName, std::type_index InType);
    void ResetRecords(); // on re-registration: properties move to the graveyard, metadata clears

    std::string Name;
    std::string CppName;
    std::string PackageName;
    std::type_index Type;
    std::vector<std::unique_ptr<FProperty>> Properties;
    FMetadataMap Metadata;
};

// A registered value type. Fields are properties whose container is the struct value itself.
class UScriptStruct : public UStruct
{
  public:
    size_t GetStructureSize() const { return Size; }
    size_t GetMinAlignment() const { return Alignment; }
    // The descriptor of the struct's own C++ type (construct, copy, convert whole values).
    const FPropertyType* GetValueType() const { return ValueType; }
    void SetValueType(const FPropertyType* InType) { ValueType = InType; }
    // The positional arguments of the script constructor, as reflected field names in the order of the
    // struct's documented constructor (unreal.Rotator(roll, pitch, yaw) while the fields are Pitch, Yaw,
    // Roll); empty when the constructor takes every field in declaration order. Fields left out are
    // keyword-only.
    const std::vector<std::string>& GetScriptConstructorFields() const { return ScriptConstructorFields; }
    void SetScriptConstructorFields(std::vector<std::string> Fields)
    {
        ScriptConstructorFields = std::move(Fields);
    }

    // Finds the struct of C++ type T (registering the engine's own math structs on first use); null when
    // unknown.
    static UScriptStruct* FindByType(std::type_index InType);
    static UScriptStruct* Find(std::string_view Name); // "Vector", "FVector" or its script name
    static std::vector<UScriptStruct*> GetAllStructs();

    // Used by TStructBuilder (object/ClassBuilder.h).
    static UScriptStruct* RegisterStruct(std::string CppName, std::string PackageName, std::type_index Type,
                                         size_t Size, size_t Alignment);

  private:
    using UStruct::UStruct;
    size_t Size = 0;
    size_t Alignment = 1;
    const FPropertyType* ValueType = nullptr;
    std::vector<std::string> ScriptConstructorFields;
};

// The math and colour structs of the engine are registered by the object room itself.
void RegisterCoreStructs();

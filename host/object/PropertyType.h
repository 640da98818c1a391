#pragma once

// Type descriptors: what kind of value a property holds, built once per C++ type (object/TypeOf.h). They
// read, write, copy, compare and trace values in memory, and convert them to and from the value form (JSON,
// as level files, scripts and function calls carry them). Consumers look at Kind and the inner types, never
// at names.

#include <cstddef>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

class UObject;
class UClass;
class UScriptStruct;
class UEnum;

enum class EPropertyKind : uint8_t
{
    Bool,
    Int8,
    Int16,
    Int32,
    Int64,
    UInt8,
    UInt16,
    UInt32,
    UInt64,
    Float,
    Double,
    String,
    Name,
    Enum,
    Struct,
    Object,
    WeakObject,
    SoftObject,
    Class,
    Array,
    Map,
    Json,
};

// How a value form conversion treats object references.
enum class EValueFormOptions : uint32_t
{
    None = 0,
    // Object references as their path name only (level files); otherwise {"$object", "$class", "$id"}.
    ObjectsAsPaths = 1,
};

// Visits the object references inside a value; the visitor may clear or replace them.
using FReferenceVisitor = std::function<void(UObject*& Reference)>;

class FPropertyType
{
  public:
    virtual ~FPropertyType() = default;

    EPropertyKind Kind = EPropertyKind::Json;
    size_t Size = 0;
    size_t Alignment = 1;
    const FPropertyType* Inner = nullptr; // element of an array, value of a map
    const FPropertyType* Key = nullptr;   // key of a map

    // The class an object, weak, soft or class reference names; the struct or enum of a struct or enum value.
    virtual UClass* GetClass() const { return nullptr; }
    virtual UScriptStruct* GetStruct() const { return nullptr; }
    virtual UEnum* GetEnum() const { return nullptr; }

    bool IsNumeric() const { return Kind >= EPropertyKind::Int8 && Kind <= EPropertyKind::Double; }
    bool IsInteger() const { return Kind >= EPropertyKind::Int8 && Kind <= EPropertyKind::UInt64; }
    bool IsObjectReference() const
    {
        return Kind == EPropertyKind::Object || Kind == EPropertyKind::WeakObject ||
               Kind == EPropertyKind::SoftObject;
    }
    // For people: "int32", "FString", "FName", "TArray<FVector>", "TMap<int32,FVector>", "UStaticMesh*",
    // "TWeakObjectPtr<AActor>", "TSoftObjectPtr<UStaticMesh>", "TSubclassOf<UActorComponent>", "EBlendMode".
    std::string GetDisplayName() const;

    virtual void Construct(void* Value) const = 0;
    virtual void Destroy(void* Value) const = 0;
    virtual void Copy(void* Destination, const void* Source) const = 0;
    // Moves Source's value into Destination (both constructed); Source is left valid but unspecified.
    virtual void Move(void* Destination, void* Source) const { Copy(Destination, Source); }
    virtual bool Identical(const void* A, const void* B) const = 0;

    virtual nlohmann::json ToValue(const void* Value,
                                   EValueFormOptions Options = EValueFormOptions::None) const = 0;
    // False with a message naming what was expected; Value is left unchanged then.
    virtual bool FromValue(const nlohmann::json& Form, void* Value, std::string& Error) const = 0;

    // Map keys as text: "3", "Name", "BLEND_Opaque".
    virtual bool ToText(const void* Value, std::string& OutText) const;
    virtual bool FromText(const std::string& Text, void* Value, std::string& Error) const;

    // Strong object references inside the value (objects, arrays, maps and struct fields); weak and soft
    // references are not visited.
    virtual void VisitReferences(void* Value, const FReferenceVisitor& Visitor) const
    {
        (void)Value;
        (void)Visitor;
    }
    virtual bool HasStrongReferences() const { return false; }

    // Arrays whose elements lie one after another in memory (every TArray but TArray<bool>): the first
    // element (null when empty) and the count, and a resize that default-constructs added elements.
    virtual bool IsContiguousArray() const { return false; }
    virtual const void* GetContiguousElements(const void* Value, size_t& OutCount) const
    {
        (void)Value;
        OutCount = 0;
        return nullptr;
    }
    virtual void* ResizeContiguous(void* Value, size_t Count) const
    {
        (void)Value;
        (void)Count;
        return nullptr;
    }

  protected:
    virtual std::string GetLeafDisplayName() const { return "JsonValue"; }
};

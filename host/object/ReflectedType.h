#pragma once

// Conversions between reflected C++ types and JSON, used by reflected functions and properties.
// Specialise TReflectedType<T> for further value types (Name, ToJson, FromJson).

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

class UObject;
class UClass;

template <class T, class Enable = void> struct TReflectedType;

namespace ReflectedDetail
{
    // Object references travel as {"$object": "<path name>", "$class": "<class name>", "$id": <handle>}.
    nlohmann::json ObjectToJson(const UObject* Object);
    // Accepts null, such an object, or a path name; false with a message otherwise.
    bool ObjectFromJson(const nlohmann::json& Value, UObject*& OutObject, std::string& Error);
    // Classes travel as {"$class": "<class name>"} or as the bare name.
    nlohmann::json ClassToJson(const UClass* Class);
    bool ClassFromJson(const nlohmann::json& Value, UClass*& OutClass, std::string& Error);
    std::string ClassNameOfType(const std::type_info& Type);

    template <class TInt> bool IntegerFromJson(const nlohmann::json& Value, TInt& Out, std::string& Error)
    {
        if (Value.is_number_integer() || Value.is_number_unsigned())
        {
            if (Value.is_number_unsigned())
            {
                const uint64_t Raw = Value.get<uint64_t>();
                if (Raw > static_cast<uint64_t>(std::numeric_limits<TInt>::max()))
                {
                    Error = "integer out of range";
                    return false;
                }
                Out = static_cast<TInt>(Raw);
                return true;
            }
            const int64_t Raw = Value.get<int64_t>();
            if (Raw < static_cast<int64_t>(std::numeric_limits<TInt>::min()) ||
                (Raw > 0 && static_cast<uint64_t>(Raw) > static_cast<uint64_t>(std::numeric_limits<TInt>::max())))
            {
                Error = "integer out of range";
                return false;
            }
            Out = static_cast<TInt>(Raw);
            return true;
        }
        if (Value.is_number_float())
        {
            const double Raw = Value.get<double>();
            if (std::trunc(Raw) == Raw && Raw >= static_cast<double>(std::numeric_limits<TInt>::min()) &&
                Raw <= static_cast<double>(std::numeric_limits<TInt>::max()))
            {
                Out = static_cast<TInt>(Raw);
                return true;
            }
        }
        Error = "expected an integer";
        return false;
    }
}

template <> struct TReflectedType<bool>
{
    static std::string Name() { return "bool"; }
    static nlohmann::json ToJson(bool Value) { return Value; }
    static bool FromJson(const nlohmann::json& Value, bool& Out, std::string& Error)
    {
        if (!Value.is_boolean())
        {
            Error = "expected a bool";
            return false;
        }
        Out = Value.get<bool>();
        return true;
    }
};

template <class T>
struct TReflectedType<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>
{
    static std::string Name()
    {
        const std::string Bits = std::to_string(sizeof(T) * 8);
        return (std::is_signed_v<T> ? "int" : "uint") + Bits;
    }
    static nlohmann::json ToJson(T Value) { return Value; }
    static bool FromJson(const nlohmann::json& Value, T& Out, std::string& Error)
    {
        return ReflectedDetail::IntegerFromJson(Value, Out, Error);
    }
};

template <class T> struct TReflectedType<T, std::enable_if_t<std::is_enum_v<T>>>
{
    using FUnderlying = std::underlying_type_t<T>;
    static std::string Name() { return "enum"; }
    static nlohmann::json ToJson(T Value) { return static_cast<FUnderlying>(Value); }
    static bool FromJson(const nlohmann::json& Value, T& Out, std::string& Error)
    {
        FUnderlying Raw{};
        if (!ReflectedDetail::IntegerFromJson(Value, Raw, Error))
        {
            return false;
        }
        Out = static_cast<T>(Raw);
        return true;
    }
};

template <class T> struct TReflectedType<T, std::enable_if_t<std::is_floating_point_v<T>>>
{
    static std::string Name() { return sizeof(T) == 4 ? "float" : "double"; }
    static nlohmann::json ToJson(T Value) { return static_cast<double>(Value); }
    static bool FromJson(const nlohmann::json& Value, T& Out, std::string& Error)
    {
        if (!Value.is_number())
        {
            Error = "expected a number";
            return false;
        }
        Out = static_cast<T>(Value.get<double>());
        return true;
    }
};

template <> struct TReflectedType<std::string>
{
    static std::string Name() { return "FString"; }
    static nlohmann::json ToJson(const std::string& Value) { return Value; }
    static bool FromJson(const nlohmann::json& Value, std::string& Out, std::string& Error)
    {
        if (!Value.is_string())
        {
            Error = "expected a string";
            return false;
        }
        Out = Value.get<std::string>();
        return true;
    }
};

// Any JSON value passes through unchanged.
template <> struct TReflectedType<nlohmann::json>
{
    static std::string Name() { return "JsonValue"; }
    static nlohmann::json ToJson(const nlohmann::json& Value) { return Value; }
    static bool FromJson(const nlohmann::json& Value, nlohmann::json& Out, std::string&)
    {
        Out = Value;
        return true;
    }
};

template <class T>
struct TReflectedType<T*, std::enable_if_t<std::is_base_of_v<UObject, T>>>
{
    static std::string Name() { return ReflectedDetail::ClassNameOfType(typeid(T)); }
    static nlohmann::json ToJson(const T* Value) { return ReflectedDetail::ObjectToJson(Value); }
    static bool FromJson(const nlohmann::json& Value, T*& Out, std::string& Error)
    {
        UObject* Object = nullptr;
        if (!ReflectedDetail::ObjectFromJson(Value, Object, Error))
        {
            return false;
        }
        if (Object && !dynamic_cast<T*>(Object))
        {
            Error = "expected an object of class " + Name();
            return false;
        }
        Out = dynamic_cast<T*>(Object);
        return true;
    }
};

template <> struct TReflectedType<UClass*>
{
    static std::string Name() { return "UClass"; }
    static nlohmann::json ToJson(const UClass* Value) { return ReflectedDetail::ClassToJson(Value); }
    static bool FromJson(const nlohmann::json& Value, UClass*& Out, std::string& Error)
    {
        return ReflectedDetail::ClassFromJson(Value, Out, Error);
    }
};

template <class T> struct TReflectedType<std::vector<T>>
{
    static std::string Name() { return "TArray<" + TReflectedType<T>::Name() + ">"; }
    static nlohmann::json ToJson(const std::vector<T>& Value)
    {
        nlohmann::json Array = nlohmann::json::array();
        for (const T& Element : Value)
        {
            Array.push_back(TReflectedType<T>::ToJson(Element));
        }
        return Array;
    }
    static bool FromJson(const nlohmann::json& Value, std::vector<T>& Out, std::string& Error)
    {
        if (!Value.is_array())
        {
            Error = "expected an array";
            return false;
        }
        Out.clear();
        for (size_t Index = 0; Index < Value.size(); ++Index)
        {
            T Element{};
            if (!TReflectedType<T>::FromJson(Value[Index], Element, Error))
            {
                Error = "element " + std::to_string(Index) + ": " + Error;
                return false;
            }
            Out.push_back(std::move(Element));
        }
        return true;
    }
};

template <class T> struct TReflectedType<std::map<std::string, T>>
{
    static std::string Name() { return "TMap<FString," + TReflectedType<T>::Name() + ">"; }
    static nlohmann::json ToJson(const std::map<std::string, T>& Value)
    {
        nlohmann::json Object = nlohmann::json::object();
        for (const auto& [Key, Element] : Value)
        {
            Object[Key] = TReflectedType<T>::ToJson(Element);
        }
        return Object;
    }
    static bool FromJson(const nlohmann::json& Value, std::map<std::string, T>& Out, std::string& Error)
    {
        if (!Value.is_object())
        {
            Error = "expected an object";
            return false;
        }
        Out.clear();
        for (auto It = Value.begin(); It != Value.end(); ++It)
        {
            T Element{};
            if (!TReflectedType<T>::FromJson(It.value(), Element, Error))
            {
                Error = "key \"" + It.key() + "\": " + Error;
                return false;
            }
            Out.emplace(It.key(), std::move(Element));
        }
        return true;
    }
};

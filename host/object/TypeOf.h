#pragma once

// TypeOf<T>(): the type descriptor of a C++ type, made once. Supported: bool, the integer and floating types,
// std::string (FString), FName, enums (registered ones convert by entry name), registered structs, UObject
// pointers, TWeakObjectPtr, TSoftObjectPtr / FSoftObjectPath, UClass* / TSubclassOf, std::vector (TArray),
// std::map with any key that converts to text (TMap), and nlohmann::json (passed through).

#include "core/Name.h"
#include "object/Object.h"
#include "object/PropertyType.h"
#include "object/SoftObjectPath.h"
#include "object/SubclassOf.h"
#include "object/WeakObjectPtr.h"

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <new>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

class UObject;
class UClass;

template <class T, class Enable = void> struct TTypeOf;
template <class T> const FPropertyType* TypeOf()
{
    return TTypeOf<std::remove_cv_t<T>>::Get();
}

namespace TypeDetail
{
// Shared conversions, implemented once in PropertyType.cpp.
nlohmann::json ObjectToValue(const UObject* Object, EValueFormOptions Options);
// null, {"$id"}, {"$object"} or a path name (found, else loaded); checks the class.
bool ObjectFromValue(const nlohmann::json& Form, const UClass* Required, UObject*& Out, std::string& Error);
nlohmann::json ClassToValue(const UClass* Class, EValueFormOptions Options);
bool ClassFromValue(const nlohmann::json& Form, const UClass* Required, UClass*& Out, std::string& Error);
UScriptStruct* StructOfType(std::type_index Type);
UEnum* EnumOfType(std::type_index Type);
nlohmann::json StructToValue(const UScriptStruct* Struct, const void* Value, EValueFormOptions Options);
bool StructFromValue(const UScriptStruct* Struct, const nlohmann::json& Form, void* Value,
                     std::string& Error);
bool StructIdentical(const UScriptStruct* Struct, const void* A, const void* B);
void StructVisitReferences(const UScriptStruct* Struct, void* Value, const FReferenceVisitor& Visitor);
bool StructHasStrongReferences(const UScriptStruct* Struct);
nlohmann::json EnumToValue(const UEnum* Enum, int64_t Value);
bool EnumFromValue(const UEnum* Enum, const nlohmann::json& Form, int64_t& Out, std::string& Error);
bool IntegerFromValue(const nlohmann::json& Form, int64_t Min, uint64_t Max, bool bSigned, int64_t& OutSigned,
                      uint64_t& OutUnsigned, std::string& Error);
std::string TypeNameOf(std::type_index Type, char Prefix);
// null, a path name, or an object reference ({"$object"} or {"$id"}, which must be a Required).
bool SoftPathFromValue(const nlohmann::json& Form, const UClass* Required, FSoftObjectPath& Out,
                       std::string& Error);
// The double with the fewest digits that still reads back as exactly this float.
double ShortestFloat(float Value);
// Why a number cannot be stored: NaN, infinity, or beyond Largest (a double too large for a float).
std::string NotFiniteMessage(double Number, double Largest);

// The class of C++ type T (object/Object.h: registered, or registering itself on first use).
template <class T> UClass* ClassOf()
{
    return ObjectDetail::ClassOf<T>();
}

// Class templates with descriptors of their own; every other class type is a struct.
template <class T> struct TIsWrapper : std::false_type
{
};
template <class T> struct TIsWrapper<std::vector<T>> : std::true_type
{
};
template <class K, class V> struct TIsWrapper<std::map<K, V>> : std::true_type
{
};
template <class T> struct TIsWrapper<TWeakObjectPtr<T>> : std::true_type
{
};
template <class T> struct TIsWrapper<TSoftObjectPtr<T>> : std::true_type
{
};
template <class T> struct TIsWrapper<TSubclassOf<T>> : std::true_type
{
};

template <class T> class TTypeBase : public FPropertyType
{
  public:
    TTypeBase(EPropertyKind InKind)
    {
        Kind = InKind;
        Size = sizeof(T);
        Alignment = alignof(T);
    }
    void Construct(void* Value) const override { new (Value) T(); }
    void Destroy(void* Value) const override { static_cast<T*>(Value)->~T(); }
    void Copy(void* Destination, const void* Source) const override
    {
        *static_cast<T*>(Destination) = *static_cast<const T*>(Source);
    }
    void Move(void* Destination, void* Source) const override
    {
        *static_cast<T*>(Destination) = std::move(*static_cast<T*>(Source));
    }
    bool Identical(const void* A, const void* B) const override
    {
        if constexpr (std::equality_comparable<T> && !TIsWrapper<T>::value)
        {
            return *static_cast<const T*>(A) == *static_cast<const T*>(B);
        }
        else
        {
            return this->ToValue(A, EValueFormOptions::None) == this->ToValue(B, EValueFormOptions::None);
        }
    }
};

template <class T> constexpr EPropertyKind NumericKind()
{
    if constexpr (std::is_floating_point_v<T>)
    {
        return sizeof(T) == 4 ? EPropertyKind::Float : EPropertyKind::Double;
    }
    else if constexpr (std::is_signed_v<T>)
    {
        return sizeof(T) == 1   ? EPropertyKind::Int8
               : sizeof(T) == 2 ? EPropertyKind::Int16
               : sizeof(T) == 4 ? EPropertyKind::Int32
                                : EPropertyKind::Int64;
    }
    else
    {
        return sizeof(T) == 1   ? EPropertyKind::UInt8
               : sizeof(T) == 2 ? EPropertyKind::UInt16
               : sizeof(T) == 4 ? EPropertyKind::UInt32
                                : EPropertyKind::UInt64;
    }
}
} // namespace TypeDetail

template <> struct TTypeOf<bool>
{
    class FType : public TypeDetail::TTypeBase<bool>
    {
      public:
        FType() : TTypeBase(EPropertyKind::Bool) {}
        nlohmann::json ToValue(const void* Value, EValueFormOptions) const override
        {
            return *static_cast<const bool*>(Value);
        }
        bool FromValue(const nlohmann::json& Form, void* Value, std::string& Error) const override
        {
            if (!Form.is_boolean())
            {
                Error = "expected true or false";
                return false;
            }
            *static_cast<bool*>(Value) = Form.get<bool>();
            return true;
        }
        bool ToText(const void* Value, std::string& OutText) const override
        {
            OutText = *static_cast<const bool*>(Value) ? "true" : "false";
            return true;
        }
        bool FromText(const std::string& Text, void* Value, std::string& Error) const override
        {
            if (Text != "true" && Text != "false")
            {
                Error = "expected true or false";
                return false;
            }
            *static_cast<bool*>(Value) = Text == "true";
            return true;
        }
    };
    static const FPropertyType* Get()
    {
        static const FType Type;
        return &Type;
    }
};

template <class T> struct TTypeOf<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>>
{
    class FType : public TypeDetail::TTypeBase<T>
    {
      public:
        FType() : TypeDetail::TTypeBase<T>(TypeDetail::NumericKind<T>()) {}
        nlohmann::json ToValue(const void* Value, EValueFormOptions) const override
        {
            const T Number = *static_cast<const T*>(Value);
            if constexpr (std::is_same_v<T, float>)
            {
                return TypeDetail::ShortestFloat(Number); // 0.6f reads as 0.6, not 0.6000000238418579
            }
            else if constexpr (std::is_floating_point_v<T>)
            {
                return static_cast<double>(Number);
            }
            else
            {
                return Number;
            }
        }
        bool FromValue(const nlohmann::json& Form, void* Value, std::string& Error) const override
        {
            if constexpr (std::is_floating_point_v<T>)
            {
                if (!Form.is_number())
                {
                    Error = "expected a number";
                    return false;
                }
                // A stored number must survive a save: files cannot hold NaN or infinity, and a double beyond
                // the range of T would become infinity.
                const double Number = Form.get<double>();
                // Below Largest plus half a unit in the last place a double still rounds to T's largest
                // value.
                constexpr double Largest = static_cast<double>(std::numeric_limits<T>::max());
                const double Limit = sizeof(T) < sizeof(double)
                                         ? Largest + std::ldexp(1.0, std::numeric_limits<T>::max_exponent -
                                                                         std::numeric_limits<T>::digits - 1)
                                         : INFINITY;
                if (!std::isfinite(Number) || std::fabs(Number) >= Limit)
                {
                    Error = TypeDetail::NotFiniteMessage(Number, std::numeric_limits<T>::max());
                    return false;
                }
                *static_cast<T*>(Value) = static_cast<T>(Number);
                return true;
            }
            else
            {
                int64_t Signed = 0;
                uint64_t Unsigned = 0;
                if (!TypeDetail::IntegerFromValue(Form, static_cast<int64_t>(std::numeric_limits<T>::min()),
                                                  static_cast<uint64_t>(std::numeric_limits<T>::max()),
                                                  std::is_signed_v<T>, Signed, Unsigned, Error))
                {
                    return false;
                }
                *static_cast<T*>(Value) =
                    std::is_signed_v<T> ? static_cast<T>(Signed) : static_cast<T>(Unsigned);
                return true;
            }
        }
        bool ToText(const void* Value, std::string& OutText) const override
        {
            OutText = this->ToValue(Value, EValueFormOptions::None).dump();
            return true;
        }
        bool FromText(const std::string& Text, void* Value, std::string& Error) const override
        {
            const nlohmann::json Parsed = nlohmann::json::parse(Text, nullptr, false);
            if (Parsed.is_discarded() || !Parsed.is_number())
            {
                Error = "expected a number as the key, got \"" + Text + "\"";
                return false;
            }
            return FromValue(Parsed, Value, Error);
        }
    };
    static const FPropertyType* Get()
    {
        static const FType Type;
        return &Type;
    }
};

template <> struct TTypeOf<std::string>
{
    class FType : public TypeDetail::TTypeBase<std::string>
    {
      public:
        FType() : TTypeBase(EPropertyKind::String) {}
        nlohmann::json ToValue(const void* Value, EValueFormOptions) const override
        {
            return *static_cast<const std::string*>(Value);
        }
        bool FromValue(const nlohmann::json& Form, void* Value, std::string& Error) const override
        {
            if (!Form.is_string())
            {
                Error = "expected a string";
                return false;
            }
            *static_cast<std::string*>(Value) = Form.get<std::string>();
            return true;
        }
        bool ToText(const void* Value, std::string& OutText) const override
        {
            OutText = *static_cast<const std::string*>(Value);
            return true;
        }
        bool FromText(const std::string& Text, void* Value, std::string&) const override
        {
            *static_cast<std::string*>(Value) = Text;
            return true;
        }
    };
    static const FPropertyType* Get()
    {
        static const FType Type;
        return &Type;
    }
};

template <> struct TTypeOf<FName>
{
    class FType : public TypeDetail::TTypeBase<FName>
    {
      public:
        FType() : TTypeBase(EPropertyKind::Name) {}
        nlohmann::json ToValue(const void* Value, EValueFormOptions) const override
        {
            return static_cast<const FName*>(Value)->ToString();
        }
        bool FromValue(const nlohmann::json& Form, void* Value, std::string& Error) const override
        {
            if (!Form.is_string() && !Form.is_null())
            {
                Error = "expected a name (a string)";
                return false;
            }
            *static_cast<FName*>(Value) = Form.is_null() ? FName() : FName(Form.get<std::string>());
            return true;
        }
        bool ToText(const void* Value, std::string& OutText) const override
        {
            OutText = static_cast<const FName*>(Value)->ToString();
            return true;
        }
        bool FromText(const std::string& Text, void* Value, std::string&) const override
        {
            *static_cast<FName*>(Value) = FName(Text);
            return true;
        }
    };
    static const FPropertyType* Get()
    {
        static const FType Type;
        return &Type;
    }
};

template <> struct TTypeOf<nlohmann::json>
{
    class FType : public TypeDetail::TTypeBase<nlohmann::json>
    {
      public:
        FType() : TTypeBase(EPropertyKind::Json) {}
        nlohmann::json ToValue(const void* Value, EValueFormOptions) const override
        {
            return *static_cast<const nlohmann::json*>(Value);
        }
        bool FromValue(const nlohmann::json& Form, void* Value, std::string&) const override
        {
            *static_cast<nlohmann::json*>(Value) = Form;
            return true;
        }
    };
    static const FPropertyType* Get()
    {
        static const FType Type;
        return &Type;
    }
};

template <class T> struct TTypeOf<T, std::enable_if_t<std::is_enum_v<T>>>
{
    class FType : public TypeDetail::TTypeBase<T>
    {
      public:
        FType() : TypeDetail::TTypeBase<T>(EPropertyKind::Enum) {}
        UEnum* GetEnum() const override { return TypeDetail::EnumOfType(typeid(T)); }
        nlohmann::json ToValue(const void* Value, EValueFormOptions) const override
        {
            return TypeDetail::EnumToValue(GetEnum(), static_cast<int64_t>(*static_cast<const T*>(Value)));
        }
        bool FromValue(const nlohmann::json& Form, void* Value, std::string& Error) const override
        {
            int64_t Raw = 0;
            if (!TypeDetail::EnumFromValue(GetEnum(), Form, Raw, Error))
            {
                return false;
            }
            *static_cast<T*>(Value) = static_cast<T>(Raw);
            return true;
        }
        bool ToText(const void* Value, std::string& OutText) const override
        {
            const nlohmann::json Form = ToValue(Value, EValueFormOptions::None);
            OutText = Form.is_string() ? Form.get<std::string>() : Form.dump();
            return true;
        }
        bool FromText(const std::string& Text, void* Value, std::string& Error) const override
        {
            return FromValue(nlohmann::json(Text), Value, Error);
        }

      protected:
        std::string GetLeafDisplayName() const override { return TypeDetail::TypeNameOf(typeid(T), 'E'); }
    };
    static const FPropertyType* Get()
    {
        static const FType Type;
        return &Type;
    }
};

// Object pointers (strong references).
template <class T> struct TTypeOf<T*, std::enable_if_t<std::is_base_of_v<UObject, T>>>
{
    class FType : public TypeDetail::TTypeBase<T*>
    {
      public:
        FType() : TypeDetail::TTypeBase<T*>(EPropertyKind::Object) {}
        UClass* GetClass() const override { return TypeDetail::ClassOf<T>(); }
        nlohmann::json ToValue(const void* Value, EValueFormOptions Options) const override
        {
            return TypeDetail::ObjectToValue(*static_cast<T* const*>(Value), Options);
        }
        bool FromValue(const nlohmann::json& Form, void* Value, std::string& Error) const override
        {
            UObject* Object = nullptr;
            if (!TypeDetail::ObjectFromValue(Form, GetClass(), Object, Error))
            {
                return false;
            }
            T* Typed = dynamic_cast<T*>(Object);
            if (Object && !Typed)
            {
                Error = "the object is not a " + this->GetDisplayName();
                return false;
            }
            *static_cast<T**>(Value) = Typed;
            return true;
        }
        void VisitReferences(void* Value, const FReferenceVisitor& Visitor) const override
        {
            T*& Slot = *static_cast<T**>(Value);
            UObject* Reference = Slot;
            Visitor(Reference);
            Slot = dynamic_cast<T*>(Reference);
        }
        bool HasStrongReferences() const override { return true; }

      protected:
        std::string GetLeafDisplayName() const override
        {
            return TypeDetail::TypeNameOf(typeid(T), 'U') + "*";
        }
    };
    static const FPropertyType* Get()
    {
        static const FType Type;
        return &Type;
    }
};

template <class T> struct TTypeOf<TWeakObjectPtr<T>>
{
    class FType : public TypeDetail::TTypeBase<TWeakObjectPtr<T>>
    {
      public:
        FType() : TypeDetail::TTypeBase<TWeakObjectPtr<T>>(EPropertyKind::WeakObject) {}
        UClass* GetClass() const override { return TypeDetail::ClassOf<T>(); }
        nlohmann::json ToValue(const void* Value, EValueFormOptions Options) const override
        {
            return TypeDetail::ObjectToValue(static_cast<const TWeakObjectPtr<T>*>(Value)->Get(), Options);
        }
        bool FromValue(const nlohmann::json& Form, void* Value, std::string& Error) const override
        {
            UObject* Object = nullptr;
            if (!TypeDetail::ObjectFromValue(Form, GetClass(), Object, Error))
            {
                return false;
            }
            *static_cast<TWeakObjectPtr<T>*>(Value) = dynamic_cast<T*>(Object);
            return true;
        }

      protected:
        std::string GetLeafDisplayName() const override
        {
            return "TWeakObjectPtr<" + TypeDetail::TypeNameOf(typeid(T), 'U') + ">";
        }
    };
    static const FPropertyType* Get()
    {
        static const FType Type;
        return &Type;
    }
};

template <class T> struct TTypeOf<TSoftObjectPtr<T>>
{
    class FType : public TypeDetail::TTypeBase<TSoftObjectPtr<T>>
    {
      public:
        FType() : TypeDetail::TTypeBase<TSoftObjectPtr<T>>(EPropertyKind::SoftObject) {}
        UClass* GetClass() const override { return TypeDetail::ClassOf<T>(); }
        nlohmann::json ToValue(const void* Value, EValueFormOptions) const override
        {
            const FSoftObjectPath& Path = static_cast<const TSoftObjectPtr<T>*>(Value)->SoftPath;
            return Path.IsNull() ? nlohmann::json() : nlohmann::json(Path.ToString());
        }
        bool FromValue(const nlohmann::json& Form, void* Value, std::string& Error) const override
        {
            FSoftObjectPath Path;
            if (!TypeDetail::SoftPathFromValue(Form, GetClass(), Path, Error))
            {
                return false;
            }
            *static_cast<TSoftObjectPtr<T>*>(Value) = TSoftObjectPtr<T>(std::move(Path));
            return true;
        }

      protected:
        std::string GetLeafDisplayName() const override
        {
            return "TSoftObjectPtr<" + TypeDetail::TypeNameOf(typeid(T), 'U') + ">";
        }
    };
    static const FPropertyType* Get()
    {
        static const FType Type;
        return &Type;
    }
};

template <> struct TTypeOf<FSoftObjectPath>
{
    static const FPropertyType* Get();
};

template <> struct TTypeOf<UClass*>
{
    static const FPropertyType* Get();
};

template <class T> struct TTypeOf<TSubclassOf<T>>
{
    class FType : public TypeDetail::TTypeBase<TSubclassOf<T>>
    {
      public:
        FType() : TypeDetail::TTypeBase<TSubclassOf<T>>(EPropertyKind::Class) {}
        UClass* GetClass() const override { return TypeDetail::ClassOf<T>(); }
        nlohmann::json ToValue(const void* Value, EValueFormOptions Options) const override
        {
            return TypeDetail::ClassToValue(static_cast<const TSubclassOf<T>*>(Value)->Get(), Options);
        }
        bool FromValue(const nlohmann::json& Form, void* Value, std::string& Error) const override
        {
            UClass* Class = nullptr;
            if (!TypeDetail::ClassFromValue(Form, GetClass(), Class, Error))
            {
                return false;
            }
            *static_cast<TSubclassOf<T>*>(Value) = TSubclassOf<T>(Class);
            return true;
        }

      protected:
        std::string GetLeafDisplayName() const override
        {
            return "TSubclassOf<" + TypeDetail::TypeNameOf(typeid(T), 'U') + ">";
        }
    };
    static const FPropertyType* Get()
    {
        static const FType Type;
        return &Type;
    }
};

template <class T> struct TTypeOf<std::vector<T>>
{
    class FType : public TypeDetail::TTypeBase<std::vector<T>>
    {
      public:
        FType() : TypeDetail::TTypeBase<std::vector<T>>(EPropertyKind::Array) { this->Inner = TypeOf<T>(); }
        nlohmann::json ToValue(const void* Value, EValueFormOptions Options) const override
        {
            nlohmann::json Array = nlohmann::json::array();
            for (const T& Element : *static_cast<const std::vector<T>*>(Value))
            {
                Array.push_back(this->Inner->ToValue(&Element, Options));
            }
            return Array;
        }
        bool FromValue(const nlohmann::json& Form, void* Value, std::string& Error) const override
        {
            if (!Form.is_array())
            {
                Error = "expected an array";
                return false;
            }
            std::vector<T> Parsed(Form.size());
            for (size_t Index = 0; Index < Form.size(); ++Index)
            {
                if constexpr (std::is_same_v<T, bool>)
                {
                    bool Element = false;
                    if (!this->Inner->FromValue(Form[Index], &Element, Error))
                    {
                        Error = "[" + std::to_string(Index) + "]: " + Error;
                        return false;
                    }
                    Parsed[Index] = Element;
                }
                else if (!this->Inner->FromValue(Form[Index], &Parsed[Index], Error))
                {
                    Error = "[" + std::to_string(Index) + "]: " + Error;
                    return false;
                }
            }
            *static_cast<std::vector<T>*>(Value) = std::move(Parsed);
            return true;
        }
        bool Identical(const void* A, const void* B) const override
        {
            const std::vector<T>& Left = *static_cast<const std::vector<T>*>(A);
            const std::vector<T>& Right = *static_cast<const std::vector<T>*>(B);
            if (Left.size() != Right.size())
            {
                return false;
            }
            if constexpr (std::is_same_v<T, bool>)
            {
                return Left == Right;
            }
            else
            {
                for (size_t Index = 0; Index < Left.size(); ++Index)
                {
                    if (!this->Inner->Identical(&Left[Index], &Right[Index]))
                    {
                        return false;
                    }
                }
                return true;
            }
        }
        void VisitReferences(void* Value, const FReferenceVisitor& Visitor) const override
        {
            if constexpr (!std::is_same_v<T, bool>)
            {
                if (this->Inner->HasStrongReferences())
                {
                    for (T& Element : *static_cast<std::vector<T>*>(Value))
                    {
                        this->Inner->VisitReferences(&Element, Visitor);
                    }
                }
            }
        }
        bool HasStrongReferences() const override { return this->Inner->HasStrongReferences(); }
        bool IsContiguousArray() const override { return !std::is_same_v<T, bool>; }
        const void* GetContiguousElements(const void* Value, size_t& OutCount) const override
        {
            if constexpr (std::is_same_v<T, bool>)
            {
                return FPropertyType::GetContiguousElements(Value, OutCount);
            }
            else
            {
                const std::vector<T>& Array = *static_cast<const std::vector<T>*>(Value);
                OutCount = Array.size();
                return Array.data();
            }
        }
        void* ResizeContiguous(void* Value, size_t Count) const override
        {
            if constexpr (std::is_same_v<T, bool>)
            {
                return FPropertyType::ResizeContiguous(Value, Count);
            }
            else
            {
                std::vector<T>& Array = *static_cast<std::vector<T>*>(Value);
                Array.resize(Count);
                return Array.data();
            }
        }
    };
    static const FPropertyType* Get()
    {
        static const FType Type;
        return &Type;
    }
};

template <class K, class V> struct TTypeOf<std::map<K, V>>
{
    class FType : public TypeDetail::TTypeBase<std::map<K, V>>
    {
      public:
        FType() : TypeDetail::TTypeBase<std::map<K, V>>(EPropertyKind::Map)
        {
            this->Key = TypeOf<K>();
            this->Inner = TypeOf<V>();
        }
        nlohmann::json ToValue(const void* Value, EValueFormOptions Options) const override
        {
            nlohmann::json Object = nlohmann::json::object();
            for (const auto& [MapKey, Element] : *static_cast<const std::map<K, V>*>(Value))
            {
                std::string Text;
                this->Key->ToText(&MapKey, Text);
                Object[Text] = this->Inner->ToValue(&Element, Options);
            }
            return Object;
        }
        bool FromValue(const nlohmann::json& Form, void* Value, std::string& Error) const override
        {
            if (!Form.is_object())
            {
                Error = "expected an object (a map)";
                return false;
            }
            std::map<K, V> Parsed;
            for (auto It = Form.begin(); It != Form.end(); ++It)
            {
                K MapKey{};
                V Element{};
                if (!this->Key->FromText(It.key(), &MapKey, Error) ||
                    !this->Inner->FromValue(It.value(), &Element, Error))
                {
                    Error = "[\"" + It.key() + "\"]: " + Error;
                    return false;
                }
                Parsed[std::move(MapKey)] = std::move(Element);
            }
            *static_cast<std::map<K, V>*>(Value) = std::move(Parsed);
            return true;
        }
        bool Identical(const void* A, const void* B) const override
        {
            const std::map<K, V>& Left = *static_cast<const std::map<K, V>*>(A);
            const std::map<K, V>& Right = *static_cast<const std::map<K, V>*>(B);
            if (Left.size() != Right.size())
            {
                return false;
            }
            for (auto L = Left.begin(), R = Right.begin(); L != Left.end(); ++L, ++R)
            {
                if (!this->Key->Identical(&L->first, &R->first) ||
                    !this->Inner->Identical(&L->second, &R->second))
                {
                    return false;
                }
            }
            return true;
        }
        void VisitReferences(void* Value, const FReferenceVisitor& Visitor) const override
        {
            if (this->Inner->HasStrongReferences())
            {
                for (auto& Entry : *static_cast<std::map<K, V>*>(Value))
                {
                    this->Inner->VisitReferences(&Entry.second, Visitor);
                }
            }
        }
        bool HasStrongReferences() const override { return this->Inner->HasStrongReferences(); }
    };
    static const FPropertyType* Get()
    {
        static const FType Type;
        return &Type;
    }
};

// Fixed-size C arrays (FMatrix::M): an array of exactly N elements.
template <class T, size_t N> struct TTypeOf<T[N]>
{
    class FType : public FPropertyType
    {
      public:
        FType()
        {
            Kind = EPropertyKind::Array;
            Size = sizeof(T[N]);
            Alignment = alignof(T[N]);
            Inner = TypeOf<T>();
        }
        void Construct(void* Value) const override
        {
            for (size_t Index = 0; Index < N; ++Index)
            {
                Inner->Construct(Element(Value, Index));
            }
        }
        void Destroy(void* Value) const override
        {
            for (size_t Index = 0; Index < N; ++Index)
            {
                Inner->Destroy(Element(Value, Index));
            }
        }
        void Copy(void* Destination, const void* Source) const override
        {
            for (size_t Index = 0; Index < N; ++Index)
            {
                Inner->Copy(Element(Destination, Index), Element(const_cast<void*>(Source), Index));
            }
        }
        bool Identical(const void* A, const void* B) const override
        {
            for (size_t Index = 0; Index < N; ++Index)
            {
                if (!Inner->Identical(Element(const_cast<void*>(A), Index),
                                      Element(const_cast<void*>(B), Index)))
                {
                    return false;
                }
            }
            return true;
        }
        nlohmann::json ToValue(const void* Value, EValueFormOptions Options) const override
        {
            nlohmann::json Array = nlohmann::json::array();
            for (size_t Index = 0; Index < N; ++Index)
            {
                Array.push_back(Inner->ToValue(Element(const_cast<void*>(Value), Index), Options));
            }
            return Array;
        }
        bool FromValue(const nlohmann::json& Form, void* Value, std::string& Error) const override
        {
            if (!Form.is_array() || Form.size() != N)
            {
                Error = "expected an array of " + std::to_string(N) + " elements";
                return false;
            }
            T Parsed[N];
            Copy(Parsed, Value);
            for (size_t Index = 0; Index < N; ++Index)
            {
                if (!Inner->FromValue(Form[Index], &Parsed[Index], Error))
                {
                    Error = "[" + std::to_string(Index) + "]: " + Error;
                    return false;
                }
            }
            Copy(Value, Parsed);
            return true;
        }
        void VisitReferences(void* Value, const FReferenceVisitor& Visitor) const override
        {
            for (size_t Index = 0; Index < N; ++Index)
            {
                Inner->VisitReferences(Element(Value, Index), Visitor);
            }
        }
        bool HasStrongReferences() const override { return Inner->HasStrongReferences(); }

      private:
        static void* Element(void* Value, size_t Index) { return static_cast<T*>(Value) + Index; }
    };
    static const FPropertyType* Get()
    {
        static const FType Type;
        return &Type;
    }
};

// Any other class type is a struct: registered with UScriptStruct::Register (or one of the engine's own).
template <class T>
struct TTypeOf<T, std::enable_if_t<std::is_class_v<T> && !std::is_same_v<T, std::string> &&
                                   !std::is_same_v<T, FName> && !std::is_same_v<T, nlohmann::json> &&
                                   !std::is_same_v<T, FSoftObjectPath> && !TypeDetail::TIsWrapper<T>::value>>
{
    class FType : public TypeDetail::TTypeBase<T>
    {
      public:
        FType() : TypeDetail::TTypeBase<T>(EPropertyKind::Struct) {}
        UScriptStruct* GetStruct() const override { return TypeDetail::StructOfType(typeid(T)); }
        nlohmann::json ToValue(const void* Value, EValueFormOptions Options) const override
        {
            return TypeDetail::StructToValue(GetStruct(), Value, Options);
        }
        bool FromValue(const nlohmann::json& Form, void* Value, std::string& Error) const override
        {
            if (!GetStruct())
            {
                Error = "the struct " + this->GetDisplayName() + " is not registered";
                return false;
            }
            T Parsed = *static_cast<const T*>(Value); // members the form leaves out keep their values
            if (!TypeDetail::StructFromValue(GetStruct(), Form, &Parsed, Error))
            {
                return false;
            }
            *static_cast<T*>(Value) = std::move(Parsed);
            return true;
        }
        bool Identical(const void* A, const void* B) const override
        {
            if constexpr (std::equality_comparable<T>)
            {
                return *static_cast<const T*>(A) == *static_cast<const T*>(B);
            }
            else
            {
                return TypeDetail::StructIdentical(GetStruct(), A, B);
            }
        }
        void VisitReferences(void* Value, const FReferenceVisitor& Visitor) const override
        {
            TypeDetail::StructVisitReferences(GetStruct(), Value, Visitor);
        }
        bool HasStrongReferences() const override
        {
            return TypeDetail::StructHasStrongReferences(GetStruct());
        }

      protected:
        std::string GetLeafDisplayName() const override { return TypeDetail::TypeNameOf(typeid(T), 'F'); }
    };
    static const FPropertyType* Get()
    {
        static const FType Type;
        return &Type;
    }
};

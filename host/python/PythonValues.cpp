#include "python/PythonValues.h"

#include "python/NativeArray.h"
#include "python/RawLayout.h"

#include "object/Struct.h"
#include "object/TypeOf.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace py = pybind11;

namespace
{
constexpr int MaxDepth = 256;

// UTF-8 of a str; a lone surrogate (which UTF-8 cannot hold) is a ValueError saying where it is.
std::string Utf8Of(py::handle Text)
{
    Py_ssize_t Size = 0;
    const char* Data = PyUnicode_AsUTF8AndSize(Text.ptr(), &Size);
    if (!Data)
    {
        PyErr_Clear();
        const Py_ssize_t Length = PyUnicode_GetLength(Text.ptr());
        for (Py_ssize_t Index = 0; Index < Length; ++Index)
        {
            const Py_UCS4 Code = PyUnicode_ReadChar(Text.ptr(), Index);
            if (Code >= 0xD800 && Code < 0xE000)
            {
                char Where[96];
                std::snprintf(Where, sizeof(Where), "the text holds a lone surrogate (U+%04X) at index %zd",
                              static_cast<unsigned>(Code), static_cast<ssize_t>(Index));
                throw py::value_error(std::string(Where) + ", which cannot be passed as text");
            }
        }
        throw py::value_error("the text cannot be encoded as UTF-8");
    }
    return std::string(Data, static_cast<size_t>(Size));
}

nlohmann::json ToJsonAt(py::handle Value, int Depth)
{
    if (Depth > MaxDepth)
    {
        throw py::value_error("the value is nested too deeply (or refers to itself)");
    }
    if (Value.is_none())
    {
        return nullptr;
    }
    if (py::isinstance<py::bool_>(Value))
    {
        return Value.cast<bool>();
    }
    if (py::isinstance<py::int_>(Value))
    {
        int Overflow = 0;
        const long long Signed = PyLong_AsLongLongAndOverflow(Value.ptr(), &Overflow);
        if (Overflow == 0)
        {
            return static_cast<int64_t>(Signed);
        }
        if (Overflow > 0)
        {
            const unsigned long long Unsigned = PyLong_AsUnsignedLongLong(Value.ptr());
            if (!PyErr_Occurred())
            {
                return static_cast<uint64_t>(Unsigned);
            }
            PyErr_Clear();
        }
        throw py::value_error("the integer " + std::string(py::str(Value)).substr(0, 60) +
                              " is out of range: reflected integers are 64-bit (-9223372036854775808 to "
                              "18446744073709551615)");
    }
    if (py::isinstance<py::float_>(Value))
    {
        return Value.cast<double>();
    }
    if (py::isinstance<py::str>(Value))
    {
        return Utf8Of(Value);
    }
    if (py::isinstance<py::list>(Value) || py::isinstance<py::tuple>(Value))
    {
        nlohmann::json Array = nlohmann::json::array();
        for (py::handle Item : Value)
        {
            Array.push_back(ToJsonAt(Item, Depth + 1));
        }
        return Array;
    }
    if (py::isinstance<py::dict>(Value))
    {
        nlohmann::json Object = nlohmann::json::object();
        for (auto Item : Value.cast<py::dict>())
        {
            if (!py::isinstance<py::str>(Item.first))
            {
                throw py::type_error("dictionary keys passed to a reflected function must be str");
            }
            Object[Utf8Of(Item.first)] = ToJsonAt(Item.second, Depth + 1);
        }
        return Object;
    }
    throw py::type_error("cannot pass a value of type '" +
                         std::string(py::str(py::type::handle_of(Value).attr("__name__"))) +
                         "' to a reflected function");
}
} // namespace

namespace PythonValues
{
py::object ToPython(const nlohmann::json& Value)
{
    switch (Value.type())
    {
    case nlohmann::json::value_t::boolean:
        return py::bool_(Value.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return py::int_(Value.get<int64_t>());
    case nlohmann::json::value_t::number_unsigned:
        return py::int_(Value.get<uint64_t>());
    case nlohmann::json::value_t::number_float:
        return py::float_(Value.get<double>());
    case nlohmann::json::value_t::string:
        return py::str(Value.get_ref<const std::string&>());
    case nlohmann::json::value_t::array:
    {
        py::list List;
        for (const nlohmann::json& Item : Value)
        {
            List.append(ToPython(Item));
        }
        return std::move(List);
    }
    case nlohmann::json::value_t::object:
    {
        py::dict Dict;
        for (auto It = Value.begin(); It != Value.end(); ++It)
        {
            Dict[py::str(It.key())] = ToPython(It.value());
        }
        return std::move(Dict);
    }
    default:
        return py::none();
    }
}

nlohmann::json ToJson(py::handle Value)
{
    return ToJsonAt(Value, 0);
}
} // namespace PythonValues

// --- values in memory
// ----------------------------------------------------------------------------------------------

namespace
{
template <class T> T Load(const std::byte* Address)
{
    T Number;
    std::memcpy(&Number, Address, sizeof(T));
    return Number;
}

py::object NumberToPython(char Format, const std::byte* Address)
{
    switch (Format)
    {
    case '?':
        return py::bool_(Load<bool>(Address));
    case 'b':
        return py::int_(Load<int8_t>(Address));
    case 'B':
        return py::int_(Load<uint8_t>(Address));
    case 'h':
        return py::int_(Load<int16_t>(Address));
    case 'H':
        return py::int_(Load<uint16_t>(Address));
    case 'i':
        return py::int_(Load<int32_t>(Address));
    case 'I':
        return py::int_(Load<uint32_t>(Address));
    case 'q':
        return py::int_(Load<int64_t>(Address));
    case 'Q':
        return py::int_(Load<uint64_t>(Address));
    case 'f':
        return py::float_(TypeDetail::ShortestFloat(Load<float>(Address))); // 0.6f reads as 0.6
    default:
        return py::float_(Load<double>(Address));
    }
}

const FProperty* FieldAt(const FPropertyType* Type, size_t Index)
{
    const UScriptStruct* Struct = Type->GetStruct();
    const std::vector<const FProperty*> Fields =
        Struct ? Struct->GetProperties() : std::vector<const FProperty*>();
    return Index < Fields.size() ? Fields[Index] : nullptr;
}

// Whether any of Numbers floats or doubles is NaN or infinite (all exponent bits set): one pass without
// branches that the compiler vectorises, before the slow search for where it is.
template <class TBits> bool AnyExponentFull(const std::byte* Data, size_t Numbers, TBits Exponent)
{
    TBits Any = 0;
    for (size_t Index = 0; Index < Numbers; ++Index)
    {
        const TBits Bits = Load<TBits>(Data + Index * sizeof(TBits));
        Any |= static_cast<TBits>((Bits & Exponent) == Exponent);
    }
    return Any != 0;
}

bool HoldsNonFinite(char Format, const std::byte* Data, size_t Numbers)
{
    return Format == 'f' ? AnyExponentFull<uint32_t>(Data, Numbers, 0x7F800000u)
                         : AnyExponentFull<uint64_t>(Data, Numbers, 0x7FF0000000000000ull);
}

// The first NaN or infinity among Count elements of a floating layout, worded as the value form's parse words
// it: "[3].Y: expected a finite number, got nan".
bool FindNonFinite(const FRawLayout& Layout, const FPropertyType* ElementType, const std::byte* Data,
                   size_t Count, bool bArray, std::string& Error)
{
    if (!Layout.bFloating)
    {
        return false;
    }
    const size_t Numbers = Count * Layout.Components;
    if (!HoldsNonFinite(Layout.Format, Data, Numbers))
    {
        return false;
    }
    for (size_t Index = 0; Index < Numbers; ++Index)
    {
        const double Number =
            Layout.Format == 'f' ? double(Load<float>(Data + Index * 4)) : Load<double>(Data + Index * 8);
        if (std::isfinite(Number))
        {
            continue;
        }
        const size_t Element = Index / Layout.Components;
        std::string Where = bArray ? "[" + std::to_string(Element) + "]" : std::string();
        if (Layout.bStruct)
        {
            const FProperty* Field = FieldAt(ElementType, Index % Layout.Components);
            Where += "." + (Field ? Field->Name : std::to_string(Index % Layout.Components));
        }
        const double Largest = Layout.Format == 'f' ? double(std::numeric_limits<float>::max())
                                                    : std::numeric_limits<double>::max();
        Error = (Where.empty() ? "" : Where + ": ") + TypeDetail::NotFiniteMessage(Number, Largest);
        return true;
    }
    return false;
}

// A struct of numbers from a tuple of its members: doubles directly, other numbers through their own parse.
bool StructFromTuple(py::handle Tuple, const FPropertyType* Type, const FRawLayout& Layout, void* Slot,
                     PythonValues::ENonFinite NonFinite, std::string& Error)
{
    // Doubles, the common case, are stored where the layout puts them; anything else through its member.
    bool bAllDoubles = Layout.Format == 'd';
    for (size_t Index = 0; Index < Layout.Components && bAllDoubles; ++Index)
    {
        const PyObject* Item = PyTuple_GET_ITEM(Tuple.ptr(), static_cast<Py_ssize_t>(Index));
        bAllDoubles = PyFloat_CheckExact(Item) &&
                      (NonFinite == PythonValues::ENonFinite::Keep || std::isfinite(PyFloat_AS_DOUBLE(Item)));
    }
    if (bAllDoubles)
    {
        for (size_t Index = 0; Index < Layout.Components; ++Index)
        {
            const double Number =
                PyFloat_AS_DOUBLE(PyTuple_GET_ITEM(Tuple.ptr(), static_cast<Py_ssize_t>(Index)));
            std::memcpy(static_cast<std::byte*>(Slot) + Index * sizeof(double), &Number, sizeof(double));
        }
        return true;
    }
    const UScriptStruct* Struct = Type->GetStruct();
    const std::vector<const FProperty*> Fields = Struct->GetProperties();
    for (size_t Index = 0; Index < Fields.size(); ++Index)
    {
        PyObject* Item = PyTuple_GET_ITEM(Tuple.ptr(), static_cast<Py_ssize_t>(Index));
        void* Member = Fields[Index]->ContainerPtrToValuePtr(Slot);
        if (Layout.Format == 'd' && PyFloat_CheckExact(Item))
        {
            const double Number = PyFloat_AS_DOUBLE(Item);
            if (NonFinite == PythonValues::ENonFinite::Refuse && !std::isfinite(Number))
            {
                Error = "." + Fields[Index]->Name + ": " +
                        TypeDetail::NotFiniteMessage(Number, std::numeric_limits<double>::max());
                return false;
            }
            *static_cast<double*>(Member) = Number;
            continue;
        }
        if (NonFinite == PythonValues::ENonFinite::Keep && Layout.bFloating && PyFloat_Check(Item) &&
            !std::isfinite(PyFloat_AsDouble(Item)))
        {
            const double Number = PyFloat_AsDouble(Item);
            if (Layout.Format == 'f')
            {
                *static_cast<float*>(Member) = static_cast<float>(Number);
            }
            else
            {
                *static_cast<double*>(Member) = Number;
            }
            continue;
        }
        if (!Fields[Index]->Type->FromValue(ToJsonAt(Item, 1), Member, Error))
        {
            Error = "." + Fields[Index]->Name + ": " + Error;
            return false;
        }
    }
    return true;
}

// An array of raw elements from a buffer of them, as it lies in memory.
bool ArrayFromBuffer(py::handle Value, const FPropertyType* Type, const FRawLayout& Layout, void* Slot,
                     PythonValues::ENonFinite NonFinite, std::string& Error)
{
    Py_buffer View;
    if (PyObject_GetBuffer(Value.ptr(), &View, PyBUF_C_CONTIGUOUS) != 0)
    {
        PyErr_Clear();
        Error = "expected an array (its elements' memory is not contiguous)";
        return false;
    }
    const size_t Bytes = static_cast<size_t>(View.len);
    const size_t ElementSize = Layout.ElementSize();
    if (Bytes % ElementSize != 0)
    {
        PyBuffer_Release(&View);
        Error = "expected whole elements of " + std::to_string(ElementSize) + " bytes, got " +
                std::to_string(Bytes) + " bytes";
        return false;
    }
    const size_t Count = Bytes / ElementSize;
    const auto* Data = static_cast<const std::byte*>(View.buf);
    if (NonFinite == PythonValues::ENonFinite::Refuse &&
        FindNonFinite(Layout, Type->Inner, Data, Count, true, Error))
    {
        PyBuffer_Release(&View);
        return false;
    }
    if (Type->IsContiguousArray())
    {
        void* Elements = Type->ResizeContiguous(Slot, Count);
        if (Count)
        {
            std::memcpy(Elements, Data, Bytes);
        }
    }
    else // TArray<bool> keeps its bits packed
    {
        std::vector<bool>& Bits = *static_cast<std::vector<bool>*>(Slot);
        Bits.assign(Count, false);
        for (size_t Index = 0; Index < Count; ++Index)
        {
            Bits[Index] = Data[Index] != std::byte{0};
        }
    }
    PyBuffer_Release(&View);
    return true;
}

bool IsBuffer(py::handle Value)
{
    return PyObject_CheckBuffer(Value.ptr()) && !PyUnicode_Check(Value.ptr());
}
} // namespace

namespace PythonValues
{
py::object ToPythonDirect(const FPropertyType* Type, const void* Value)
{
    if (!Type)
    {
        return py::none();
    }
    const auto* Address = static_cast<const std::byte*>(Value);
    if (const FRawLayout* Layout = RawLayoutOf(Type))
    {
        if (!Layout->bStruct)
        {
            return NumberToPython(Layout->Format, Address);
        }
        py::tuple Members(Layout->Components);
        for (size_t Index = 0; Index < Layout->Components; ++Index)
        {
            Members[Index] = NumberToPython(Layout->Format, Address + Index * Layout->ComponentSize);
        }
        return std::move(Members);
    }
    if (Type->Kind == EPropertyKind::String)
    {
        return py::str(*static_cast<const std::string*>(Value));
    }
    if (Type->Kind == EPropertyKind::Array)
    {
        if (const FRawLayout* Layout = RawLayoutOf(Type->Inner))
        {
            if (Type->IsContiguousArray())
            {
                size_t Count = 0;
                const void* Elements = Type->GetContiguousElements(Value, Count);
                return py::reinterpret_steal<py::object>(
                    PyByteArray_FromStringAndSize(static_cast<const char*>(Elements),
                                                  static_cast<Py_ssize_t>(Count * Layout->ElementSize())));
            }
            const std::vector<bool>& Bits = *static_cast<const std::vector<bool>*>(Value);
            py::object Bytes = py::reinterpret_steal<py::object>(
                PyByteArray_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(Bits.size())));
            char* Data = PyByteArray_AS_STRING(Bytes.ptr());
            for (size_t Index = 0; Index < Bits.size(); ++Index)
            {
                Data[Index] = Bits[Index] ? 1 : 0;
            }
            return Bytes;
        }
    }
    return ToPython(Type->ToValue(Value));
}

py::object ToPythonTaking(const FPropertyType* Type, void* Value)
{
    if (Type && Type->Kind == EPropertyKind::Array && Type->IsContiguousArray() && RawLayoutOf(Type->Inner))
    {
        size_t Count = 0;
        Type->GetContiguousElements(Value, Count);
        if (Count > 0)
        {
            return py::cast(new FNativeArray(Type, Value), py::return_value_policy::take_ownership);
        }
    }
    return ToPythonDirect(Type, Value);
}

bool FromPythonDirect(py::handle Value, const FPropertyType* Type, void* Slot, ENonFinite NonFinite,
                      std::string& Error)
{
    const ENonFinite Rule = NonFinite;
    if (Type->Kind == EPropertyKind::Struct && PyTuple_Check(Value.ptr()))
    {
        const FRawLayout* Layout = RawLayoutOf(Type);
        if (Layout && static_cast<size_t>(PyTuple_GET_SIZE(Value.ptr())) == Layout->Components)
        {
            return StructFromTuple(Value, Type, *Layout, Slot, Rule, Error);
        }
    }
    if (Type->Kind == EPropertyKind::Array && IsBuffer(Value))
    {
        if (const FRawLayout* Layout = RawLayoutOf(Type->Inner))
        {
            return ArrayFromBuffer(Value, Type, *Layout, Slot, Rule, Error);
        }
    }
    if (Type->Kind == EPropertyKind::Double && PyFloat_CheckExact(Value.ptr()))
    {
        const double Number = PyFloat_AS_DOUBLE(Value.ptr());
        if (Rule == PythonValues::ENonFinite::Refuse && !std::isfinite(Number))
        {
            Error = TypeDetail::NotFiniteMessage(Number, std::numeric_limits<double>::max());
            return false;
        }
        *static_cast<double*>(Slot) = Number;
        return true;
    }
    if (Rule == PythonValues::ENonFinite::Keep && Type->Kind == EPropertyKind::Float &&
        PyFloat_CheckExact(Value.ptr()) && !std::isfinite(PyFloat_AS_DOUBLE(Value.ptr())))
    {
        *static_cast<float*>(Slot) = static_cast<float>(PyFloat_AS_DOUBLE(Value.ptr()));
        return true;
    }
    return Type->FromValue(ToJsonFor(Value, Type), Slot, Error);
}

nlohmann::json ToJsonFor(py::handle Value, const FPropertyType* Type)
{
    if (Type && Type->Kind == EPropertyKind::Struct && PyTuple_Check(Value.ptr()))
    {
        const FRawLayout* Layout = RawLayoutOf(Type);
        if (Layout && static_cast<size_t>(PyTuple_GET_SIZE(Value.ptr())) == Layout->Components)
        {
            nlohmann::json Object = nlohmann::json::object();
            size_t Index = 0;
            for (const FProperty* Field : Type->GetStruct()->GetProperties())
            {
                Object[Field->Name] = ToJson(Value[py::int_(Index++)]);
            }
            return Object;
        }
    }
    return ToJson(Value);
}
} // namespace PythonValues

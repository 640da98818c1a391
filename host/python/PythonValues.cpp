#include "python/PythonValues.h"

#include <cstdio>
#include <string>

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

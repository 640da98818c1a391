#include "python/ScriptDefinedTypes.h"

#include "python/PythonValues.h"

#include "object/Class.h"
#include "object/ScriptDefinedClass.h"
#include "object/Struct.h"
#include "object/TypeOf.h"

#include "core/Name.h"

#include <string>

namespace py = pybind11;

namespace
{
// The descriptor of a property type as the unreal module names it: {"kind": "bool"|"int"|"float"|"str"|
// "name"} or {"kind": "struct", "struct": "Vector"}. Null when the host has no such type.
const FPropertyType* PropertyTypeOf(const py::dict& Spec)
{
    const std::string Kind = py::str(Spec["kind"]);
    if (Kind == "bool")
    {
        return TypeOf<bool>();
    }
    if (Kind == "int")
    {
        return TypeOf<int32_t>();
    }
    if (Kind == "float")
    {
        return TypeOf<float>();
    }
    if (Kind == "str")
    {
        return TypeOf<std::string>();
    }
    if (Kind == "name")
    {
        return TypeOf<FName>();
    }
    if (Kind == "struct" && Spec.contains("struct"))
    {
        const UScriptStruct* Struct = UScriptStruct::Find(py::str(Spec["struct"]).cast<std::string>());
        return Struct ? Struct->GetValueType() : nullptr;
    }
    return nullptr;
}
} // namespace

void AddScriptDefinedTypeBindings(py::module_& Module)
{
    // define_class(name, super, [(property, type spec, default in the value form, metadata), ...]):
    // (True, class name) or (False, the reason). Nothing is registered when a property is refused.
    Module.def(
        "define_class",
        [](const std::string& Name, const std::string& SuperName, const py::list& Properties) -> py::tuple
        {
            UClass* Super = UClass::Find(SuperName);
            if (!Super)
            {
                return py::make_tuple(false, "unknown base class '" + SuperName + "'");
            }
            for (const py::handle Each : Properties)
            {
                const py::tuple Entry = py::reinterpret_borrow<py::tuple>(Each);
                if (!PropertyTypeOf(Entry[1].cast<py::dict>()))
                {
                    return py::make_tuple(false, "property '" + Entry[0].cast<std::string>() +
                                                     "' has a type this host cannot reflect: " +
                                                     py::str(Entry[1]["name"]).cast<std::string>());
                }
            }
            std::string Error;
            UClass* Class = FScriptDefinedClasses::DefineClass(Name, Super, Error);
            if (!Class)
            {
                return py::make_tuple(false, Error);
            }
            for (const py::handle Each : Properties)
            {
                const py::tuple Entry = py::reinterpret_borrow<py::tuple>(Each);
                FMetadataMap Metadata;
                for (const auto& [Key, Value] : Entry[3].cast<py::dict>())
                {
                    Metadata[py::str(Key)] = py::str(Value);
                }
                if (!FScriptDefinedClasses::AddProperty(
                        Class, Entry[0].cast<std::string>(), PropertyTypeOf(Entry[1].cast<py::dict>()),
                        PythonValues::ToJson(Entry[2]), std::move(Metadata), Error))
                {
                    UClass::Unregister(Class->GetPathName());
                    return py::make_tuple(false, Error);
                }
            }
            return py::make_tuple(true, Class->GetName());
        });
}

// The native half of the `unreal` module (_unreal_core): the reflection registry, objects and the log, seen from
// Python. The Python half (unreal_module.py) builds classes and functions on top of it.

#include "python/PythonScriptPlugin.h"
#include "python/PythonValues.h"

#include "object/ScriptNames.h"

#include <map>
#include <mutex>

#include <pybind11/embed.h>
#include <pybind11/stl.h>

namespace py = pybind11;

namespace
{
    std::mutex GModuleFunctionsMutex;
    std::map<std::string, UFunction>& ModuleFunctions()
    {
        static std::map<std::string, UFunction> Functions;
        return Functions;
    }

    std::string ScriptNameOf(const UFunction& Function)
    {
        const std::string ScriptName = Function.GetMetadata("ScriptName");
        return ScriptName.empty() ? ScriptNames::ToSnakeCase(Function.Name) : ScriptName;
    }

    py::dict DescribeMetadata(const std::map<std::string, std::string>& Metadata)
    {
        py::dict Dict;
        for (const auto& [Key, Value] : Metadata)
        {
            Dict[py::str(Key)] = Value;
        }
        return Dict;
    }

    py::dict DescribeFunction(const UFunction& Function, const std::string& ScriptName)
    {
        py::list Params;
        for (const FReflectedParam& Param : Function.Params)
        {
            py::dict Entry;
            Entry["name"] = Param.Name;
            Entry["script_name"] = ScriptNames::ToSnakeCase(Param.Name, Param.Type == "bool");
            Entry["type"] = Param.Type;
            Entry["out"] = Param.bOut;
            Entry["has_default"] = Param.Default.has_value();
            Params.append(Entry);
        }
        py::dict Entry;
        Entry["name"] = Function.Name;
        Entry["script_name"] = ScriptName;
        Entry["params"] = Params;
        Entry["return_type"] = Function.ReturnType;
        Entry["static"] = Function.IsStatic();
        Entry["callable"] = Function.IsScriptCallable();
        Entry["metadata"] = DescribeMetadata(Function.Metadata);
        return Entry;
    }

    UObject* ObjectOf(int64_t Handle)
    {
        return FWeakObjectHandle::Unpack(Handle).Resolve();
    }

    UObject* RequireObject(int64_t Handle)
    {
        UObject* Object = ObjectOf(Handle);
        if (!Object)
        {
            throw py::value_error("the object no longer exists");
        }
        return Object;
    }

    py::tuple Outcome(const FInvokeResult& Result)
    {
        if (!Result.bOk)
        {
            return py::make_tuple(false, Result.Error);
        }
        return py::make_tuple(true, PythonValues::ToPython(Result.Value));
    }
}

namespace FPythonModuleFunctions
{
    void Register(const std::string& PythonName, UFunction Function)
    {
        std::lock_guard Lock(GModuleFunctionsMutex);
        Function.Flags |= FUNC_Static;
        ModuleFunctions()[PythonName] = std::move(Function);
    }

    void Unregister(const std::string& PythonName)
    {
        std::lock_guard Lock(GModuleFunctionsMutex);
        ModuleFunctions().erase(PythonName);
    }
}

PYBIND11_EMBEDDED_MODULE(_unreal_core, Module)
{
    Module.doc() = "Native services behind the unreal module.";

    // Level: 0 Error, 1 Warning, 2 Log, 3 Display.
    Module.def("log", [](int Level, const std::string& Text) {
        const ELogVerbosity Verbosity = Level == 0   ? ELogVerbosity::Error
                                        : Level == 1 ? ELogVerbosity::Warning
                                        : Level == 3 ? ELogVerbosity::Display
                                                     : ELogVerbosity::Log;
        py::gil_scoped_release Release;   // sinks may call back into Python from other threads
        FLog::Write(LogPython, Verbosity, Text);
    });

    Module.def("registry_version", [] { return UClass::GetRegistryVersion(); });

    Module.def("class_names", [] {
        py::list Names;
        for (const UClass* Class : UClass::GetAllClasses())
        {
            Names.append(Class->GetScriptName());
        }
        return Names;
    });

    Module.def("describe_class", [](const std::string& Name) -> py::object {
        const UClass* Class = UClass::Find(Name);
        if (!Class)
        {
            return py::none();
        }
        py::list Functions;
        for (const UFunction& Function : Class->GetFunctions())
        {
            Functions.append(DescribeFunction(Function, ScriptNameOf(Function)));
        }
        py::list Properties;
        for (const FProperty& Property : Class->GetProperties())
        {
            py::dict Entry;
            Entry["name"] = Property.Name;
            Entry["script_name"] = ScriptNames::ToSnakeCase(Property.Name, Property.Type == "bool");
            Entry["type"] = Property.Type;
            Entry["read_only"] = (Property.Flags & (CPF_BlueprintReadOnly | CPF_EditConst)) != 0;
            Entry["metadata"] = DescribeMetadata(Property.Metadata);
            Properties.append(Entry);
        }
        py::dict Description;
        Description["name"] = Class->GetName();
        Description["script_name"] = Class->GetScriptName();
        Description["cpp_name"] = Class->GetCppName();
        Description["super"] = Class->GetSuperClass() ? py::object(py::str(Class->GetSuperClass()->GetName()))
                                                      : py::object(py::none());
        Description["metadata"] = DescribeMetadata(Class->GetMetadataMap());
        Description["functions"] = Functions;
        Description["properties"] = Properties;
        return std::move(Description);
    });

    Module.def("call", [](const std::string& ClassName, const std::string& FunctionName, int64_t Handle,
                          py::dict Args) {
        const UClass* Class = UClass::Find(ClassName);
        const UFunction* Function = Class ? Class->FindFunction(FunctionName) : nullptr;
        if (!Function)
        {
            return py::make_tuple(false, "no function " + ClassName + "." + FunctionName);
        }
        UObject* Self = nullptr;
        if (Handle != 0)
        {
            Self = ObjectOf(Handle);
            if (!Self)
            {
                return py::make_tuple(false, FunctionName + ": the object no longer exists");
            }
        }
        return Outcome(Function->Call(Self, PythonValues::ToJson(Args)));
    });

    Module.def("module_function_names", [] {
        std::lock_guard Lock(GModuleFunctionsMutex);
        py::list Names;
        for (const auto& [Name, Function] : ModuleFunctions())
        {
            Names.append(Name);
        }
        return Names;
    });

    Module.def("describe_module_function", [](const std::string& Name) -> py::object {
        std::lock_guard Lock(GModuleFunctionsMutex);
        const auto It = ModuleFunctions().find(Name);
        if (It == ModuleFunctions().end())
        {
            return py::none();
        }
        return DescribeFunction(It->second, Name);
    });

    Module.def("call_module_function", [](const std::string& Name, py::dict Args) {
        UFunction Function;
        {
            std::lock_guard Lock(GModuleFunctionsMutex);
            const auto It = ModuleFunctions().find(Name);
            if (It == ModuleFunctions().end())
            {
                return py::make_tuple(false, "no function unreal." + Name);
            }
            Function = It->second;
        }
        return Outcome(Function.Call(nullptr, PythonValues::ToJson(Args)));
    });

    Module.def("new_object", [](const std::string& ClassName, py::object Outer, const std::string& Name) {
        UClass* Class = UClass::Find(ClassName);
        if (!Class || !Class->CanCreateObject())
        {
            throw py::type_error("objects of class '" + ClassName + "' cannot be created from Python");
        }
        UObject* OuterObject = nullptr;
        std::string Error;
        if (!ReflectedDetail::ObjectFromJson(PythonValues::ToJson(Outer), OuterObject, Error))
        {
            throw py::value_error("outer: " + Error);
        }
        return PythonValues::ToPython(ReflectedDetail::ObjectToJson(NewObject(OuterObject, Class, Name)));
    });

    Module.def("object_info", [](int64_t Handle) -> py::object {
        const UObject* Object = ObjectOf(Handle);
        if (!Object)
        {
            return py::none();
        }
        py::dict Info;
        Info["name"] = Object->GetName();
        Info["path"] = Object->GetPathName();
        Info["class"] = Object->GetClass()->GetName();
        Info["outer"] = PythonValues::ToPython(ReflectedDetail::ObjectToJson(Object->GetOuter()));
        return std::move(Info);
    });

    Module.def("is_valid", [](int64_t Handle) { return ObjectOf(Handle) != nullptr; });

    Module.def("get_property", [](int64_t Handle, const std::string& Name) {
        nlohmann::json Value;
        std::string Error;
        if (!RequireObject(Handle)->GetEditorProperty(Name, Value, &Error))
        {
            throw py::attribute_error(Error);
        }
        return PythonValues::ToPython(Value);
    });

    Module.def("set_property", [](int64_t Handle, const std::string& Name, py::object Value) {
        std::string Error;
        if (!RequireObject(Handle)->SetEditorProperty(Name, PythonValues::ToJson(Value), &Error))
        {
            throw py::value_error(Error);
        }
    });
}

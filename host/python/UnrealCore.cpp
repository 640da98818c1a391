// The native half of the `unreal` module (_unreal_core): the reflection registry (classes, structs, enums,
// their type descriptors), objects, the edit pipeline, transactions and the log, seen from Python. The Python
// half (unreal_module.py) builds classes, value types and functions on top of it.

#include "python/NativeArray.h"
#include "python/PythonScriptPlugin.h"
#include "python/PythonValues.h"
#include "python/RawLayout.h"
#include "python/ScriptDefinedTypes.h"

#include "object/Class.h"
#include "object/Enum.h"
#include "object/PropertyEdit.h"
#include "object/PropertyType.h"
#include "object/ScriptFunctions.h"
#include "object/ScriptNames.h"
#include "object/StrongObjectPtr.h"
#include "object/Transaction.h"
#include "object/TypeOf.h"

#include "core/Math/Rotator.h"
#include "core/Math/Transform.h"

#include <pybind11/embed.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <new>

namespace py = pybind11;

namespace
{
py::dict DescribeMetadata(const FMetadataMap& Metadata)
{
    py::dict Dict;
    for (const auto& [Key, Value] : Metadata)
    {
        Dict[py::str(Key)] = Value;
    }
    return Dict;
}

const char* KindName(EPropertyKind Kind)
{
    switch (Kind)
    {
    case EPropertyKind::Bool:
        return "bool";
    case EPropertyKind::Float:
    case EPropertyKind::Double:
        return "float";
    case EPropertyKind::String:
        return "str";
    case EPropertyKind::Name:
        return "name";
    case EPropertyKind::Enum:
        return "enum";
    case EPropertyKind::Struct:
        return "struct";
    case EPropertyKind::Object:
        return "object";
    case EPropertyKind::WeakObject:
        return "object";
    case EPropertyKind::SoftObject:
        return "soft_object";
    case EPropertyKind::Class:
        return "class";
    case EPropertyKind::Array:
        return "array";
    case EPropertyKind::Map:
        return "map";
    case EPropertyKind::Json:
        return "any";
    default:
        return "int";
    }
}

// {"kind": "struct", "name": "FVector", "struct": "Vector"}, {"kind": "array", "inner": {...}}, ...
py::dict DescribeType(const FPropertyType* Type)
{
    py::dict Entry;
    if (!Type)
    {
        Entry["kind"] = "any";
        Entry["name"] = "";
        return Entry;
    }
    Entry["kind"] = KindName(Type->Kind);
    Entry["name"] = Type->GetDisplayName();
    if (const UScriptStruct* Struct = Type->GetStruct())
    {
        Entry["struct"] = Struct->GetName();
    }
    if (const UEnum* Enum = Type->GetEnum())
    {
        Entry["enum"] = Enum->GetName();
    }
    if (const UClass* Class = Type->GetClass())
    {
        Entry["class"] = Class->GetName();
    }
    if (Type->Inner)
    {
        Entry["inner"] = DescribeType(Type->Inner);
    }
    if (Type->Key)
    {
        Entry["key"] = DescribeType(Type->Key);
    }
    if (const FRawLayout* Layout = RawLayoutOf(Type))
    {
        // Values of this type cross as numbers in memory: Python's arrays of them use this layout.
        Entry["raw"] = py::make_tuple(std::string(1, Layout->Format), Layout->Components);
    }
    return Entry;
}

py::dict DescribeProperty(const FProperty& Property)
{
    py::dict Entry;
    Entry["name"] = Property.Name;
    Entry["script_name"] = Property.GetScriptName();
    Entry["type"] = DescribeType(Property.Type);
    Entry["read_only"] = !Property.IsScriptWritable();
    Entry["metadata"] = DescribeMetadata(Property.Metadata);
    return Entry;
}

py::dict DescribeFunction(const UFunction& Function, const std::string& ScriptName)
{
    py::list Params;
    for (const FProperty* Param : Function.GetParameters())
    {
        py::dict Entry;
        Entry["name"] = Param->Name;
        Entry["script_name"] = Param->GetScriptName();
        Entry["type"] = DescribeType(Param->Type);
        Entry["out"] = Param->HasAnyPropertyFlags(CPF_OutParm) && !Param->HasAnyPropertyFlags(CPF_ConstParm);
        Entry["has_default"] = Param->Default.has_value();
        // The default as JSON text, for the generated stub's signatures.
        Entry["default"] =
            Param->Default ? py::object(py::str(Param->Default->dump())) : py::object(py::none());
        Params.append(Entry);
    }
    const FProperty* Return = Function.GetReturnProperty();
    py::dict Entry;
    Entry["name"] = Function.Name;
    Entry["script_name"] = ScriptName;
    Entry["params"] = Params;
    Entry["return_type"] = Return ? py::object(DescribeType(Return->Type)) : py::object(py::none());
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

// Calls a reflected function with Python arguments keyed by parameter name, written straight into its
// parameter block; (True, result) in the shape FInvokeResult::Value has, or (False, message).
py::tuple CallDirect(const UFunction& Function, UObject* Self, const py::dict& Args)
{
    // Types were checked before the call, so an argument refused here holds a value its type cannot take
    // (NaN, infinity, out of range): a ValueError naming the argument as scripts name it.
    std::string Refused;
    auto Fill = [&](const FProperty& Parameter, size_t, void* Slot, std::string& Error)
    {
        PyObject* Given = PyDict_GetItemString(Args.ptr(), Parameter.Name.c_str());
        if (!Given)
        {
            return EArgumentFill::Missing;
        }
        if (PythonValues::FromPythonDirect(Given, Parameter.Type, Slot, PythonValues::ENonFinite::Refuse,
                                           Error))
        {
            return EArgumentFill::Given;
        }
        const std::string_view Detail = !Error.empty() && Error.front() == '.'
                                            ? std::string_view(Error).substr(1)
                                            : std::string_view(Error);
        Refused = Function.GetScriptName() + "() argument '" +
                  ScriptNames::ToSnakeCase(Parameter.Name, Parameter.Type->Kind == EPropertyKind::Bool) +
                  "': " + std::string(Detail);
        return EArgumentFill::Failed;
    };
    py::object ReturnValue = py::none();
    py::dict Outs;
    auto Read = [&](const FProperty& Parameter, void* Value)
    {
        if (Parameter.HasAnyPropertyFlags(CPF_ReturnParm))
        {
            ReturnValue = PythonValues::ToPythonTaking(Parameter.Type, Value);
        }
        else
        {
            Outs[py::str(Parameter.Name)] = PythonValues::ToPythonTaking(Parameter.Type, Value);
        }
    };
    // The native work runs with the GIL released, so that work that waits (ParallelFor, a game-thread task)
    // never holds Python up and other threads may run Python meanwhile; filling and reading need it.
    const FInvokeResult Result = Function.CallNative(Self, Fill, Read,
                                                     [](const std::function<void()>& Run)
                                                     {
                                                         py::gil_scoped_release Release;
                                                         Run();
                                                     });
    if (!Result.bOk)
    {
        if (!Refused.empty())
        {
            throw py::value_error(Refused);
        }
        return py::make_tuple(false, Result.Error);
    }
    if (!Function.HasOutParams())
    {
        return py::make_tuple(true, ReturnValue);
    }
    if (Function.GetReturnProperty())
    {
        Outs["ReturnValue"] = ReturnValue;
    }
    return py::make_tuple(true, Outs);
}

// get_editor_property and set_editor_property raise the same errors: AttributeError for a property (or
// struct member) that is not there, ValueError for one that cannot be written or a value it cannot take.
[[noreturn]] void RaiseEditFailure(const FPropertyEditResult& Result)
{
    if (Result.Failure == EPropertyEditFailure::NotFound)
    {
        throw py::attribute_error(Result.Error);
    }
    throw py::value_error(Result.Error);
}

// A constructed value of a type, for the time of one call.
class FTemporaryValue
{
  public:
    explicit FTemporaryValue(const FPropertyType* InType) : Type(InType)
    {
        Memory = ::operator new(std::max<size_t>(Type->Size, 1),
                                std::align_val_t(std::max<size_t>(Type->Alignment, 1)));
        Type->Construct(Memory);
    }
    ~FTemporaryValue()
    {
        Type->Destroy(Memory);
        ::operator delete(Memory, std::align_val_t(std::max<size_t>(Type->Alignment, 1)));
    }
    FTemporaryValue(const FTemporaryValue&) = delete;
    FTemporaryValue& operator=(const FTemporaryValue&) = delete;
    void* Get() const { return Memory; }

  private:
    const FPropertyType* Type;
    void* Memory;
};

// What a Python wrapper holds: a strong reference, so the object lives while Python uses it.
struct FObjectRef
{
    explicit FObjectRef(int64_t InHandle) : Handle(InHandle), Strong(ObjectOf(InHandle)) {}
    int64_t Handle;
    TStrongObjectPtr<UObject> Strong;
};
} // namespace

PYBIND11_EMBEDDED_MODULE(_unreal_core, Module)
{
    Module.doc() = "Native services behind the unreal module.";

    // Level: 0 Error, 1 Warning, 2 Log, 3 Display.
    Module.def("log",
               [](int Level, py::object Message)
               {
                   // Text that is not UTF-8 (a lone surrogate) is logged with the character escaped rather
                   // than refused.
                   const std::string Text =
                       py::reinterpret_steal<py::bytes>(
                           PyUnicode_AsEncodedString(py::str(Message).ptr(), "utf-8", "backslashreplace"))
                           .cast<std::string>();
                   const ELogVerbosity Verbosity = Level == 0   ? ELogVerbosity::Error
                                                   : Level == 1 ? ELogVerbosity::Warning
                                                   : Level == 3 ? ELogVerbosity::Display
                                                                : ELogVerbosity::Log;
                   py::gil_scoped_release Release; // sinks may call back into Python from other threads
                   FLog::Write(LogPython, Verbosity, Text);
               });

    Module.def("registry_version", [] { return UClass::GetRegistryVersion(); });

    AddScriptDefinedTypeBindings(Module);

    Module.def("class_names",
               []
               {
                   py::list Names;
                   for (const UClass* Class : UClass::GetAllClasses())
                   {
                       Names.append(Class->GetScriptName());
                   }
                   for (const UScriptStruct* Struct : UScriptStruct::GetAllStructs())
                   {
                       Names.append(Struct->GetScriptName());
                   }
                   for (const UEnum* Enum : UEnum::GetAllEnums())
                   {
                       Names.append(Enum->GetName());
                   }
                   return Names;
               });

    Module.def("describe_class",
               [](const std::string& Name) -> py::object
               {
                   const UClass* Class = UClass::Find(Name);
                   if (!Class)
                   {
                       return py::none();
                   }
                   py::list Functions;
                   for (const UFunction* Function : Class->GetFunctions())
                   {
                       Functions.append(DescribeFunction(*Function, Function->GetScriptName()));
                   }
                   py::list Properties;
                   for (const FProperty* Property : Class->GetOwnProperties())
                   {
                       Properties.append(DescribeProperty(*Property));
                   }
                   py::dict Description;
                   Description["name"] = Class->GetName();
                   Description["script_name"] = Class->GetScriptName();
                   Description["cpp_name"] = Class->GetCppName();
                   Description["path"] = Class->GetPathName();
                   Description["package"] = Class->GetPackageName();
                   Description["super"] = Class->GetSuperClass()
                                              ? py::object(py::str(Class->GetSuperClass()->GetName()))
                                              : py::object(py::none());
                   Description["abstract"] = Class->HasAnyClassFlags(CLASS_Abstract);
                   Description["metadata"] = DescribeMetadata(Class->GetMetadataMap());
                   Description["functions"] = Functions;
                   Description["properties"] = Properties;
                   return std::move(Description);
               });

    Module.def(
        "describe_struct",
        [](const std::string& Name) -> py::object
        {
            const UScriptStruct* Struct = UScriptStruct::Find(Name);
            if (!Struct)
            {
                return py::none();
            }
            py::list Fields;
            for (const FProperty* Field : Struct->GetProperties())
            {
                Fields.append(DescribeProperty(*Field));
            }
            py::dict Description;
            Description["name"] = Struct->GetName();
            Description["script_name"] = Struct->GetScriptName();
            Description["cpp_name"] = Struct->GetCppName();
            Description["fields"] = Fields;
            py::list Constructor; // reflected names of the positional arguments; empty: every field in order
            for (const std::string& Field : Struct->GetScriptConstructorFields())
            {
                Constructor.append(Field);
            }
            Description["constructor"] = Constructor;
            if (const FRawLayout* Layout = RawLayoutOf(Struct->GetValueType()))
            {
                Description["raw"] = py::make_tuple(std::string(1, Layout->Format), Layout->Components);
            }
            if (const FPropertyType* ValueType = Struct->GetValueType())
            {
                std::vector<std::byte> Storage(ValueType->Size + ValueType->Alignment);
                void* Memory =
                    Storage.data() + (ValueType->Alignment -
                                      reinterpret_cast<uintptr_t>(Storage.data()) % ValueType->Alignment) %
                                         ValueType->Alignment;
                ValueType->Construct(Memory);
                Description["defaults"] = PythonValues::ToPython(ValueType->ToValue(Memory));
                ValueType->Destroy(Memory);
            }
            Description["metadata"] = DescribeMetadata(Struct->GetMetadataMap());
            return std::move(Description);
        });

    Module.def("describe_enum",
               [](const std::string& Name) -> py::object
               {
                   const UEnum* Enum = UEnum::Find(Name);
                   if (!Enum)
                   {
                       return py::none();
                   }
                   py::list Entries;
                   for (const auto& [EntryName, Value] : Enum->GetEntries())
                   {
                       Entries.append(py::make_tuple(EntryName, Value));
                   }
                   py::dict Description;
                   Description["name"] = Enum->GetName();
                   Description["cpp_name"] = Enum->GetCppName();
                   Description["entries"] = Entries;
                   return std::move(Description);
               });

    Module.def(
        "call",
        [](const std::string& ClassName, const std::string& FunctionName, int64_t Handle, py::dict Args)
        {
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
            return CallDirect(*Function, Self, Args);
        });

    Module.def("module_function_names", [] { return FScriptFunctions::GetNames(); });

    Module.def("describe_module_function",
               [](const std::string& Name) -> py::object
               {
                   const std::shared_ptr<const UFunction> Function = FScriptFunctions::Find(Name);
                   return Function ? py::object(DescribeFunction(*Function, Name)) : py::object(py::none());
               });

    Module.def("call_module_function",
               [](const std::string& Name, py::dict Args)
               {
                   const std::shared_ptr<const UFunction> Function = FScriptFunctions::Find(Name);
                   if (!Function)
                   {
                       return py::make_tuple(false, "no function unreal." + Name);
                   }
                   return CallDirect(*Function, nullptr, Args);
               });

    Module.def("default_object",
               [](const std::string& ClassName) -> py::object
               {
                   const UClass* Class = UClass::Find(ClassName);
                   if (!Class)
                   {
                       return py::none();
                   }
                   return PythonValues::ToPython(
                       TypeDetail::ObjectToValue(Class->GetDefaultObject(), EValueFormOptions::None));
               });

    Module.def("new_object",
               [](const std::string& ClassName, py::object Outer, const std::string& Name)
               {
                   UClass* Class = UClass::Find(ClassName);
                   if (!Class || !Class->CanCreateObject())
                   {
                       throw py::type_error("objects of class '" + ClassName +
                                            "' cannot be created from Python");
                   }
                   UObject* OuterObject = nullptr;
                   std::string Error;
                   if (!TypeDetail::ObjectFromValue(PythonValues::ToJson(Outer), nullptr, OuterObject, Error))
                   {
                       throw py::value_error("outer: " + Error);
                   }
                   UObject* Created = NewObject(OuterObject, Class, FName(Name), RF_Transactional);
                   if (!Created)
                   {
                       throw py::value_error("cannot create an object named '" + Name +
                                             "' there (the name is taken or invalid)");
                   }
                   return PythonValues::ToPython(TypeDetail::ObjectToValue(Created, EValueFormOptions::None));
               });

    // The elements' bytes of an array a call returned, shown in place (unreal.Array views them).
    py::class_<FNativeArray>(Module, "NativeArray", py::buffer_protocol())
        .def_buffer(
            [](FNativeArray& Array)
            {
                return py::buffer_info(static_cast<void*>(Array.GetData()), 1, "B",
                                       static_cast<py::ssize_t>(Array.GetBytes()));
            });

    py::class_<FObjectRef>(Module, "ObjectRef")
        .def(py::init<int64_t>())
        .def_readonly("handle", &FObjectRef::Handle);

    Module.def("object_info",
               [](int64_t Handle) -> py::object
               {
                   const UObject* Object = FWeakObjectHandle::Unpack(Handle).Resolve(true);
                   if (!Object)
                   {
                       return py::none();
                   }
                   py::dict Info;
                   Info["name"] = Object->GetName();
                   Info["path"] = Object->GetPathName();
                   Info["class"] = Object->GetClass()->GetName();
                   Info["outer"] = PythonValues::ToPython(
                       TypeDetail::ObjectToValue(Object->GetOuter(), EValueFormOptions::None));
                   Info["garbage"] = Object->IsGarbage();
                   return std::move(Info);
               });

    Module.def("is_valid", [](int64_t Handle) { return ObjectOf(Handle) != nullptr; });

    // The object's outermost object (its package, for objects of a saved package), and the world it is in.
    Module.def("object_outermost",
               [](int64_t Handle)
               {
                   return PythonValues::ToPython(TypeDetail::ObjectToValue(
                       RequireObject(Handle)->GetOutermost(), EValueFormOptions::None));
               });
    Module.def("object_typed_outer",
               [](int64_t Handle, const std::string& ClassName)
               {
                   const UClass* Class = UClass::Find(ClassName);
                   UObject* Outer = Class ? RequireObject(Handle)->GetTypedOuter(Class) : nullptr;
                   return PythonValues::ToPython(TypeDetail::ObjectToValue(Outer, EValueFormOptions::None));
               });
    Module.def("object_modify", [](int64_t Handle, bool bAlwaysMarkDirty)
               { return RequireObject(Handle)->Modify(bAlwaysMarkDirty); });
    Module.def("object_rename",
               [](int64_t Handle, py::object Name, py::object Outer)
               {
                   UObject* NewOuter = nullptr;
                   std::string Error;
                   if (!Outer.is_none() &&
                       !TypeDetail::ObjectFromValue(PythonValues::ToJson(Outer), nullptr, NewOuter, Error))
                   {
                       throw py::value_error("outer: " + Error);
                   }
                   const std::string NewName =
                       Name.is_none() ? std::string() : py::str(Name).cast<std::string>();
                   return RequireObject(Handle)->Rename(NewName, NewOuter, &Error);
               });

    Module.def("get_property",
               [](int64_t Handle, const std::string& Name)
               {
                   const FProperty* Leaf = nullptr;
                   const void* Value = nullptr;
                   const FPropertyEditResult Result =
                       FPropertyEdit::FindValue(RequireObject(Handle), Name, Leaf, Value);
                   if (!Result)
                   {
                       RaiseEditFailure(Result);
                   }
                   return PythonValues::ToPythonDirect(Leaf->Type, Value);
               });

    // The type of the property or struct member a path ("offset.x") ends at; None when there is none.
    Module.def("property_leaf_type",
               [](int64_t Handle, const std::string& Path) -> py::object
               {
                   const FProperty* Leaf = nullptr;
                   const void* Value = nullptr;
                   if (!FPropertyEdit::FindValue(RequireObject(Handle), Path, Leaf, Value))
                   {
                       return py::none();
                   }
                   return DescribeType(Leaf->Type);
               });

    Module.def("property_type",
               [](int64_t Handle, const std::string& Name) -> py::object
               {
                   const FProperty* Property = RequireObject(Handle)->GetClass()->FindProperty(Name);
                   return Property ? py::object(DescribeType(Property->Type)) : py::object(py::none());
               });

    Module.def("set_property",
               [](int64_t Handle, const std::string& Name, py::object Value)
               {
                   UObject* Object = RequireObject(Handle);
                   const FProperty* Leaf = nullptr;
                   const void* Current = nullptr;
                   FPropertyEditResult Result = FPropertyEdit::FindValue(Object, Name, Leaf, Current);
                   if (!Result)
                   {
                       RaiseEditFailure(Result);
                   }
                   // The value is written into a copy of the current one and handed to the edit pipeline as
                   // it lies in memory; what does not convert goes through the value form, whose errors the
                   // documentation gives.
                   FTemporaryValue Parsed(Leaf->Type);
                   Leaf->Type->Copy(Parsed.Get(), Current);
                   std::string Error;
                   if (PythonValues::FromPythonDirect(Value, Leaf->Type, Parsed.Get(),
                                                      PythonValues::ENonFinite::Keep, Error))
                   {
                       Result = FPropertyEdit::SetNativeValue(Object, Name, Leaf->Type, Parsed.Get(),
                                                              EPropertyEditSource::Script);
                   }
                   else
                   {
                       Result =
                           FPropertyEdit::SetValue(Object, Name, PythonValues::ToJsonFor(Value, Leaf->Type),
                                                   EPropertyEditSource::Script);
                   }
                   if (!Result)
                   {
                       RaiseEditFailure(Result);
                   }
               });

    Module.def("begin_transaction",
               [](const std::string& Description) { return FTransactionBuffer::Get().Begin(Description); });
    Module.def("end_transaction", [] { return FTransactionBuffer::Get().End(); });
    Module.def("cancel_transaction", [] { FTransactionBuffer::Get().Cancel(); });
    Module.def("undo", [] { return FTransactionBuffer::Get().Undo(); });

    // The engine's own math, so that Python's value types compute exactly what C++ computes.
    auto ToValue = [](const auto& Value)
    { return PythonValues::ToPythonDirect(TypeOf<std::decay_t<decltype(Value)>>(), &Value); };
    auto FromValue = [](auto& Out, py::handle Value)
    {
        std::string Error;
        if (!PythonValues::FromPythonDirect(Value, TypeOf<std::decay_t<decltype(Out)>>(), &Out,
                                            PythonValues::ENonFinite::Refuse, Error))
        {
            throw py::type_error(Error);
        }
    };
    Module.def("rotator_to_quat",
               [=](py::object Rotator)
               {
                   FRotator Value;
                   FromValue(Value, Rotator);
                   return ToValue(Value.Quaternion());
               });
    Module.def("quat_to_rotator",
               [=](py::object Quat)
               {
                   FQuat Value;
                   FromValue(Value, Quat);
                   return ToValue(Value.Rotator());
               });
    Module.def("transform_op",
               [=](const std::string& Op, py::object Transform, py::object Other) -> py::object
               {
                   FTransform Value;
                   FromValue(Value, Transform);
                   if (Op == "inverse")
                   {
                       return ToValue(Value.Inverse());
                   }
                   if (Op == "multiply")
                   {
                       FTransform Right;
                       FromValue(Right, Other);
                       return ToValue(Value * Right);
                   }
                   FVector Vector;
                   FromValue(Vector, Other);
                   if (Op == "transform_location")
                   {
                       return ToValue(Value.TransformPosition(Vector));
                   }
                   if (Op == "inverse_transform_location")
                   {
                       return ToValue(Value.InverseTransformPosition(Vector));
                   }
                   if (Op == "transform_direction")
                   {
                       return ToValue(Value.TransformVector(Vector));
                   }
                   throw py::value_error("unknown transform operation " + Op);
               });
    Module.def("rotate_vector",
               [=](py::object Rotator, py::object Vector)
               {
                   FRotator Rotation;
                   FVector Value;
                   FromValue(Rotation, Rotator);
                   FromValue(Value, Vector);
                   return ToValue(Rotation.RotateVector(Value));
               });
    Module.def("redo", [] { return FTransactionBuffer::Get().Redo(); });
}

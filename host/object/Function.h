#pragma once

// UFunction: a reflected function with its parameters as properties laid out in a parameter block (in order,
// each at its natural alignment, the return value last), as a C++ struct of the same members would be.
// ProcessEvent calls it with such a block; Call does the same from value-form arguments.

#include "object/Property.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

class UObject;
class UClass;

// The outcome of a call from value-form arguments. Value is the return value (null when none). When the
// function has out-parameters it is an object {"ReturnValue": <only when there is one>, "<OutName>": <value>,
// ...}.
struct FInvokeResult
{
    bool bOk = true;
    std::string Error;
    nlohmann::json Value;

    static FInvokeResult Ok(nlohmann::json Value = nullptr)
    {
        return FInvokeResult{true, "", std::move(Value)};
    }
    static FInvokeResult Fail(std::string Error) { return FInvokeResult{false, std::move(Error), nullptr}; }
};

// The name and default of one parameter, as a function's registration gives them: Param("Name"),
// Param("Count", 3). Types and out-parameters come from the C++ signature.
struct FReflectedParam
{
    std::string Name;
    std::optional<nlohmann::json> Default;
};
inline FReflectedParam Param(std::string Name)
{
    return FReflectedParam{std::move(Name), std::nullopt};
}
inline FReflectedParam Param(std::string Name, nlohmann::json Default)
{
    return FReflectedParam{std::move(Name), std::move(Default)};
}

// How CallNative fills one in-parameter's slot (constructed, holding its type's default): Given when it wrote
// the caller's value, Missing when the caller gave none (the parameter's default applies), Failed with Error.
enum class EArgumentFill
{
    Given,
    Missing,
    Failed,
};
using FArgumentFiller =
    std::function<EArgumentFill(const FProperty& Parameter, size_t Position, void* Slot, std::string& Error)>;
// Reads the return value and each out-parameter (in order) from the block after the call; it may move the
// value out, since the block is destroyed next.
using FResultReader = std::function<void(const FProperty& Parameter, void* Value)>;
// Runs the native call itself (Run) between filling and reading, for callers that must let go of something
// meanwhile (Python releases its interpreter lock around native work that may wait).
using FInvokeWrapper = std::function<void(const std::function<void()>& Run)>;

class UFunction
{
  public:
    using FNativeThunk = std::function<void(UObject* Self, void* Parms)>;

    std::string Name;                               // reflected name, e.g. "CallAction"
    uint32_t Flags = 0;                             // EFunctionFlags
    FMetadataMap Metadata;                          // Category, ToolTip, ScriptName, ...
    std::vector<std::unique_ptr<FProperty>> Params; // in order; the return value (CPF_ReturnParm) last
    size_t ParmsSize = 0;
    size_t ParmsAlignment = 1;
    FNativeThunk Native;                // reads the block, calls the C++ function, writes results
    const UClass* OwnerClass = nullptr; // set when added to a class

    const std::string& GetName() const { return Name; }
    bool IsStatic() const { return (Flags & 8u) != 0; }
    bool IsConst() const { return (Flags & 64u) != 0; }
    bool IsScriptCallable() const { return (Flags & 16u) != 0; }
    std::string GetMetadata(std::string_view Key) const;
    std::string GetScriptName() const; // ScriptName metadata, else snake_case of the name
    const FProperty* GetReturnProperty() const;
    std::vector<const FProperty*> GetParameters() const; // without the return value
    bool HasOutParams() const;
    const FProperty* FindParameter(std::string_view ParamName) const;

    // Calls the function with a parameter block laid out as Params describe. Self is ignored for static
    // functions.
    void Invoke(UObject* Self, void* Parms) const;

    // Args: a JSON array of the in-parameters in order (defaults fill missing trailing ones) or an object
    // keyed by parameter name. Checks Self against the owning class. Never throws.
    FInvokeResult Call(UObject* Self, const nlohmann::json& Args) const;

    // The same call with the arguments written straight into the parameter block by Fill, and the results
    // read from it by Read, without the value form in between (Python's arrays of vectors cross this way).
    // The result's Value stays null. Never throws.
    FInvokeResult CallNative(UObject* Self, const FArgumentFiller& Fill, const FResultReader& Read,
                             const FInvokeWrapper& AroundInvoke = {}) const;
};

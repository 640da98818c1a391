#pragma once

// The one edit pipeline: Modify -> PreEditChange -> write -> PostEditChangeProperty -> the global
// OnObjectPropertyChanged. Edits from scripts and the details panel honour ClampMin/ClampMax and read-only
// flags; native code writes members directly and is never clamped. Loading uses its own path (no
// notifications).

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

class UObject;
class FPropertyType;
struct FProperty;

enum class EPropertyEditSource
{
    Script,       // set_editor_property from Python
    DetailsPanel, // an edit in the details panel
};

// Why an edit or a read failed: scripts raise AttributeError for a name that is not there, ValueError
// otherwise.
enum class EPropertyEditFailure
{
    None,
    NotFound, // no such property, or no such member of a struct property
    Refused,  // read-only, not editable, a value that does not parse, a destroyed object
};

struct FPropertyEditResult
{
    bool bOk = false;
    std::string Error;
    EPropertyEditFailure Failure = EPropertyEditFailure::None;
    explicit operator bool() const { return bOk; }
};

// How the details panel shows a property now. Editable: shown editable (CPF_Edit, not EditConst) and its
// EditCondition holds. Visible: shown at all; a property whose condition is false and that carries
// EditConditionHides is hidden. A condition that cannot be evaluated (malformed, or naming what the object
// does not have) leaves the property uneditable with the reason in Error, never editable by default.
struct FDetailsRowState
{
    bool bVisible = true;
    bool bEditable = true;
    std::string Error;
};

namespace FPropertyEdit
{
FDetailsRowState GetDetailsRowState(const UObject* Object, const FProperty& Property);

// Path: a property ("BoxSizeMeters", or its script name "box_size_meters"), or a member of a struct property
// ("BoxSizeMeters.X"). Value in the value form. Nothing changes and no notification is sent on failure.
FPropertyEditResult SetValue(UObject* Object, std::string_view Path, const nlohmann::json& Value,
                             EPropertyEditSource Source = EPropertyEditSource::Script);
// The same edit from a value already in memory: Type must be the leaf's own type descriptor (an FVector for
// "Offset", a double for "Offset.X"); NaN and infinity are refused and clamps apply as for SetValue. Scripts
// write single values this way without the value form.
FPropertyEditResult SetNativeValue(UObject* Object, std::string_view Path, const FPropertyType* Type,
                                   const void* Value,
                                   EPropertyEditSource Source = EPropertyEditSource::Script);
// The property or struct member at Path, and where its value is, for reading it in place.
FPropertyEditResult FindValue(const UObject* Object, std::string_view Path, const FProperty*& OutLeaf,
                              const void*& OutValue);
// Reads a property or struct member in the value form.
FPropertyEditResult GetValue(const UObject* Object, std::string_view Path, nlohmann::json& OutValue);
// Applies ClampMin/ClampMax of Property to numbers inside Value (struct members and array elements too).
nlohmann::json ClampToMetadata(const FProperty& Property, const nlohmann::json& Value);
// Sends the pre/post notifications around a native change made by Change (e.g. an editor operation that sets
// several members), recording the object for undo.
void NotifyAround(UObject* Object, const FProperty* Property, const std::function<void()>& Change);
} // namespace FPropertyEdit

#pragma once
// How the rig helper actors describe their reflected properties: category, tooltip, clamps, edit conditions.

#include "object/ObjectFlags.h"
#include "object/Property.h"

#include <string>
#include <string_view>

namespace TarvixRigMetadata
{
// Shown in the details panel but not editable there or from scripts, drawn inline (component references).
inline constexpr EPropertyFlags VisibleInline =
    CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_SkipSerialization;

inline FMetadataMap Meta(std::string_view Category, std::string_view ToolTip = {})
{
    FMetadataMap Metadata{{"Category", std::string(Category)}};
    if (!ToolTip.empty())
    {
        Metadata.emplace("ToolTip", std::string(ToolTip));
    }
    return Metadata;
}

inline FMetadataMap With(FMetadataMap Metadata, std::string Key, std::string_view Value)
{
    Metadata.emplace(std::move(Key), std::string(Value));
    return Metadata;
}

inline FMetadataMap Clamped(FMetadataMap Metadata, std::string_view Min, std::string_view Max = {})
{
    Metadata.emplace("ClampMin", std::string(Min));
    if (!Max.empty())
    {
        Metadata.emplace("ClampMax", std::string(Max));
    }
    return Metadata;
}

// Editable only while Condition holds.
inline FMetadataMap EditWhen(FMetadataMap Metadata, std::string_view Condition)
{
    return With(std::move(Metadata), "EditCondition", Condition);
}

// Never shown nor edited by hand (the condition "false" with the condition-hides flag); scripts set it.
inline FMetadataMap NeverByHand(FMetadataMap Metadata, std::string_view FalseCondition)
{
    Metadata = EditWhen(std::move(Metadata), FalseCondition);
    Metadata.emplace("EditConditionHides", "");
    return Metadata;
}

inline FMetadataMap Inline(FMetadataMap Metadata)
{
    return With(std::move(Metadata), "EditInline", "true");
}
} // namespace TarvixRigMetadata

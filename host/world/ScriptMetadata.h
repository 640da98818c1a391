#pragma once

// How the world's classes describe their script-callable functions: the flags (queries are pure), and the
// metadata the editor shows (Category, ToolTip) with the script name where the reflected name is not the one
// scripts use (K2_SetActorLocation is set_actor_location).

#include "object/Property.h"

#include <cstdint>
#include <string>

namespace WorldScript
{
inline constexpr uint32_t Callable = FUNC_BlueprintCallable;
inline constexpr uint32_t Pure = FUNC_BlueprintCallable | FUNC_BlueprintPure;

inline FMetadataMap Meta(std::string Category, std::string ToolTip, std::string ScriptName = {})
{
    FMetadataMap Metadata{{"Category", std::move(Category)}, {"ToolTip", std::move(ToolTip)}};
    if (!ScriptName.empty())
    {
        Metadata.emplace("ScriptName", std::move(ScriptName));
    }
    return Metadata;
}
} // namespace WorldScript

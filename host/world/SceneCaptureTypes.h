#pragma once

// What a scene capture writes (its capture source), which primitives it draws, the show flags it overrides
// and the post-process settings it applies.

#include "core/Math/Color.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ESceneCaptureSource
{
enum Type : uint8_t
{
    SCS_SceneColorHDR,        // linear scene colour, alpha 1 - coverage
    SCS_SceneColorHDRNoAlpha, // linear scene colour, alpha 0
    SCS_FinalColorLDR,        // the final colour, tone mapped for display
    SCS_SceneColorSceneDepth, // linear colour in RGB, scene depth in A
    SCS_SceneDepth,           // scene depth (centimetres along the view axis) in R
    SCS_DeviceDepth,          // the reversed device depth (1 at the near plane, 0 at infinity) in R
    SCS_Normal,               // world-space normal in RGB
    SCS_BaseColor,            // material base colour in RGB
    SCS_FinalColorHDR,        // the final colour before display encoding
    SCS_FinalToneCurveHDR,    // as SCS_FinalColorHDR
};
} // namespace ESceneCaptureSource

// Which primitives a capture draws: all of the scene's (the legacy and scene modes are alike here), or only
// the components of its show-only actors.
enum class ESceneCapturePrimitiveRenderMode : uint8_t
{
    PRM_LegacySceneCapture,
    PRM_RenderScenePrimitives,
    PRM_UseShowOnlyList,
};

// One show flag switched on or off for a capture ("StaticMeshes", "Lighting", ...).
struct FEngineShowFlagsSetting
{
    std::string ShowFlagName;
    bool Enabled = false;

    bool operator==(const FEngineShowFlagsSetting& Other) const
    {
        return ShowFlagName == Other.ShowFlagName && Enabled == Other.Enabled;
    }
};

// The post-process settings a capture applies, scaled by its blend weight: the exposure bias (in stops) and a
// colour tint of the final image.
struct FPostProcessSettings
{
    bool bOverride_AutoExposureBias = false;
    float AutoExposureBias = 0.0f;
    bool bOverride_SceneColorTint = false;
    FLinearColor SceneColorTint = FLinearColor::White;

    bool operator==(const FPostProcessSettings& Other) const
    {
        return bOverride_AutoExposureBias == Other.bOverride_AutoExposureBias &&
               AutoExposureBias == Other.AutoExposureBias &&
               bOverride_SceneColorTint == Other.bOverride_SceneColorTint &&
               SceneColorTint == Other.SceneColorTint;
    }
};

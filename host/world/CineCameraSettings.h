#pragma once

// The settings of a cinematic camera: its filmback (the sensor), its lens (the focal lengths and apertures
// it allows) and how it focuses. Sizes and distances as the editor gives them: sensors and focal lengths in
// mm, focus distances in cm.

#include "core/Math/Color.h"

#include <cstdint>

// How a cinematic camera chooses its focus distance.
enum class ECameraFocusMethod : uint8_t
{
    DoNotOverride, // leaves the depth of field of post-process volumes alone
    Manual,        // the focus distance is ManualFocusDistance
    Tracking,      // the focus follows an object
    Disable,       // no depth of field
};

struct FCameraFilmbackSettings
{
    // Horizontal size of the sensor, in mm.
    float SensorWidth = 23.76f;
    // Vertical size of the sensor, in mm.
    float SensorHeight = 13.365f;
    // SensorWidth / SensorHeight, kept by RecalcSensorAspectRatio; never set by hand.
    float SensorAspectRatio = 23.76f / 13.365f;

    void RecalcSensorAspectRatio()
    {
        SensorAspectRatio = SensorHeight > 0.0f ? SensorWidth / SensorHeight : 0.0f;
    }
};

struct FCameraLensSettings
{
    float MinFocalLength = 4.0f;
    float MaxFocalLength = 1000.0f;
    // The widest aperture (smallest f-number) and the narrowest.
    float MinFStop = 1.2f;
    float MaxFStop = 22.0f;
    // Shortest distance the lens focuses at, in cm.
    float MinimumFocusDistance = 15.0f;
    // Horizontal squeeze of an anamorphic lens (1 for a spherical lens).
    float SqueezeFactor = 1.0f;
    int32_t DiaphragmBladeCount = 7;
};

struct FCameraFocusSettings
{
    ECameraFocusMethod FocusMethod = ECameraFocusMethod::Manual;
    // The focus distance in Manual mode, in cm.
    float ManualFocusDistance = 100000.0f;
    bool bSmoothFocusChanges = false;
    float FocusSmoothingInterpSpeed = 8.0f;
    // Added to whatever distance the method gives, in cm.
    float FocusOffset = 0.0f;
    bool bDrawDebugFocusPlane = false;
    FColor DebugFocusPlaneColor = FColor(102, 26, 204, 153);
};

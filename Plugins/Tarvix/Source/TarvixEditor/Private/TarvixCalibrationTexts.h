#pragma once
// Every fixed text of the calibration and capture services: reflected descriptions, result keys' fixed
// values, failure messages and the panorama capture's temporary actor.

#include "TarvixHelperTag.h"

#include <string_view>

namespace TarvixCalibrationTexts
{
using std::string_view;

inline constexpr string_view RenderingCategory = "Tarvix|Rendering";
inline constexpr string_view CameraCalibrationTooltip =
    "Read the constrained camera projection with the engine's own float/FOV path.";
inline constexpr string_view CaptureCalibrationTooltip =
    "Read the actual capture's world axes and renderer projection for alignment.";
inline constexpr string_view ConfigureProjectionTooltip =
    "Match an auxiliary capture to the authoritative beauty camera intrinsics.";
inline constexpr string_view EquirectangularTooltip =
    "GPU cube capture and GPU longitude/latitude unwrap; one full 2:1 RGB image.";

inline constexpr string_view ProjectionSource = "FMinimalViewInfo::CalculateProjectionMatrix";

// Camera calibration.
inline constexpr string_view CameraNeedsArguments =
    "Camera calibration requires a camera and positive output dimensions on the editor thread.";
inline constexpr string_view CameraNotConstrained =
    "Beauty calibration requires a perspective camera constrained to the output aspect ratio.";
inline constexpr string_view CameraNotPinhole =
    "Camera projection is not a finite perspective pinhole matrix.";

// Capture alignment.
inline constexpr string_view CaptureNotAlignable =
    "Alignment requires a perspective capture with a render target and zero overscan.";
inline constexpr string_view CaptureNotPinhole =
    "The capture projection is not a finite perspective pinhole matrix.";
inline constexpr string_view ConfigureNeedsArguments = "Matching capture projection requires finite positive "
                                                       "intrinsics and a render target on the editor thread.";
inline constexpr string_view ConfigureBadPrincipalPoint =
    "Capture dimensions and principal point are invalid.";

// The panorama's temporary cube capture.
inline constexpr string_view PanoramaCaptureLabel = "__Tarvix_PanoramaCapture";
inline constexpr string_view HelperTag = TarvixHelperTag;
} // namespace TarvixCalibrationTexts

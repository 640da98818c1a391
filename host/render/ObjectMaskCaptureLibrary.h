#pragma once

// UObjectMaskCaptureLibrary ("unreal.ObjectMaskCaptureLibrary"): which components a capture's frame contains.
// A capability of this editor's renderer: the capture's view rendered with one id per component, written as a
// PNG (a distinct colour per id, black for the sky) and a JSON legend:
//   {"width": W, "height": H, "components": [{"id": 1, "component": "<path>", "pixel_count": n}, ...],
//    "sky_pixel_count": n}
// in which the pixel counts add up to W x H.

#include "core/Math/Color.h"
#include "object/ObjectMacros.h"

#include <cstdint>
#include <string>

class USceneCaptureComponent2D;

class UObjectMaskCaptureLibrary : public UObject
{
    GENERATED_BODY()

  public:
    // Renders the capture's object mask at its target's size; "" when both files were written, else why not.
    static std::string CaptureObjectMask(USceneCaptureComponent2D* Capture, const std::string& ImagePath,
                                         const std::string& LegendPath);
    // The colour of an id in the mask image: black for 0, else a bright colour that differs for nearby ids.
    static FColor MaskColor(uint32_t Id);
};

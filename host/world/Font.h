#pragma once

// UFont: a font the canvas writes text in: a family name that the drawing code looks up among the system's
// fonts, and a size in pixels (em height at DPI scale 1).

#include "object/ObjectMacros.h"

#include <string>

class UFont : public UObject
{
    GENERATED_BODY()

  public:
    std::string FontFamily = "DejaVu Sans";
    float Size = 10.0f;
    bool bBold = false;

    // The size of Text written in this font at Scale, in pixels, for layout without a drawing surface:
    // widths are estimated from an average advance, heights are the line height.
    void GetStringSize(const std::string& Text, double Scale, double& OutWidth, double& OutHeight) const;
};

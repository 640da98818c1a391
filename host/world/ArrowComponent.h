#pragma once

// UArrowComponent: an editor arrow along the component's forward axis (local +X), drawn in its colour as a
// shaft with a head. Its length is ArrowLength scaled by ArrowSize, in centimetres before the component's
// own scale.

#include "core/Math/Color.h"
#include "world/PrimitiveComponent.h"

class UArrowComponent : public UPrimitiveComponent
{
    GENERATED_BODY()

  public:
    // Stores the colour as the 8-bit sRGB colour the arrow is drawn in.
    void SetArrowColor(FLinearColor NewColor) { ArrowColor = NewColor.ToFColor(true); }
    void SetArrowFColor(FColor NewColor) { ArrowColor = NewColor; }
    void SetArrowSize(float NewSize) { ArrowSize = NewSize; }
    void SetArrowLength(float NewLength) { ArrowLength = NewLength; }

    // The drawn length in centimetres along local +X, before the component's scale.
    double GetDrawnLength() const { return double(ArrowLength) * double(ArrowSize); }

    FColor ArrowColor = FColor::Red;
    float ArrowSize = 1.0f;
    float ArrowLength = 80.0f;
};

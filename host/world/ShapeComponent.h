#pragma once

// UShapeComponent: a primitive that is a simple geometric shape (box, sphere). It draws no triangles; the
// editor shows it as an outline in ShapeColor, LineThickness wide.

#include "core/Math/Color.h"
#include "world/PrimitiveComponent.h"

class UShapeComponent : public UPrimitiveComponent
{
    GENERATED_BODY()

  public:
    void SetLineThickness(float Thickness);

    // The outline colour in the editor's viewports.
    FColor ShapeColor = FColor(223, 149, 157, 255);
    // Width of the outline in pixels; 0 draws the thinnest line.
    float LineThickness = 0.0f;
};

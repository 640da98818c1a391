#pragma once

// Painting a viewport's layers onto a Cairo image: the HUD canvas's tiles and labels, and outline segments
// already projected to pixels.

#include "core/Math/Color.h"
#include "core/Math/Vector2D.h"

#include <cairo.h>

class FCanvas;

namespace CairoPainting
{
// A linear colour as the sRGB source colour Cairo blends with.
void SetLinearColor(cairo_t* Cairo, const FLinearColor& Color);
// One line from A to B (pixels) in Color, Width pixels wide.
void Line(cairo_t* Cairo, const FVector2D& A, const FVector2D& B, const FColor& Color, double Width);
// Every tile and label the canvas recorded, in drawing order, at the canvas's DPI scale.
void Hud(cairo_t* Cairo, const FCanvas& Canvas);
} // namespace CairoPainting

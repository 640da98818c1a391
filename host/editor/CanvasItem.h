#pragma once

// What a canvas draws: rectangles (tiles) and text, in pixels from the top-left corner of the viewport. Items
// are values; FCanvas::DrawItem records a copy with the hit proxy current at that moment.

#include "core/Math/Color.h"
#include "core/Math/Vector2D.h"
#include "core/Text.h"

class UFont;

// How an item's colour meets what is below it.
enum ESimpleElementBlendMode : uint8_t
{
    SE_BLEND_Opaque = 0,
    SE_BLEND_Masked,
    SE_BLEND_Translucent,
    SE_BLEND_Additive,
};

class FCanvasItem
{
  public:
    explicit FCanvasItem(const FVector2D& InPosition) : Position(InPosition) {}
    virtual ~FCanvasItem() = default;
    void SetColor(const FLinearColor& InColor) { Color = InColor; }

    FVector2D Position;
    FLinearColor Color = FLinearColor::White;
    ESimpleElementBlendMode BlendMode = SE_BLEND_Opaque;
};

// A filled rectangle: Position is its top-left corner, Size its width and height.
class FCanvasTileItem : public FCanvasItem
{
  public:
    FCanvasTileItem(const FVector2D& InPosition, const FVector2D& InSize, const FLinearColor& InColor)
        : FCanvasItem(InPosition), Size(InSize)
    {
        Color = InColor;
    }

    FVector2D Size;
};

// A line of text at Position (its top-left corner, or its centre on the axes with bCentreX / bCentreY), in
// Font at Scale, with an optional shadow one pixel down and to the right.
class FCanvasTextItem : public FCanvasItem
{
  public:
    FCanvasTextItem(const FVector2D& InPosition, const FText& InText, UFont* InFont,
                    const FLinearColor& InColor)
        : FCanvasItem(InPosition), Text(InText), Font(InFont)
    {
        Color = InColor;
    }
    void EnableShadow(const FLinearColor& InColor, const FVector2D& InOffset = FVector2D(1.0, 1.0))
    {
        bShadow = true;
        ShadowColor = InColor;
        ShadowOffset = InOffset;
    }

    FText Text;
    UFont* Font = nullptr;
    FVector2D Scale = FVector2D(1.0, 1.0);
    bool bCentreX = false;
    bool bCentreY = false;
    bool bShadow = false;
    FLinearColor ShadowColor = FLinearColor::Black;
    FVector2D ShadowOffset = FVector2D(1.0, 1.0);
};

#include "viewportpicture/CairoPainting.h"

#include "editor/Canvas.h"
#include "world/Font.h"
#include "world/SRGBEncode.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace
{
double Encode(float Linear)
{
    return SRGBEncode::Exact(std::clamp(std::isfinite(Linear) ? Linear : 0.0f, 0.0f, 1.0f));
}

void Tile(cairo_t* Cairo, const FCanvas& Canvas, const FCanvas::FItem& Item)
{
    const FCanvasTileItem& Tile = std::get<FCanvasTileItem>(Item);
    FVector2D Min, Size;
    Canvas.GetPixelRect(Item, Min, Size);
    FLinearColor Color = Tile.Color;
    if (Tile.BlendMode == SE_BLEND_Opaque)
    {
        Color.A = 1.0f;
    }
    cairo_set_operator(Cairo, Tile.BlendMode == SE_BLEND_Additive ? CAIRO_OPERATOR_ADD : CAIRO_OPERATOR_OVER);
    CairoPainting::SetLinearColor(Cairo, Color);
    cairo_rectangle(Cairo, Min.X, Min.Y, Size.X, Size.Y);
    cairo_fill(Cairo);
    cairo_set_operator(Cairo, CAIRO_OPERATOR_OVER);
}

void Text(cairo_t* Cairo, float DPIScale, const FCanvasTextItem& Text)
{
    const UFont* Font = Text.Font;
    const std::string& Line = Text.Text.ToString();
    if (!Font || Line.empty())
    {
        return;
    }
    cairo_select_font_face(Cairo, Font->FontFamily.c_str(), CAIRO_FONT_SLANT_NORMAL,
                           Font->bBold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(Cairo, Font->Size * Text.Scale.Y * DPIScale);
    cairo_text_extents_t Ink;
    cairo_text_extents(Cairo, Line.c_str(), &Ink);
    cairo_font_extents_t Face;
    cairo_font_extents(Cairo, &Face);
    // Position is the text's top-left corner, or its centre on a centred axis (by the ink's width and the
    // font's line height, so labels of one font share a baseline).
    const FVector2D At = Text.Position * DPIScale;
    const double X = Text.bCentreX ? At.X - Ink.width / 2 - Ink.x_bearing : At.X;
    const double Y = Text.bCentreY ? At.Y + (Face.ascent - Face.descent) / 2 : At.Y + Face.ascent;
    if (Text.bShadow)
    {
        CairoPainting::SetLinearColor(Cairo, Text.ShadowColor);
        cairo_move_to(Cairo, X + Text.ShadowOffset.X * DPIScale, Y + Text.ShadowOffset.Y * DPIScale);
        cairo_show_text(Cairo, Line.c_str());
    }
    CairoPainting::SetLinearColor(Cairo, Text.Color);
    cairo_move_to(Cairo, X, Y);
    cairo_show_text(Cairo, Line.c_str());
}
} // namespace

void CairoPainting::SetLinearColor(cairo_t* Cairo, const FLinearColor& Color)
{
    cairo_set_source_rgba(Cairo, Encode(Color.R), Encode(Color.G), Encode(Color.B),
                          std::isfinite(Color.A) ? std::clamp(Color.A, 0.0f, 1.0f) : 1.0f);
}

void CairoPainting::Line(cairo_t* Cairo, const FVector2D& A, const FVector2D& B, const FColor& Color,
                         double Width)
{
    cairo_set_source_rgba(Cairo, Color.R / 255.0, Color.G / 255.0, Color.B / 255.0, Color.A / 255.0);
    cairo_set_line_width(Cairo, Width);
    cairo_set_line_cap(Cairo, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(Cairo, A.X, A.Y);
    cairo_line_to(Cairo, B.X, B.Y);
    cairo_stroke(Cairo);
}

void CairoPainting::Hud(cairo_t* Cairo, const FCanvas& Canvas)
{
    for (const FCanvas::FRecord& Record : Canvas.GetRecords())
    {
        if (std::holds_alternative<FCanvasTileItem>(Record.Item))
        {
            Tile(Cairo, Canvas, Record.Item);
        }
        else
        {
            Text(Cairo, Canvas.GetDPIScale(), std::get<FCanvasTextItem>(Record.Item));
        }
    }
}

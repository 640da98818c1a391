#include "editor/Canvas.h"

#include "world/Font.h"

void FCanvas::GetPixelRect(const FItem& Item, FVector2D& OutMin, FVector2D& OutSize) const
{
    if (const FCanvasTileItem* Tile = std::get_if<FCanvasTileItem>(&Item))
    {
        OutMin = Tile->Position * DPIScale;
        OutSize = Tile->Size * DPIScale;
        return;
    }
    const FCanvasTextItem& Text = std::get<FCanvasTextItem>(Item);
    double Width = 0.0, Height = 0.0;
    if (Text.Font)
    {
        Text.Font->GetStringSize(Text.Text.ToString(), Text.Scale.Y, Width, Height);
    }
    FVector2D Min = Text.Position;
    Min.X -= Text.bCentreX ? Width * 0.5 : 0.0;
    Min.Y -= Text.bCentreY ? Height * 0.5 : 0.0;
    OutMin = Min * DPIScale;
    OutSize = FVector2D(Width, Height) * DPIScale;
}

std::shared_ptr<HHitProxy> FCanvas::GetHitProxyAt(const FVector2D& Pixel) const
{
    std::shared_ptr<HHitProxy> Best;
    for (const FRecord& Record : Records)
    {
        if (!Record.HitProxy || (Best && Record.HitProxy->Priority < Best->Priority))
        {
            continue;
        }
        FVector2D Min, Size;
        GetPixelRect(Record.Item, Min, Size);
        if (Pixel.X >= Min.X && Pixel.Y >= Min.Y && Pixel.X < Min.X + Size.X && Pixel.Y < Min.Y + Size.Y)
        {
            Best = Record.HitProxy;
        }
    }
    return Best;
}

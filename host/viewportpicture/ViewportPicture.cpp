#include "viewportpicture/ViewportPicture.h"

#include "editor/EditorViewportClient.h"
#include "viewportpicture/CairoPainting.h"
#include "viewportpicture/OutlineGeometry.h"
#include "world/Actor.h"
#include "world/ArrowComponent.h"
#include "world/BoxComponent.h"
#include "world/EngineGlobals.h"
#include "world/SRGBEncode.h"
#include "world/SceneRenderer.h"
#include "world/SphereComponent.h"
#include "world/SplineComponent.h"
#include "world/World.h"

#include <cairo.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace
{
// What the renderer shows where nothing was drawn: the editor's neutral backdrop.
constexpr FLinearColor Backdrop(0.05f, 0.05f, 0.06f, 1.0f);
// Lines without a thickness of their own (splines, arrows) are this many pixels wide at DPI scale 1.
constexpr double DefaultLineWidth = 1.5;

struct FOutline
{
    std::vector<FOutlineSegment> Segments;
    FColor Color;
    double Width;
};

std::vector<FOutline> CollectOutlines(const UWorld* World)
{
    std::vector<FOutline> Outlines;
    for (const AActor* Actor : World ? World->GetActors() : std::vector<AActor*>())
    {
        if (Actor->IsHiddenEd())
        {
            continue;
        }
        for (const UActorComponent* Component : Actor->GetComponents())
        {
            const USceneComponent* Scene = Cast<USceneComponent>(Component);
            if (!Scene || !Scene->IsVisible())
            {
                continue;
            }
            const FTransform Transform = Scene->GetComponentTransform();
            if (const UBoxComponent* Box = Cast<UBoxComponent>(Scene))
            {
                Outlines.push_back({OutlineGeometry::Box(Transform, Box->GetUnscaledBoxExtent()),
                                    Box->ShapeColor, std::max(1.0, double(Box->LineThickness))});
            }
            else if (const USphereComponent* Sphere = Cast<USphereComponent>(Scene))
            {
                Outlines.push_back({OutlineGeometry::Sphere(Transform, Sphere->GetScaledSphereRadius()),
                                    Sphere->ShapeColor, std::max(1.0, double(Sphere->LineThickness))});
            }
            else if (const USplineComponent* Spline = Cast<USplineComponent>(Scene))
            {
                if (!Spline->bDrawDebug)
                {
                    continue;
                }
                std::vector<FVector> Points;
                for (int32_t Index = 0; Index < Spline->GetNumberOfSplinePoints(); ++Index)
                {
                    Points.push_back(Spline->GetLocationAtSplinePoint(Index, ESplineCoordinateSpace::World));
                }
                Outlines.push_back({OutlineGeometry::Polyline(Points, Spline->IsClosedLoop()),
                                    Spline->EditorUnselectedSplineSegmentColor.ToFColor(true),
                                    DefaultLineWidth});
            }
            else if (const UArrowComponent* Arrow = Cast<UArrowComponent>(Scene))
            {
                Outlines.push_back({OutlineGeometry::Arrow(Transform, Arrow->GetDrawnLength()),
                                    Arrow->ArrowColor, DefaultLineWidth});
            }
        }
    }
    return Outlines;
}

// A segment's pixels, cut where it passes behind the near plane; false when none of it is in front.
bool ProjectSegment(const FSceneView& View, const FOutlineSegment& Segment, FVector2D& OutA, FVector2D& OutB)
{
    const FVector Forward = View.ViewRotation.GetNormalized().RotateVector(FVector(1, 0, 0));
    const double Near = std::max(1e-3, double(GNearClippingPlane));
    const double DepthA = (Segment.A - View.ViewLocation) | Forward;
    const double DepthB = (Segment.B - View.ViewLocation) | Forward;
    if (!(DepthA >= Near || DepthB >= Near))
    {
        return false;
    }
    FVector A = Segment.A, B = Segment.B;
    if (DepthA < Near)
    {
        A = B + (A - B) * ((DepthB - Near) / (DepthB - DepthA));
    }
    else if (DepthB < Near)
    {
        B = A + (B - A) * ((DepthA - Near) / (DepthA - DepthB));
    }
    return View.WorldToPixel(A, OutA) && View.WorldToPixel(B, OutB);
}

// The scene's colour pass into the image, the backdrop where nothing was drawn.
bool PaintScene(cairo_surface_t* Surface, const FSceneView& View, std::string& OutError)
{
    FSceneRenderView RenderView;
    RenderView.World = View.World;
    RenderView.Location = View.ViewLocation;
    RenderView.Rotation = View.ViewRotation;
    RenderView.ProjectionMatrix = View.ProjectionMatrix;
    RenderView.Width = View.ViewSize.X;
    RenderView.Height = View.ViewSize.Y;
    RenderView.NearClippingPlane = std::max(0.00001f, GNearClippingPlane);
    for (const AActor* Actor : View.World ? View.World->GetActors() : std::vector<AActor*>())
    {
        if (Actor->IsHiddenEd())
        {
            RenderView.HiddenActors.push_back(Actor);
        }
    }
    FSceneRenderImage Image;
    ISceneRenderer* Renderer = FSceneRendererRegistry::Get();
    if (View.World && !Renderer)
    {
        OutError = "no renderer is loaded to draw the scene";
        return false;
    }
    if (View.World && !Renderer->Render(RenderView, ESceneRenderPass::FinalColor, Image, OutError))
    {
        return false;
    }
    const float* Table = SRGBEncode::GetTable();
    cairo_surface_flush(Surface);
    unsigned char* Data = cairo_image_surface_get_data(Surface);
    const int Stride = cairo_image_surface_get_stride(Surface);
    const bool bHasImage = Image.Width == View.ViewSize.X && Image.Height == View.ViewSize.Y;
    for (int32_t Y = 0; Y < View.ViewSize.Y; ++Y)
    {
        uint32_t* Row = reinterpret_cast<uint32_t*>(Data + size_t(Y) * Stride);
        for (int32_t X = 0; X < View.ViewSize.X; ++X)
        {
            const FLinearColor Drawn = bHasImage ? Image.Pixels[size_t(Y) * Image.Width + X] : Backdrop;
            const FLinearColor C = Drawn.A > 0.0f ? Drawn : Backdrop;
            const auto Byte = [&](float Linear)
            { return uint32_t(SRGBEncode::LinearToSRGB(Linear, Table) * 255.0f + 0.5f); };
            Row[X] = 0xFF000000u | Byte(C.R) << 16 | Byte(C.G) << 8 | Byte(C.B);
        }
    }
    cairo_surface_mark_dirty(Surface);
    return true;
}
} // namespace

bool FViewportPicture::Save(FEditorViewportClient& Client, const std::string& File, std::string& OutError)
{
    namespace fs = std::filesystem;
    if (File.size() < 5 || fs::path(File).extension() != ".png")
    {
        OutError = "the picture needs a .png file name, not '" + File + "'";
        return false;
    }
    Client.Draw();
    const FSceneView View = Client.CalcSceneView();
    using FSurface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
    using FContext = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;
    FSurface Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, View.ViewSize.X, View.ViewSize.Y),
                     &cairo_surface_destroy);
    if (cairo_surface_status(Surface.get()) != CAIRO_STATUS_SUCCESS)
    {
        OutError = std::string("no picture of ") + std::to_string(View.ViewSize.X) + " x " +
                   std::to_string(View.ViewSize.Y) +
                   " pixels: " + cairo_status_to_string(cairo_surface_status(Surface.get()));
        return false;
    }
    if (!PaintScene(Surface.get(), View, OutError))
    {
        return false;
    }

    FContext Cairo(cairo_create(Surface.get()), &cairo_destroy);
    const double DPIScale = Client.GetDPIScale();
    for (const FOutline& Outline : CollectOutlines(View.World))
    {
        for (const FOutlineSegment& Segment : Outline.Segments)
        {
            FVector2D A, B;
            if (ProjectSegment(View, Segment, A, B))
            {
                CairoPainting::Line(Cairo.get(), A, B, Outline.Color, Outline.Width * DPIScale);
            }
        }
    }
    CairoPainting::Hud(Cairo.get(), *Client.GetLastCanvas());
    cairo_surface_flush(Surface.get());

    std::error_code Error;
    const fs::path Parent = fs::absolute(fs::path(File), Error).parent_path();
    fs::create_directories(Parent, Error);
    const cairo_status_t Written = cairo_surface_write_to_png(Surface.get(), File.c_str());
    if (Written != CAIRO_STATUS_SUCCESS)
    {
        OutError = "cannot write '" + File + "': " + cairo_status_to_string(Written);
        return false;
    }
    return true;
}

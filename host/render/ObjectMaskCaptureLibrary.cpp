#include "render/ObjectMaskCaptureLibrary.h"

#include "core/FileHelper.h"
#include "core/JsonSerializer.h"
#include "core/Math/Color.h"
#include "object/ClassBuilder.h"
#include "world/ImageUtils.h"
#include "world/SceneCaptureComponent2D.h"
#include "world/SceneRenderer.h"
#include "world/ScriptMetadata.h"

#include <cmath>

TARVIX_IMPLEMENT_CLASS(UObjectMaskCaptureLibrary, "/Script/Renderer")
{
    using namespace WorldScript;
    Builder.Super<UObject>().Function(
        "CaptureObjectMask", &UObjectMaskCaptureLibrary::CaptureObjectMask,
        {Param("Capture"), Param("ImagePath"), Param("LegendPath")}, Callable,
        Meta(
            "Rendering|SceneCapture",
            "Renders which component each pixel of the capture shows, as an image and a JSON legend; \"\" on "
            "success, else why not."));
}

FColor UObjectMaskCaptureLibrary::MaskColor(uint32_t Id)
{
    if (Id == 0)
    {
        return FColor(0, 0, 0, 255);
    }
    // Hues a golden angle apart, full saturation, bright.
    const double Hue = std::fmod(Id * 137.50776405003785, 360.0) / 60.0;
    const double X = 1.0 - std::abs(std::fmod(Hue, 2.0) - 1.0);
    double R = 0, G = 0, B = 0;
    switch (static_cast<int>(Hue))
    {
    case 0:
        R = 1;
        G = X;
        break;
    case 1:
        R = X;
        G = 1;
        break;
    case 2:
        G = 1;
        B = X;
        break;
    case 3:
        G = X;
        B = 1;
        break;
    case 4:
        R = X;
        B = 1;
        break;
    default:
        R = 1;
        B = X;
        break;
    }
    const auto Byte = [](double V) { return static_cast<uint8_t>(std::lround(40 + V * 215)); };
    return FColor(Byte(R), Byte(G), Byte(B), 255);
}

std::string UObjectMaskCaptureLibrary::CaptureObjectMask(USceneCaptureComponent2D* Capture,
                                                         const std::string& ImagePath,
                                                         const std::string& LegendPath)
{
    if (!IsValid(Capture))
    {
        return "No capture to render an object mask of.";
    }
    FSceneRenderView View;
    std::string Error;
    if (!Capture->BuildRenderView(View, Error))
    {
        return "The object mask cannot be rendered: " + Error + ".";
    }
    ISceneRenderer* Renderer = FSceneRendererRegistry::Get();
    FSceneRenderImage Image;
    if (!Renderer || !Renderer->Render(View, ESceneRenderPass::ObjectId, Image, Error))
    {
        return "The object mask cannot be rendered: " +
               (Renderer ? Error : std::string("no renderer is loaded")) + ".";
    }
    std::vector<FColor> Pixels(Image.Ids.size());
    uint64_t Sky = 0;
    for (size_t Index = 0; Index < Image.Ids.size(); ++Index)
    {
        Pixels[Index] = MaskColor(Image.Ids[Index]);
        Sky += Image.Ids[Index] == 0 ? 1 : 0;
    }
    std::vector<uint8_t> Png;
    if (!FImageUtils::PNGCompressImageArray(Image.Width, Image.Height, Pixels, Png, &Error))
    {
        return "The object mask image cannot be encoded: " + Error;
    }
    FJsonValue Legend = FJsonValue::object();
    Legend["width"] = Image.Width;
    Legend["height"] = Image.Height;
    FJsonValue Components = FJsonValue::array();
    for (const FSceneObjectLegendEntry& Entry : Image.Legend)
    {
        FJsonValue Item = FJsonValue::object();
        Item["id"] = Entry.Id;
        Item["component"] = Entry.ComponentPath;
        Item["pixel_count"] = Entry.PixelCount;
        const FColor Color = MaskColor(Entry.Id);
        Item["color"] = FJsonValue::array({Color.R, Color.G, Color.B});
        Components.push_back(Item);
    }
    Legend["components"] = Components;
    Legend["sky_pixel_count"] = Sky;
    if (!FFileHelper::SaveArrayToFile(Png, ImagePath))
    {
        return "Cannot write " + ImagePath;
    }
    if (!FFileHelper::SaveStringToFile(FJsonSerializer::Serialize(Legend, EJsonPrintPolicy::Pretty),
                                       LegendPath))
    {
        return "Cannot write " + LegendPath;
    }
    return "";
}

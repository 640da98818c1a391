#include "render/ImageWriteBlueprintLibrary.h"

#include "core/FileHelper.h"
#include "core/Log.h"
#include "object/ClassBuilder.h"
#include "render/DepthImages.h"
#include "render/ImageFiles.h"
#include "render/RayTracedSceneRenderer.h"
#include "world/ImageUtils.h"
#include "world/ScriptMetadata.h"
#include "world/TextureRenderTarget.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

DEFINE_LOG_CATEGORY_STATIC(LogImageWrite, Log, All);

namespace
{
bool RegisterImageWriteTypes()
{
    RegisterEnum<EDesiredImageFormat>("EDesiredImageFormat", "/Script/ImageWriteQueue")
        .Value("PNG", EDesiredImageFormat::PNG)
        .Value("JPG", EDesiredImageFormat::JPG)
        .Value("BMP", EDesiredImageFormat::BMP)
        .Value("EXR", EDesiredImageFormat::EXR);
    RegisterStruct<FImageWriteOptions>("FImageWriteOptions", "/Script/ImageWriteQueue")
        .Property("Format", &FImageWriteOptions::Format)
        .Property("CompressionQuality", &FImageWriteOptions::CompressionQuality)
        .Property("bOverwriteFile", &FImageWriteOptions::bOverwriteFile)
        .Property("bAsync", &FImageWriteOptions::bAsync);
    return true;
}
const bool bImageWriteTypes = RegisterImageWriteTypes();

bool IsSingleChannel(const UTextureRenderTarget2D* Target)
{
    return Target->RenderTargetFormat == RTF_R8 || Target->RenderTargetFormat == RTF_R16f ||
           Target->RenderTargetFormat == RTF_R32f;
}

bool IsFloat(EPixelFormat Format)
{
    return Format == PF_R32_FLOAT || Format == PF_FloatRGBA || Format == PF_A32B32G32R32F;
}

// A preview of one float channel: the nearest to the farthest finite value short of the sky, in 16 bits.
bool WriteGrayPreview(const std::string& Filename, int32_t Width, int32_t Height,
                      const std::vector<float>& Values, std::string& OutError)
{
    float Near = INFINITY;
    float Far = -INFINITY;
    for (const float Value : Values)
    {
        if (std::isfinite(Value) && Value < FRayTracedSceneRenderer::SkyDepth)
        {
            Near = std::min(Near, Value);
            Far = std::max(Far, Value);
        }
    }
    if (!(Near < Far))
    {
        Near = 0.0f;
        Far = std::isfinite(Far) && Far > 0.0f ? Far : 1.0f;
    }
    return DepthImages::WriteGray16PNG(Filename, Width, Height, DepthImages::DepthToGray16(Values, Near, Far),
                                       OutError);
}
} // namespace

TARVIX_IMPLEMENT_CLASS(UImageWriteBlueprintLibrary, "/Script/ImageWriteQueue")
{
    using namespace WorldScript;
    Builder.Super<UObject>().Function(
        "ExportToDisk", &UImageWriteBlueprintLibrary::ExportToDisk,
        {Param("Texture"), Param("Filename"), Param("Options")}, Callable,
        Meta("Editor Scripting | Image", "Writes the texture's pixels to an image file (PNG or EXR)."));
}

bool UImageWriteBlueprintLibrary::WriteTexture(UTexture* Texture, const std::string& Filename,
                                               const FImageWriteOptions& Options, std::string& OutError)
{
    UTextureRenderTarget2D* Target = Cast<UTextureRenderTarget2D>(Texture);
    if (!IsValid(Texture) || !Texture->HasPixels() || (!Target && Texture->GetPixelFormat() != PF_B8G8R8A8))
    {
        OutError = "the texture has no pixels to write";
        return false;
    }
    if (Options.Format != EDesiredImageFormat::PNG && Options.Format != EDesiredImageFormat::EXR)
    {
        OutError = "only PNG and EXR files are written";
        return false;
    }
    std::error_code Ignored;
    if (!Options.bOverwriteFile && std::filesystem::exists(Filename, Ignored))
    {
        OutError = Filename + " exists and the options keep it";
        return false;
    }
    const FTexture2DMipMap& Mip = Texture->GetMips()[0];
    const EPixelFormat Format = Texture->GetPixelFormat();
    std::vector<FLinearColor> Linear;
    if (Target && !Target->ReadLinearColorPixels(Linear))
    {
        OutError = "the render target's pixels cannot be read";
        return false;
    }
    const bool bOneChannel = Target && IsSingleChannel(Target);

    if (Options.Format == EDesiredImageFormat::EXR)
    {
        if (!Target)
        {
            OutError = "EXR files are written from render targets only";
            return false;
        }
        if (bOneChannel)
        {
            std::vector<float> Values(Linear.size());
            std::transform(Linear.begin(), Linear.end(), Values.begin(),
                           [](const FLinearColor& C) { return C.R; });
            return DepthImages::WriteFloatEXR(Filename, Mip.SizeX, Mip.SizeY, Values, OutError);
        }
        return ImageFiles::WriteRgbaEXR(Filename, Mip.SizeX, Mip.SizeY, Linear, OutError);
    }

    // PNG.
    if (Target && IsFloat(Format) && bOneChannel)
    {
        std::vector<float> Values(Linear.size());
        std::transform(Linear.begin(), Linear.end(), Values.begin(),
                       [](const FLinearColor& C) { return C.R; });
        return WriteGrayPreview(Filename, Mip.SizeX, Mip.SizeY, Values, OutError);
    }
    std::vector<FColor> Pixels(static_cast<size_t>(Mip.SizeX) * Mip.SizeY);
    if (Target && IsFloat(Format))
    {
        for (size_t Index = 0; Index < Pixels.size(); ++Index)
        {
            Pixels[Index] = Linear[Index].ToFColor(true);
        }
    }
    else if (Target)
    {
        // 8-bit texels as they are stored (the capture already encoded them for display where it should).
        if (!Target->ReadPixels(Pixels))
        {
            OutError = "the render target's pixels cannot be read";
            return false;
        }
        if (bOneChannel)
        {
            for (FColor& C : Pixels)
            {
                C = FColor(C.R, C.R, C.R, 255);
            }
        }
    }
    else
    {
        for (size_t Index = 0; Index < Pixels.size(); ++Index)
        {
            const uint8_t* T = Mip.Bytes.data() + Index * 4;
            Pixels[Index] = FColor(T[2], T[1], T[0], T[3]);
        }
    }
    std::vector<uint8_t> Png;
    if (!FImageUtils::PNGCompressImageArray(Mip.SizeX, Mip.SizeY, Pixels, Png, &OutError))
    {
        return false;
    }
    if (!FFileHelper::SaveArrayToFile(Png, Filename))
    {
        OutError = "cannot write " + Filename;
        return false;
    }
    return true;
}

void UImageWriteBlueprintLibrary::ExportToDisk(UTexture* Texture, const std::string& Filename,
                                               const FImageWriteOptions& Options)
{
    std::string Error;
    if (!WriteTexture(Texture, Filename, Options, Error))
    {
        UE_LOG(LogImageWrite, Error, "ExportToDisk %s: %s", Filename.c_str(), Error.c_str());
    }
}

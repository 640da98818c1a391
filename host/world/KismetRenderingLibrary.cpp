#include "world/KismetRenderingLibrary.h"

#include "core/Log.h"
#include "object/ClassBuilder.h"
#include "world/ScriptMetadata.h"
#include "world/Texture.h"
#include "world/TextureExport.h"

#include <filesystem>

DEFINE_LOG_CATEGORY_STATIC(LogRenderingLibrary, Log, All);

TARVIX_IMPLEMENT_CLASS(UKismetRenderingLibrary, "/Script/Engine")
{
    using namespace WorldScript;
    const nlohmann::json Black = {{"R", 0.0}, {"G", 0.0}, {"B", 0.0}, {"A", 1.0}};
    Builder.Super<UObject>()
        .Meta("ScriptName", "RenderingLibrary")
        .Function("CreateRenderTarget2D", &UKismetRenderingLibrary::CreateRenderTarget2D,
                  {Param("WorldContextObject"), Param("Width", 256), Param("Height", 256),
                   Param("Format", "RTF_RGBA16f"), Param("ClearColor", Black),
                   Param("bAutoGenerateMipMaps", false)},
                  Callable, Meta("Rendering", "Creates a new render target, cleared to the colour."))
        .Function("ClearRenderTarget2D", &UKismetRenderingLibrary::ClearRenderTarget2D,
                  {Param("WorldContextObject"), Param("TextureRenderTarget"), Param("ClearColor", Black)},
                  Callable, Meta("Rendering", "Clears the render target to the colour."))
        .Function("ReleaseRenderTarget2D", &UKismetRenderingLibrary::ReleaseRenderTarget2D,
                  {Param("TextureRenderTarget")}, Callable,
                  Meta("Rendering", "Frees the render target's pixels."))
        .Function(
            "ExportTexture2D", &UKismetRenderingLibrary::ExportTexture2D,
            {Param("WorldContextObject"), Param("Texture"), Param("FilePath"), Param("FileName")}, Callable,
            Meta("Rendering",
                 "Exports a Texture2D as an image file onto the disk: PNG for 8-bit formats, EXR for float "
                 "formats."));
}

UTextureRenderTarget2D* UKismetRenderingLibrary::CreateRenderTarget2D(UObject* WorldContextObject,
                                                                      int32_t Width, int32_t Height,
                                                                      ETextureRenderTargetFormat Format,
                                                                      FLinearColor ClearColor,
                                                                      bool bAutoGenerateMipMaps)
{
    (void)WorldContextObject;
    (void)bAutoGenerateMipMaps;
    if (Width <= 0 || Height <= 0 || Width > 16384 || Height > 16384)
    {
        UE_LOG(LogRenderingLibrary, Warning, "CreateRenderTarget2D: %d x %d is not a render target size",
               Width, Height);
        return nullptr;
    }
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>(nullptr, NAME_None, RF_Transient);
    Target->SizeX = Width;
    Target->SizeY = Height;
    Target->RenderTargetFormat = Format;
    Target->ClearColor = ClearColor;
    Target->UpdateResourceImmediate(true);
    return Target;
}

void UKismetRenderingLibrary::ClearRenderTarget2D(UObject* WorldContextObject,
                                                  UTextureRenderTarget2D* TextureRenderTarget,
                                                  FLinearColor ClearColor)
{
    (void)WorldContextObject;
    if (IsValid(TextureRenderTarget))
    {
        TextureRenderTarget->ClearColor = ClearColor;
        TextureRenderTarget->UpdateResourceImmediate(true);
    }
}

void UKismetRenderingLibrary::ReleaseRenderTarget2D(UTextureRenderTarget2D* TextureRenderTarget)
{
    if (IsValid(TextureRenderTarget))
    {
        TextureRenderTarget->ReleaseResource();
    }
}

void UKismetRenderingLibrary::ExportTexture2D(UObject* WorldContextObject, UTexture2D* Texture,
                                              const std::string& FilePath, const std::string& FileName)
{
    (void)WorldContextObject;
    if (!IsValid(Texture))
    {
        UE_LOG(LogRenderingLibrary, Error, "ExportTexture2D: no texture to export");
        return;
    }
    std::string Written;
    std::string Error;
    const std::string Path = (std::filesystem::path(FilePath) / FileName).string();
    if (!TextureExport::SaveTexture(*Texture, Path, Written, Error))
    {
        UE_LOG(LogRenderingLibrary, Error, "ExportTexture2D: %s", Error.c_str());
        return;
    }
    UE_LOG(LogRenderingLibrary, Log, "ExportTexture2D: wrote %s", Written.c_str());
}

#pragma once

// UImageWriteBlueprintLibrary ("unreal.ImageWriteBlueprintLibrary"): a texture's pixels written to an image
// file. PNG from 8-bit colour targets as they are; from float targets a preview (one channel: a 16-bit grey
// image scaled from the nearest to the farthest finite value below the sky depth; colour: clamped and display
// encoded). EXR keeps float values exactly: one channel "Y" for single-channel targets, R, G, B, A otherwise.

#include "object/ObjectMacros.h"

#include <cstdint>
#include <string>

class UTexture;

enum class EDesiredImageFormat : uint8_t
{
    PNG,
    JPG,
    BMP,
    EXR,
};

struct FImageWriteOptions
{
    EDesiredImageFormat Format = EDesiredImageFormat::EXR;
    // 0 picks the format's default.
    int32_t CompressionQuality = 0;
    bool bOverwriteFile = true;
    // The host writes at once whichever way this is set.
    bool bAsync = true;
};

class UImageWriteBlueprintLibrary : public UObject
{
    GENERATED_BODY()

  public:
    // Writes the texture's pixels to Filename in the chosen format; what cannot be written is logged and
    // leaves no file.
    static void ExportToDisk(UTexture* Texture, const std::string& Filename,
                             const FImageWriteOptions& Options);
    // The same, with the reason on failure.
    static bool WriteTexture(UTexture* Texture, const std::string& Filename,
                             const FImageWriteOptions& Options, std::string& OutError);
};

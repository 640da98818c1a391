#pragma once

// Decodes PNG (libpng) and JPEG (libjpeg-turbo) images held in memory into 8-bit BGRA texels, top row first:
// the layout of an FColor and of PF_B8G8R8A8 textures. The format is told from the bytes, not from a name.
// Sizes are checked from the image's header before its texels are allocated.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class EImageFileFormat
{
    Unknown,
    Png,
    Jpeg,
};

// The format the first bytes announce.
EImageFileFormat SniffImageFormat(const uint8_t* Data, size_t Size);
// "png" or "jpg" (the usual file extension, without the dot); "" for Unknown.
const char* ImageFileExtension(EImageFileFormat Format);

struct FImageLimits
{
    uint32_t MaxSide = 16384;                 // pixels on either side
    uint64_t MaxTexels = uint64_t(256) << 20; // width times height
};

struct FDecodedImage
{
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> BGRA; // Width * Height * 4 bytes: B, G, R, A per texel, rows top to bottom

    bool IsEmpty() const { return BGRA.empty(); }
};

// Decodes [Data, Data + Size) into Out. On failure returns false, leaves Out empty and sets OutError to the
// reason ("it is not a PNG or JPEG image", "the PNG data is damaged: ...", "the image is 20000 x 10 pixels,
// ..."). Never throws.
bool DecodeImage(const uint8_t* Data, size_t Size, FDecodedImage& Out, std::string& OutError,
                 const FImageLimits& Limits = {});

// Reads the whole file at Path (at most MaxFileBytes) into OutBytes. False with the reason ("the file does
// not exist", "it is a directory, not a file", ...); the reason never quotes the file's content.
bool ReadImageFileBytes(const std::string& Path, std::vector<uint8_t>& OutBytes, std::string& OutError,
                        uint64_t MaxFileBytes = uint64_t(1) << 30);

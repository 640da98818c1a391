#pragma once

// Textures saved as image files for people to look at: 8-bit formats as PNG (written here, with libpng),
// float formats as OpenEXR through the writer the render room registers when it loads (as it registers the
// renderer); without it a float texture cannot be saved.

#include "core/Math/Color.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class UTexture2D;

namespace TextureExport
{
using FFloatImageWriter = std::function<bool(const std::string& Path, int32_t Width, int32_t Height,
                                             const std::vector<FLinearColor>& Pixels, std::string& OutError)>;
void RegisterFloatImageWriter(FFloatImageWriter Writer);

// The file extension a texture's format is saved with: ".png" or ".exr"; empty for a format that is not
// saved.
std::string ExtensionFor(const UTexture2D& Texture);

// Writes the texture's drawn mip 0 to Path (missing folders are made). A name without an extension gets the
// format's; one with another extension, a texture without texels or a format that is not saved is refused
// with a message. OutPath is the file written.
bool SaveTexture(const UTexture2D& Texture, const std::string& Path, std::string& OutPath,
                 std::string& OutError);
} // namespace TextureExport

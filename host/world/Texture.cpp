#include "world/Texture.h"

bool UTexture::SetPixels(EPixelFormat InFormat, std::vector<FTexture2DMipMap> InMips)
{
    const size_t TexelBytes = GetPixelFormatBytes(InFormat);
    for (const FTexture2DMipMap& Mip : InMips)
    {
        if (TexelBytes == 0 || Mip.SizeX <= 0 || Mip.SizeY <= 0 ||
            Mip.Bytes.size() != static_cast<size_t>(Mip.SizeX) * static_cast<size_t>(Mip.SizeY) * TexelBytes)
        {
            return false;
        }
    }
    PixelFormat = InFormat;
    Mips = std::move(InMips);
    return true;
}

void UTexture::ReleaseResource()
{
    Mips.clear();
    Mips.shrink_to_fit();
}

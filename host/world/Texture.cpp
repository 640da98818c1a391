#include "world/Texture.h"

#include "core/Log.h"
#include "object/Package.h"
#include "world/TexturePlatformData.h"

#include <cstring>
#include <limits>
#include <new>

DEFINE_LOG_CATEGORY_STATIC(LogTexture, Log, All);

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

UTexture2D::UTexture2D() = default;
UTexture2D::~UTexture2D() = default;

UTexture2D* UTexture2D::CreateTransient(int32_t InSizeX, int32_t InSizeY, EPixelFormat InFormat,
                                        const FName& InName, std::span<const uint8_t> InImageData)
{
    const size_t TexelBytes = GetPixelFormatBytes(InFormat);
    if (InSizeX <= 0 || InSizeY <= 0 || TexelBytes == 0)
    {
        UE_LOG(LogTexture, Warning, "CreateTransient: %d x %d in pixel format %d is not a texture", InSizeX,
               InSizeY, static_cast<int>(InFormat));
        return nullptr;
    }
    const uint64_t Texels = static_cast<uint64_t>(InSizeX) * static_cast<uint64_t>(InSizeY);
    if (Texels > std::numeric_limits<int64_t>::max() / TexelBytes)
    {
        UE_LOG(LogTexture, Warning, "CreateTransient: %d x %d texels do not fit in memory", InSizeX, InSizeY);
        return nullptr;
    }
    const int64_t MipBytes = static_cast<int64_t>(Texels * TexelBytes);
    if (!InImageData.empty() && static_cast<int64_t>(InImageData.size()) != MipBytes)
    {
        UE_LOG(LogTexture, Warning, "CreateTransient: %zu bytes of image data for a mip of %lld bytes",
               InImageData.size(), static_cast<long long>(MipBytes));
        return nullptr;
    }

    UTexture2D* Texture = NewObject<UTexture2D>(GetTransientPackage(), InName, RF_Transient);
    if (!Texture)
    {
        return nullptr;
    }
    auto Data = std::make_unique<FTexturePlatformData>();
    Data->SizeX = InSizeX;
    Data->SizeY = InSizeY;
    Data->PixelFormat = InFormat;
    FTexturePlatformMip& Mip = Data->Mips.emplace_back();
    Mip.SizeX = InSizeX;
    Mip.SizeY = InSizeY;
    Mip.BulkData.Lock(LOCK_READ_WRITE);
    void* Bytes = nullptr;
    try
    {
        Bytes = Mip.BulkData.Realloc(MipBytes);
    }
    catch (const std::bad_alloc&)
    {
        UE_LOG(LogTexture, Warning, "CreateTransient: no memory for %d x %d texels", InSizeX, InSizeY);
        Texture->MarkAsGarbage();
        return nullptr;
    }
    if (!InImageData.empty())
    {
        std::memcpy(Bytes, InImageData.data(), InImageData.size());
    }
    Mip.BulkData.Unlock();
    Texture->SizeX = InSizeX;
    Texture->SizeY = InSizeY;
    Texture->PlatformData = std::move(Data);
    return Texture;
}

bool UTexture2D::UpdateResource()
{
    if (!PlatformData)
    {
        return false;
    }
    std::vector<FTexture2DMipMap> Drawn;
    Drawn.reserve(PlatformData->Mips.size());
    for (const FTexturePlatformMip& Mip : PlatformData->Mips)
    {
        if (Mip.BulkData.IsLocked())
        {
            return false;
        }
        Drawn.push_back(FTexture2DMipMap{Mip.SizeX, Mip.SizeY, Mip.BulkData.GetBytes()});
    }
    return SetPixels(PlatformData->PixelFormat, std::move(Drawn));
}

#include "world/TextureExport.h"

#include "core/FileHelper.h"
#include "core/Math/Float16.h"
#include "world/ImageUtils.h"
#include "world/Texture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace TextureExport
{
namespace
{
std::mutex WriterLock;
FFloatImageWriter& FloatWriter()
{
    static FFloatImageWriter Writer;
    return Writer;
}

bool IsFloatFormat(EPixelFormat Format)
{
    return Format == PF_A32B32G32R32F || Format == PF_FloatRGBA || Format == PF_R32_FLOAT;
}

bool IsByteFormat(EPixelFormat Format)
{
    return Format == PF_B8G8R8A8 || Format == PF_R8G8B8A8 || Format == PF_G8;
}

template <typename T> T Load(const uint8_t* At)
{
    T Value;
    std::memcpy(&Value, At, sizeof(T));
    return Value;
}

std::vector<FLinearColor> FloatPixels(EPixelFormat Format, const std::vector<uint8_t>& Bytes, size_t Texels)
{
    std::vector<FLinearColor> Pixels(Texels);
    for (size_t Texel = 0; Texel < Texels; ++Texel)
    {
        switch (Format)
        {
        case PF_A32B32G32R32F:
        {
            const uint8_t* At = Bytes.data() + Texel * 16;
            Pixels[Texel] =
                FLinearColor(Load<float>(At), Load<float>(At + 4), Load<float>(At + 8), Load<float>(At + 12));
            break;
        }
        case PF_FloatRGBA:
        {
            const uint8_t* At = Bytes.data() + Texel * 8;
            auto Half = [&](size_t Index) { return FFloat16::ToFloat(Load<uint16_t>(At + Index * 2)); };
            Pixels[Texel] = FLinearColor(Half(0), Half(1), Half(2), Half(3));
            break;
        }
        default: // PF_R32_FLOAT
            Pixels[Texel] = FLinearColor(Load<float>(Bytes.data() + Texel * 4), 0.0f, 0.0f, 1.0f);
            break;
        }
    }
    return Pixels;
}

std::vector<FColor> BytePixels(EPixelFormat Format, const std::vector<uint8_t>& Bytes, size_t Texels)
{
    std::vector<FColor> Pixels(Texels);
    for (size_t Texel = 0; Texel < Texels; ++Texel)
    {
        if (Format == PF_G8)
        {
            const uint8_t Grey = Bytes[Texel];
            Pixels[Texel] = FColor(Grey, Grey, Grey, 255);
        }
        else
        {
            const uint8_t* At = Bytes.data() + Texel * 4;
            Pixels[Texel] = Format == PF_B8G8R8A8 ? FColor(At[2], At[1], At[0], At[3])
                                                  : FColor(At[0], At[1], At[2], At[3]);
        }
    }
    return Pixels;
}
} // namespace

void RegisterFloatImageWriter(FFloatImageWriter Writer)
{
    std::lock_guard<std::mutex> Guard(WriterLock);
    FloatWriter() = std::move(Writer);
}

std::string ExtensionFor(const UTexture2D& Texture)
{
    const EPixelFormat Format = Texture.GetPixelFormat();
    return IsByteFormat(Format) ? ".png" : IsFloatFormat(Format) ? ".exr" : "";
}

bool SaveTexture(const UTexture2D& Texture, const std::string& Path, std::string& OutPath,
                 std::string& OutError)
{
    if (!Texture.HasPixels())
    {
        OutError = "the texture has no texels to save (update its resource first)";
        return false;
    }
    const std::string Extension = ExtensionFor(Texture);
    if (Extension.empty())
    {
        OutError = "textures in pixel format " + std::to_string(static_cast<int>(Texture.GetPixelFormat())) +
                   " cannot be saved as an image";
        return false;
    }
    std::filesystem::path File(Path);
    std::string Given = File.extension().string();
    std::transform(Given.begin(), Given.end(), Given.begin(),
                   [](unsigned char C) { return std::tolower(C); });
    if (Given.empty())
    {
        File += Extension;
    }
    else if (Given != Extension)
    {
        OutError = "'" + Path + "': this texture is saved as a " + Extension + " file";
        return false;
    }
    std::error_code Ignored;
    if (File.has_parent_path())
    {
        std::filesystem::create_directories(File.parent_path(), Ignored);
    }

    const FTexture2DMipMap& Mip = Texture.GetMips()[0];
    const size_t Texels = static_cast<size_t>(Mip.SizeX) * static_cast<size_t>(Mip.SizeY);
    OutPath = File.string();
    if (Extension == ".exr")
    {
        FFloatImageWriter Writer;
        {
            std::lock_guard<std::mutex> Guard(WriterLock);
            Writer = FloatWriter();
        }
        if (!Writer)
        {
            OutError = "float images cannot be written without the renderer's image writer";
            return false;
        }
        return Writer(OutPath, Mip.SizeX, Mip.SizeY, FloatPixels(Texture.GetPixelFormat(), Mip.Bytes, Texels),
                      OutError);
    }
    std::vector<uint8_t> Png;
    if (!FImageUtils::PNGCompressImageArray(
            Mip.SizeX, Mip.SizeY, BytePixels(Texture.GetPixelFormat(), Mip.Bytes, Texels), Png, &OutError))
    {
        return false;
    }
    if (!FFileHelper::SaveArrayToFile(Png, OutPath))
    {
        OutError = "'" + OutPath + "' cannot be written";
        return false;
    }
    return true;
}
} // namespace TextureExport

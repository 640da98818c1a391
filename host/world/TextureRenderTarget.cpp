#include "world/TextureRenderTarget.h"

#include "object/ClassBuilder.h"
#include "world/ParallelRange.h"
#include "world/SRGBEncode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
EPixelFormat FormatOfTarget(ETextureRenderTargetFormat Format)
{
    switch (Format)
    {
    case RTF_R8:
        return PF_G8;
    case RTF_RG8:
    case RTF_RGBA8:
    case RTF_RGBA8_SRGB:
    case RTF_RGB10A2:
        return PF_B8G8R8A8;
    case RTF_R16f:
    case RTF_RG16f:
    case RTF_RGBA16f:
        return PF_FloatRGBA;
    case RTF_R32f:
        return PF_R32_FLOAT;
    case RTF_RG32f:
    case RTF_RGBA32f:
        return PF_A32B32G32R32F;
    }
    return PF_FloatRGBA;
}

ETextureRenderTargetFormat TargetOfFormat(EPixelFormat Format)
{
    switch (Format)
    {
    case PF_G8:
        return RTF_R8;
    case PF_B8G8R8A8:
    case PF_R8G8B8A8:
        return RTF_RGBA8;
    case PF_R32_FLOAT:
        return RTF_R32f;
    case PF_A32B32G32R32F:
        return RTF_RGBA32f;
    default:
        return RTF_RGBA16f;
    }
}

// SRGBTable: the sRGB encoding table, or null for values stored as they are.
uint8_t ToByte(float Value, const float* SRGBTable)
{
    float V = std::clamp(std::isfinite(Value) ? Value : 0.0f, 0.0f, 1.0f);
    if (SRGBTable)
    {
        V = SRGBEncode::LinearToSRGB(V, SRGBTable);
    }
    return static_cast<uint8_t>(V * 255.0f + 0.5f); // rounds half up, as lround does for 0..255
}

float FromByte(uint8_t Value, bool bSRGB)
{
    const float V = Value / 255.0f;
    return bSRGB ? (V <= 0.04045f ? V / 12.92f : std::pow((V + 0.055f) / 1.055f, 2.4f)) : V;
}

// IEEE half from float, rounding to nearest; infinities and NaN kept.
uint16_t ToHalf(float Value)
{
    uint32_t Bits = 0;
    std::memcpy(&Bits, &Value, 4);
    const uint32_t Sign = (Bits >> 16) & 0x8000u;
    const int32_t Exponent = static_cast<int32_t>((Bits >> 23) & 0xFF) - 127 + 15;
    uint32_t Mantissa = Bits & 0x7FFFFFu;
    if (((Bits >> 23) & 0xFF) == 0xFF)
    {
        return static_cast<uint16_t>(Sign | 0x7C00u | (Mantissa ? 0x200u : 0u));
    }
    if (Exponent >= 31)
    {
        return static_cast<uint16_t>(Sign | 0x7C00u);
    }
    if (Exponent <= 0)
    {
        if (Exponent < -10)
        {
            return static_cast<uint16_t>(Sign);
        }
        Mantissa |= 0x800000u;
        const uint32_t Shift = static_cast<uint32_t>(14 - Exponent);
        uint32_t Half = Mantissa >> Shift;
        if ((Mantissa >> (Shift - 1)) & 1u)
        {
            ++Half;
        }
        return static_cast<uint16_t>(Sign | Half);
    }
    uint32_t Half = Sign | (static_cast<uint32_t>(Exponent) << 10) | (Mantissa >> 13);
    if (Mantissa & 0x1000u)
    {
        ++Half;
    }
    return static_cast<uint16_t>(Half);
}

float FromHalf(uint16_t Half)
{
    const uint32_t Sign = (Half & 0x8000u) << 16;
    const uint32_t Exponent = (Half >> 10) & 0x1F;
    const uint32_t Mantissa = Half & 0x3FFu;
    float Value = 0.0f;
    if (Exponent == 0)
    {
        Value = std::ldexp(static_cast<float>(Mantissa), -24);
    }
    else if (Exponent == 31)
    {
        Value = Mantissa ? NAN : INFINITY;
    }
    else
    {
        Value = std::ldexp(static_cast<float>(Mantissa | 0x400u), static_cast<int>(Exponent) - 25);
    }
    return Sign ? -Value : Value;
}

bool DecodeTexels(const FTexture2DMipMap& Mip, EPixelFormat Format, bool bSRGB,
                  std::vector<FLinearColor>& Out)
{
    const size_t Count = static_cast<size_t>(Mip.SizeX) * static_cast<size_t>(Mip.SizeY);
    if (Mip.Bytes.size() != Count * GetPixelFormatBytes(Format) || Count == 0)
    {
        return false;
    }
    Out.resize(Count);
    const uint8_t* Bytes = Mip.Bytes.data();
    for (size_t Index = 0; Index < Count; ++Index)
    {
        FLinearColor& C = Out[Index];
        switch (Format)
        {
        case PF_B8G8R8A8:
            C = FLinearColor(FromByte(Bytes[Index * 4 + 2], bSRGB), FromByte(Bytes[Index * 4 + 1], bSRGB),
                             FromByte(Bytes[Index * 4], bSRGB), Bytes[Index * 4 + 3] / 255.0f);
            break;
        case PF_R8G8B8A8:
            C = FLinearColor(FromByte(Bytes[Index * 4], bSRGB), FromByte(Bytes[Index * 4 + 1], bSRGB),
                             FromByte(Bytes[Index * 4 + 2], bSRGB), Bytes[Index * 4 + 3] / 255.0f);
            break;
        case PF_G8:
            C = FLinearColor(Bytes[Index] / 255.0f, 0.0f, 0.0f, 1.0f);
            break;
        case PF_R32_FLOAT:
        {
            float V = 0.0f;
            std::memcpy(&V, Bytes + Index * 4, 4);
            C = FLinearColor(V, 0.0f, 0.0f, 1.0f);
            break;
        }
        case PF_A32B32G32R32F:
            std::memcpy(&C, Bytes + Index * 16, 16);
            break;
        case PF_FloatRGBA:
        {
            uint16_t H[4];
            std::memcpy(H, Bytes + Index * 8, 8);
            C = FLinearColor(FromHalf(H[0]), FromHalf(H[1]), FromHalf(H[2]), FromHalf(H[3]));
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

FTexture2DMipMap ClearedMip(int32_t SizeX, int32_t SizeY, EPixelFormat Format, const FLinearColor& Clear,
                            bool bSRGB)
{
    FTexture2DMipMap Mip;
    Mip.SizeX = SizeX;
    Mip.SizeY = SizeY;
    const std::vector<FLinearColor> Pixels(static_cast<size_t>(SizeX) * static_cast<size_t>(SizeY), Clear);
    EncodeLinearTexels(Pixels, Format, bSRGB, Mip.Bytes);
    return Mip;
}
} // namespace

FLinearColor DecodeTexelValue(const uint8_t* Texel, EPixelFormat Format)
{
    switch (Format)
    {
    case PF_B8G8R8A8:
        return FLinearColor(Texel[2] / 255.0f, Texel[1] / 255.0f, Texel[0] / 255.0f, Texel[3] / 255.0f);
    case PF_R8G8B8A8:
        return FLinearColor(Texel[0] / 255.0f, Texel[1] / 255.0f, Texel[2] / 255.0f, Texel[3] / 255.0f);
    case PF_G8:
        return FLinearColor(Texel[0] / 255.0f, 0.0f, 0.0f, 1.0f);
    case PF_G16:
    {
        uint16_t V = 0;
        std::memcpy(&V, Texel, 2);
        return FLinearColor(V / 65535.0f, 0.0f, 0.0f, 1.0f);
    }
    case PF_R32_FLOAT:
    {
        float V = 0.0f;
        std::memcpy(&V, Texel, 4);
        return FLinearColor(V, 0.0f, 0.0f, 1.0f);
    }
    case PF_A32B32G32R32F:
    {
        FLinearColor C;
        std::memcpy(&C, Texel, 16);
        return C;
    }
    case PF_FloatRGBA:
    {
        uint16_t H[4];
        std::memcpy(H, Texel, 8);
        return FLinearColor(FromHalf(H[0]), FromHalf(H[1]), FromHalf(H[2]), FromHalf(H[3]));
    }
    default:
        return FLinearColor::Transparent;
    }
}

bool EncodeLinearTexels(const std::vector<FLinearColor>& Pixels, EPixelFormat Format, bool bSRGB,
                        std::vector<uint8_t>& OutBytes)
{
    const size_t TexelBytes = GetPixelFormatBytes(Format);
    if (TexelBytes == 0)
    {
        return false;
    }
    OutBytes.resize(Pixels.size() * TexelBytes);
    uint8_t* Out = OutBytes.data();
    const float* SRGB = bSRGB ? SRGBEncode::GetTable() : nullptr;
    // Image-sized conversions run on every core.
    ParallelRange(Pixels.size(), 1 << 13,
                  [&](size_t Begin, size_t End)
                  {
                      for (size_t Index = Begin; Index < End; ++Index)
                      {
                          const FLinearColor& C = Pixels[Index];
                          uint8_t* T = Out + Index * TexelBytes;
                          switch (Format)
                          {
                          case PF_B8G8R8A8:
                              T[0] = ToByte(C.B, SRGB);
                              T[1] = ToByte(C.G, SRGB);
                              T[2] = ToByte(C.R, SRGB);
                              T[3] = ToByte(C.A, nullptr);
                              break;
                          case PF_R8G8B8A8:
                              T[0] = ToByte(C.R, SRGB);
                              T[1] = ToByte(C.G, SRGB);
                              T[2] = ToByte(C.B, SRGB);
                              T[3] = ToByte(C.A, nullptr);
                              break;
                          case PF_G8:
                              T[0] = ToByte(C.R, SRGB);
                              break;
                          case PF_G16:
                          {
                              const uint16_t V =
                                  static_cast<uint16_t>(std::lround(std::clamp(C.R, 0.0f, 1.0f) * 65535.0f));
                              std::memcpy(T, &V, 2);
                              break;
                          }
                          case PF_R32_FLOAT:
                              std::memcpy(T, &C.R, 4);
                              break;
                          case PF_A32B32G32R32F:
                              std::memcpy(T, &C, 16);
                              break;
                          case PF_FloatRGBA:
                          {
                              const uint16_t H[4] = {ToHalf(C.R), ToHalf(C.G), ToHalf(C.B), ToHalf(C.A)};
                              std::memcpy(T, H, 8);
                              break;
                          }
                          default:
                              break; // every format was checked above
                          }
                      }
                  });
    return true;
}

TARVIX_IMPLEMENT_CLASS(UTextureRenderTarget, "/Script/Engine")
{
    Builder.Super<UTexture>()
        .Flags(CLASS_Abstract)
        .Property("ClearColor", &UTextureRenderTarget::ClearColor, CPF_DefaultEdit,
                  {{"Category", "TextureRenderTarget"}, {"ToolTip", "The colour the target is cleared to."}});
}

TARVIX_IMPLEMENT_CLASS(UTextureRenderTarget2D, "/Script/Engine")
{
    Builder.Super<UTextureRenderTarget>()
        .Property("SizeX", &UTextureRenderTarget2D::SizeX, CPF_DefaultEdit,
                  {{"Category", "TextureRenderTarget2D"}, {"ToolTip", "Width in pixels."}, {"ClampMin", "1"}})
        .Property(
            "SizeY", &UTextureRenderTarget2D::SizeY, CPF_DefaultEdit,
            {{"Category", "TextureRenderTarget2D"}, {"ToolTip", "Height in pixels."}, {"ClampMin", "1"}})
        .Property("RenderTargetFormat", &UTextureRenderTarget2D::RenderTargetFormat, CPF_DefaultEdit,
                  {{"Category", "TextureRenderTarget2D"}, {"ToolTip", "The format of the texels."}})
        .Property("bForceLinearGamma", &UTextureRenderTarget2D::bForceLinearGamma, CPF_DefaultEdit,
                  {{"Category", "TextureRenderTarget2D"},
                   {"ToolTip", "Store 8-bit values without sRGB encoding."}});
}

void UTextureRenderTarget2D::InitAutoFormat(uint32_t InSizeX, uint32_t InSizeY)
{
    SizeX = static_cast<int32_t>(InSizeX);
    SizeY = static_cast<int32_t>(InSizeY);
    RenderTargetFormat = RTF_RGBA16f;
}

void UTextureRenderTarget2D::InitCustomFormat(uint32_t InSizeX, uint32_t InSizeY, EPixelFormat InFormat,
                                              bool bInForceLinearGamma)
{
    SizeX = static_cast<int32_t>(InSizeX);
    SizeY = static_cast<int32_t>(InSizeY);
    RenderTargetFormat = TargetOfFormat(InFormat);
    bForceLinearGamma = bInForceLinearGamma;
}

EPixelFormat UTextureRenderTarget2D::GetFormat() const
{
    return FormatOfTarget(RenderTargetFormat);
}

void UTextureRenderTarget2D::UpdateResourceImmediate(bool bClearRenderTarget)
{
    if (SizeX <= 0 || SizeY <= 0)
    {
        ReleaseResource();
        return;
    }
    const EPixelFormat Format = GetFormat();
    const bool bSame =
        HasPixels() && PixelFormat == Format && Mips[0].SizeX == SizeX && Mips[0].SizeY == SizeY;
    if (bSame && !bClearRenderTarget)
    {
        return;
    }
    std::vector<FTexture2DMipMap> Levels;
    Levels.push_back(ClearedMip(SizeX, SizeY, Format, ClearColor, RenderTargetFormat == RTF_RGBA8_SRGB));
    SetPixels(Format, std::move(Levels));
}

bool UTextureRenderTarget2D::WriteLinearColorPixels(const std::vector<FLinearColor>& Pixels)
{
    if (SizeX <= 0 || SizeY <= 0 || Pixels.size() != static_cast<size_t>(SizeX) * static_cast<size_t>(SizeY))
    {
        return false;
    }
    const EPixelFormat Format = GetFormat();
    const bool bSRGB = RenderTargetFormat == RTF_RGBA8_SRGB;
    if (HasPixels() && PixelFormat == Format && Mips.size() == 1 && Mips[0].SizeX == SizeX &&
        Mips[0].SizeY == SizeY)
    {
        return EncodeLinearTexels(Pixels, Format, bSRGB, Mips[0].Bytes); // over the texels there are
    }
    FTexture2DMipMap Mip;
    Mip.SizeX = SizeX;
    Mip.SizeY = SizeY;
    if (!EncodeLinearTexels(Pixels, Format, bSRGB, Mip.Bytes))
    {
        return false;
    }
    std::vector<FTexture2DMipMap> Levels;
    Levels.push_back(std::move(Mip));
    return SetPixels(Format, std::move(Levels));
}

bool UTextureRenderTarget2D::ReadLinearColorPixels(std::vector<FLinearColor>& OutPixels) const
{
    return HasPixels() && DecodeTexels(Mips[0], PixelFormat, RenderTargetFormat == RTF_RGBA8_SRGB, OutPixels);
}

bool UTextureRenderTarget2D::ReadPixels(std::vector<FColor>& OutPixels) const
{
    std::vector<FLinearColor> Linear;
    if (!ReadLinearColorPixels(Linear))
    {
        return false;
    }
    // 8-bit targets give their bytes back unchanged; float targets are clamped (values as stored, not
    // encoded).
    const float* Table = RenderTargetFormat == RTF_RGBA8_SRGB ? SRGBEncode::GetTable() : nullptr;
    OutPixels.resize(Linear.size());
    for (size_t Index = 0; Index < Linear.size(); ++Index)
    {
        const FLinearColor& C = Linear[Index];
        OutPixels[Index] =
            FColor(ToByte(C.R, Table), ToByte(C.G, Table), ToByte(C.B, Table), ToByte(C.A, nullptr));
    }
    return true;
}

TARVIX_IMPLEMENT_CLASS(UTextureRenderTargetCube, "/Script/Engine")
{
    Builder.Super<UTextureRenderTarget>()
        .Property("SizeX", &UTextureRenderTargetCube::SizeX, CPF_DefaultEdit,
                  {{"Category", "TextureRenderTargetCube"},
                   {"ToolTip", "Width and height of each face."},
                   {"ClampMin", "1"}})
        .Property(
            "bHDR", &UTextureRenderTargetCube::bHDR, CPF_DefaultEdit,
            {{"Category", "TextureRenderTargetCube"}, {"ToolTip", "Half-float texels instead of 8-bit."}});
}

void UTextureRenderTargetCube::Init(uint32_t InSizeX, EPixelFormat InFormat)
{
    SizeX = static_cast<int32_t>(InSizeX);
    OverrideFormat = InFormat;
}

EPixelFormat UTextureRenderTargetCube::GetFormat() const
{
    if (OverrideFormat != PF_Unknown)
    {
        return OverrideFormat;
    }
    return bHDR ? PF_FloatRGBA : PF_B8G8R8A8;
}

void UTextureRenderTargetCube::UpdateResourceImmediate(bool bClearRenderTarget)
{
    if (SizeX <= 0)
    {
        ReleaseResource();
        return;
    }
    const EPixelFormat Format = GetFormat();
    const bool bSame = !Faces[0].Bytes.empty() && PixelFormat == Format && Faces[0].SizeX == SizeX;
    if (bSame && !bClearRenderTarget)
    {
        return;
    }
    PixelFormat = Format;
    for (FTexture2DMipMap& Face : Faces)
    {
        Face = ClearedMip(SizeX, SizeX, Format, ClearColor, false);
    }
}

bool UTextureRenderTargetCube::WriteFace(int32_t Face, const std::vector<FLinearColor>& Pixels)
{
    if (Face < 0 || Face >= 6 || SizeX <= 0 ||
        Pixels.size() != static_cast<size_t>(SizeX) * static_cast<size_t>(SizeX))
    {
        return false;
    }
    FTexture2DMipMap& Into = Faces[static_cast<size_t>(Face)];
    if (PixelFormat == GetFormat() && Into.SizeX == SizeX && Into.SizeY == SizeX &&
        Into.Bytes.size() == Pixels.size() * GetPixelFormatBytes(GetFormat()))
    {
        return EncodeLinearTexels(Pixels, GetFormat(), false, Into.Bytes); // over the texels there are
    }
    FTexture2DMipMap Mip;
    Mip.SizeX = SizeX;
    Mip.SizeY = SizeX;
    if (!EncodeLinearTexels(Pixels, GetFormat(), false, Mip.Bytes))
    {
        return false;
    }
    PixelFormat = GetFormat();
    Into = std::move(Mip);
    return true;
}

void UTextureRenderTargetCube::ReleaseResource()
{
    UTexture::ReleaseResource();
    for (FTexture2DMipMap& Face : Faces)
    {
        Face = FTexture2DMipMap();
    }
}

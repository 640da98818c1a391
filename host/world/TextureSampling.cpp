#include "world/TextureSampling.h"

#include <array>
#include <cmath>

namespace TextureSampling
{
namespace
{
const std::array<float, 256>& SRGBTable()
{
    static const std::array<float, 256> Table = []
    {
        std::array<float, 256> Values{};
        for (int I = 0; I < 256; ++I)
        {
            Values[I] = FLinearColor::SRGBToLinear(static_cast<float>(I) / 255.0f);
        }
        return Values;
    }();
    return Table;
}

// The texel coordinate below the sample and the weight of the one after it, for one axis of Size texels.
void Axis(double Coordinate, int32_t Size, int32_t& OutFirst, int32_t& OutSecond, float& OutWeight)
{
    if (!std::isfinite(Coordinate))
    {
        Coordinate = 0.0;
    }
    const double Wrapped = Coordinate - std::floor(Coordinate); // [0, 1)
    const double Texel = Wrapped * Size - 0.5;                  // [-0.5, Size - 0.5)
    const double Floor = std::floor(Texel);
    OutWeight = static_cast<float>(Texel - Floor);
    const int32_t First = static_cast<int32_t>(Floor);
    OutFirst = First < 0 ? Size - 1 : First;
    OutSecond = First + 1 >= Size ? 0 : First + 1;
}
} // namespace

float SRGBByteToLinear(uint8_t Encoded)
{
    return SRGBTable()[Encoded];
}

FLinearColor SampleBilinearWrap(const FTexture2DMipMap& Mip, double U, double V, bool bSRGB)
{
    if (Mip.SizeX <= 0 || Mip.SizeY <= 0 ||
        Mip.Bytes.size() != static_cast<size_t>(Mip.SizeX) * static_cast<size_t>(Mip.SizeY) * 4)
    {
        return FLinearColor::White;
    }
    int32_t X0, X1, Y0, Y1;
    float WX, WY;
    Axis(U, Mip.SizeX, X0, X1, WX);
    Axis(V, Mip.SizeY, Y0, Y1, WY);
    const std::array<float, 256>& Table = SRGBTable();
    auto Texel = [&](int32_t X, int32_t Y)
    {
        const uint8_t* Bytes = &Mip.Bytes[(static_cast<size_t>(Y) * Mip.SizeX + X) * 4];
        auto Colour = [&](uint8_t Byte) { return bSRGB ? Table[Byte] : Byte / 255.0f; };
        return FLinearColor(Colour(Bytes[2]), Colour(Bytes[1]), Colour(Bytes[0]), Bytes[3] / 255.0f);
    };
    const FLinearColor Top = Texel(X0, Y0) * (1.0f - WX) + Texel(X1, Y0) * WX;
    const FLinearColor Bottom = Texel(X0, Y1) * (1.0f - WX) + Texel(X1, Y1) * WX;
    return Top * (1.0f - WY) + Bottom * WY;
}
} // namespace TextureSampling

#include "world/CubemapUnwrapUtils.h"

#include "core/Log.h"
#include "world/CubeFaces.h"
#include "world/ParallelRange.h"
#include "world/TextureRenderTarget.h"

#include <algorithm>
#include <cmath>
#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogCubemapUnwrap, Log, All);

namespace
{
struct FFaceSampler
{
    const std::array<FTexture2DMipMap, 6>* Faces = nullptr;
    EPixelFormat Format = PF_Unknown;
    size_t TexelBytes = 0;
    int32_t Size = 0;

    FLinearColor Texel(int32_t Face, int32_t X, int32_t Y) const
    {
        const uint8_t* Bytes = (*Faces)[static_cast<size_t>(Face)].Bytes.data();
        return DecodeTexelValue(Bytes + (static_cast<size_t>(Y) * Size + X) * TexelBytes, Format);
    }

    // Bilinear within the face, the texel grid clamped at its edges; U, V span the face 0..1.
    FLinearColor Sample(int32_t Face, double U, double V) const
    {
        const double FX = std::clamp(U * Size - 0.5, 0.0, Size - 1.0);
        const double FY = std::clamp(V * Size - 0.5, 0.0, Size - 1.0);
        const int32_t X0 = static_cast<int32_t>(FX), Y0 = static_cast<int32_t>(FY);
        const int32_t X1 = std::min(X0 + 1, Size - 1), Y1 = std::min(Y0 + 1, Size - 1);
        const float WX = static_cast<float>(FX - X0), WY = static_cast<float>(FY - Y0);
        const auto Mix = [](const FLinearColor& A, const FLinearColor& B, float W)
        {
            return FLinearColor(A.R + (B.R - A.R) * W, A.G + (B.G - A.G) * W, A.B + (B.B - A.B) * W,
                                A.A + (B.A - A.A) * W);
        };
        return Mix(Mix(Texel(Face, X0, Y0), Texel(Face, X1, Y0), WX),
                   Mix(Texel(Face, X0, Y1), Texel(Face, X1, Y1), WX), WY);
    }
};

bool Refuse(std::vector<uint8_t>& BitsOut, FIntPoint& SizeOut, EPixelFormat& FormatOut, std::string& OutError,
            std::string Message)
{
    BitsOut.clear();
    SizeOut = FIntPoint(0, 0);
    FormatOut = PF_Unknown;
    OutError = std::move(Message);
    return false;
}
} // namespace

bool CubemapHelpers::GenerateLongLatUnwrap(const UTextureRenderTargetCube* CubeTarget,
                                           std::vector<uint8_t>& BitsOut, FIntPoint& SizeOut,
                                           EPixelFormat& FormatOut)
{
    std::string Error;
    if (!GenerateLongLatUnwrap(CubeTarget, BitsOut, SizeOut, FormatOut, Error))
    {
        UE_LOG(LogCubemapUnwrap, Warning, "GenerateLongLatUnwrap: %s", Error.c_str());
        return false;
    }
    return true;
}

bool CubemapHelpers::GenerateLongLatUnwrap(const UTextureRenderTargetCube* CubeTarget,
                                           std::vector<uint8_t>& BitsOut, FIntPoint& SizeOut,
                                           EPixelFormat& FormatOut, std::string& OutError)
{
    if (!IsValid(CubeTarget))
    {
        return Refuse(BitsOut, SizeOut, FormatOut, OutError, "no cube render target");
    }
    const int32_t Size = CubeTarget->SizeX;
    const EPixelFormat Format = CubeTarget->GetFormat();
    const size_t TexelBytes = GetPixelFormatBytes(Format);
    const auto& Faces = CubeTarget->GetFaces();
    const size_t FaceBytes = static_cast<size_t>(Size) * static_cast<size_t>(std::max(Size, 0)) * TexelBytes;
    if (Size <= 0 || TexelBytes == 0 ||
        std::any_of(Faces.begin(), Faces.end(),
                    [&](const FTexture2DMipMap& Face)
                    { return Face.SizeX != Size || Face.SizeY != Size || Face.Bytes.size() != FaceBytes; }))
    {
        return Refuse(BitsOut, SizeOut, FormatOut, OutError,
                      CubeTarget->GetPathName() + " has no texels of " + std::to_string(Size) + " x " +
                          std::to_string(Size) + " per face to unwrap");
    }
    std::vector<FLinearColor> Probe(1);
    std::vector<uint8_t> ProbeBytes;
    if (!EncodeLinearTexels(Probe, Format, false, ProbeBytes))
    {
        return Refuse(BitsOut, SizeOut, FormatOut, OutError, "the cube target's format holds no colour");
    }

    const int32_t Width = 2 * Size, Height = Size;
    const size_t RowBytes = static_cast<size_t>(Width) * TexelBytes;
    BitsOut.assign(RowBytes * static_cast<size_t>(Height), 0);
    const FFaceSampler Sampler{&Faces, Format, TexelBytes, Size};

    // The longitude of each column and latitude of each row, once.
    std::vector<double> CosLon(static_cast<size_t>(Width)), SinLon(static_cast<size_t>(Width));
    for (int32_t X = 0; X < Width; ++X)
    {
        const double Longitude = CubeFaces::LongitudeOf(X, Width);
        CosLon[static_cast<size_t>(X)] = std::cos(Longitude);
        SinLon[static_cast<size_t>(X)] = std::sin(Longitude);
    }
    const auto UnwrapRows = [&](int32_t FirstRow, int32_t EndRow)
    {
        std::vector<FLinearColor> Row(static_cast<size_t>(Width));
        std::vector<uint8_t> Encoded;
        for (int32_t Y = FirstRow; Y < EndRow; ++Y)
        {
            const double Latitude = CubeFaces::LatitudeOf(Y, Height);
            const double CosLat = std::cos(Latitude), SinLat = std::sin(Latitude);
            for (int32_t X = 0; X < Width; ++X)
            {
                const FVector Direction(CosLat * CosLon[static_cast<size_t>(X)],
                                        CosLat * SinLon[static_cast<size_t>(X)], SinLat);
                int32_t Face = 0;
                double U = 0.0, V = 0.0;
                CubeFaces::DirectionToFace(Direction, Face, U, V);
                Row[static_cast<size_t>(X)] = Sampler.Sample(Face, U, V);
            }
            EncodeLinearTexels(Row, Format, false, Encoded);
            std::memcpy(BitsOut.data() + static_cast<size_t>(Y) * RowBytes, Encoded.data(), RowBytes);
        }
    };
    ParallelRange(static_cast<size_t>(Height), 8,
                  [&](size_t First, size_t End)
                  { UnwrapRows(static_cast<int32_t>(First), static_cast<int32_t>(End)); });
    SizeOut = FIntPoint(Width, Height);
    FormatOut = Format;
    return true;
}

#include "render/DepthImages.h"

#include "world/PngEncode.h"

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfOutputFile.h>

#include <cmath>
#include <exception>
#include <fstream>

namespace
{
bool SizeMatches(int32_t Width, int32_t Height, size_t Count, std::string& OutError)
{
    if (Width <= 0 || Height <= 0 || Count != static_cast<size_t>(Width) * static_cast<size_t>(Height))
    {
        OutError = std::to_string(Count) + " values do not make an image of " + std::to_string(Width) +
                   " x " + std::to_string(Height);
        return false;
    }
    return true;
}
} // namespace

bool DepthImages::WriteFloatEXR(const std::string& Path, int32_t Width, int32_t Height,
                                const std::vector<float>& Values, std::string& OutError,
                                const char* ChannelName)
{
    if (!SizeMatches(Width, Height, Values.size(), OutError))
    {
        return false;
    }
    try
    {
        Imf::Header Header(Width, Height);
        Header.compression() = Imf::ZIP_COMPRESSION;
        Header.channels().insert(ChannelName, Imf::Channel(Imf::FLOAT));
        Imf::OutputFile File(Path.c_str(), Header);
        Imf::FrameBuffer Frame;
        Frame.insert(ChannelName,
                     Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(const_cast<float*>(Values.data())),
                                sizeof(float), sizeof(float) * static_cast<size_t>(Width)));
        File.setFrameBuffer(Frame);
        File.writePixels(Height);
    }
    catch (const std::exception& Error)
    {
        OutError = "cannot write " + Path + ": " + Error.what();
        return false;
    }
    return true;
}

std::vector<uint16_t> DepthImages::DepthToGray16(const std::vector<float>& Depths, float Near, float Far)
{
    std::vector<uint16_t> Out(Depths.size());
    const double Span = static_cast<double>(Far) - Near;
    for (size_t Index = 0; Index < Depths.size(); ++Index)
    {
        const float D = Depths[Index];
        if (!std::isfinite(D) || !(Span > 0.0) || D >= Far)
        {
            Out[Index] = !(Span > 0.0) && std::isfinite(D) && D <= Near ? 0 : 65535;
            continue;
        }
        const double T = D <= Near ? 0.0 : (D - Near) / Span;
        Out[Index] = static_cast<uint16_t>(std::lround(T * 65535.0));
    }
    return Out;
}

bool DepthImages::EncodeGray16PNG(int32_t Width, int32_t Height, const std::vector<uint16_t>& Values,
                                  std::vector<uint8_t>& OutPng, std::string& OutError)
{
    if (!SizeMatches(Width, Height, Values.size(), OutError))
    {
        OutPng.clear();
        return false;
    }
    return EncodePng(Width, Height, EPngLayout::Gray16, Values.data(), static_cast<size_t>(Width) * 2, OutPng,
                     OutError);
}

bool DepthImages::WriteGray16PNG(const std::string& Path, int32_t Width, int32_t Height,
                                 const std::vector<uint16_t>& Values, std::string& OutError)
{
    std::vector<uint8_t> Png;
    if (!EncodeGray16PNG(Width, Height, Values, Png, OutError))
    {
        return false;
    }
    std::ofstream File(Path, std::ios::binary | std::ios::trunc);
    File.write(reinterpret_cast<const char*>(Png.data()), static_cast<std::streamsize>(Png.size()));
    if (!File)
    {
        OutError = "cannot write " + Path;
        return false;
    }
    return true;
}

#include "render/ImageFiles.h"

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfOutputFile.h>

#include <exception>

bool ImageFiles::WriteRgbaEXR(const std::string& Path, int32_t Width, int32_t Height,
                              const std::vector<FLinearColor>& Pixels, std::string& OutError)
{
    if (Width <= 0 || Height <= 0 ||
        Pixels.size() != static_cast<size_t>(Width) * static_cast<size_t>(Height))
    {
        OutError = std::to_string(Pixels.size()) + " pixels do not make an image of " +
                   std::to_string(Width) + " x " + std::to_string(Height);
        return false;
    }
    static_assert(sizeof(FLinearColor) == 4 * sizeof(float), "FLinearColor is four packed floats");
    try
    {
        Imf::Header Header(Width, Height);
        Header.compression() = Imf::ZIP_COMPRESSION;
        char* Base = reinterpret_cast<char*>(const_cast<FLinearColor*>(Pixels.data()));
        const size_t Row = sizeof(FLinearColor) * static_cast<size_t>(Width);
        Imf::FrameBuffer Frame;
        const char* Names[4] = {"R", "G", "B", "A"};
        for (int Channel = 0; Channel < 4; ++Channel)
        {
            Header.channels().insert(Names[Channel], Imf::Channel(Imf::FLOAT));
            Frame.insert(Names[Channel],
                         Imf::Slice(Imf::FLOAT, Base + Channel * sizeof(float), sizeof(FLinearColor), Row));
        }
        Imf::OutputFile File(Path.c_str(), Header);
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

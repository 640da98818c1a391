#include "world/ImageUtils.h"

#include "core/Log.h"
#include "world/PngEncode.h"

DEFINE_LOG_CATEGORY_STATIC(LogImageUtils, Log, All);

bool FImageUtils::PNGCompressImageArray(int32_t Width, int32_t Height, const std::vector<FColor>& Pixels,
                                        std::vector<uint8_t>& OutPng, std::string* OutError)
{
    std::string Error;
    if (Width <= 0 || Height <= 0 ||
        Pixels.size() != static_cast<size_t>(Width) * static_cast<size_t>(Height))
    {
        Error = std::to_string(Pixels.size()) + " pixels do not make an image of " + std::to_string(Width) +
                " x " + std::to_string(Height);
        OutPng.clear();
    }
    else if (EncodePng(Width, Height, EPngLayout::BGRA8, Pixels.data(),
                       static_cast<size_t>(Width) * sizeof(FColor), OutPng, Error))
    {
        return true;
    }
    UE_LOG(LogImageUtils, Warning, "PNGCompressImageArray: %s", Error.c_str());
    if (OutError)
    {
        *OutError = Error;
    }
    return false;
}

#pragma once

// Depth images on disk: 32-bit float single-channel OpenEXR files (exact values), and 16-bit grey PNG
// previews.

#include <cstdint>
#include <string>
#include <vector>

namespace DepthImages
{
// Writes Width x Height floats (rows top to bottom) as an OpenEXR file with one 32-bit float channel
// (ChannelName, "Y" by default so that viewers show it as grey), ZIP compressed. False with OpenEXR's
// message when the size does not match or the file cannot be written.
bool WriteFloatEXR(const std::string& Path, int32_t Width, int32_t Height, const std::vector<float>& Values,
                   std::string& OutError, const char* ChannelName = "Y");

// Depths mapped for a preview: Near and nearer to 0, Far and farther (and anything not finite) to 65535,
// linearly between.
std::vector<uint16_t> DepthToGray16(const std::vector<float>& Depths, float Near, float Far);

// Width x Height 16-bit grey values (rows top to bottom) as a PNG file's bytes; false with a message.
bool EncodeGray16PNG(int32_t Width, int32_t Height, const std::vector<uint16_t>& Values,
                     std::vector<uint8_t>& OutPng, std::string& OutError);
// The same, written to Path.
bool WriteGray16PNG(const std::string& Path, int32_t Width, int32_t Height,
                    const std::vector<uint16_t>& Values, std::string& OutError);
} // namespace DepthImages

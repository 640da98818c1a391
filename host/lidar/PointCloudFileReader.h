#pragma once

// Point cloud files read into plain arrays: PLY (ASCII and binary little-endian; the vertex element's x, y
// and z, and red, green and blue when present) and XYZ text (x y z, optionally r g b, per line). A malformed
// header, a missing coordinate, a truncated body or a value that is not a number is refused with a message
// naming the file and where; nothing is half-read. No object model here.

#include "core/Math/Color.h"
#include "core/Math/Vector.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct FPointCloudFileData
{
    std::vector<FVector> Positions;
    // Empty when the file has no colours; else one per position.
    std::vector<FColor> Colors;
};

namespace PointCloudFileReader
{
// By extension (".ply" or ".xyz", ignoring case). False with OutError for an unreadable file, another
// extension or a bad file.
bool ReadFile(const std::string& Path, FPointCloudFileData& OutData, std::string& OutError);

// The formats from bytes in memory; errors name Source.
bool ParsePly(std::span<const uint8_t> Bytes, const std::string& Source, FPointCloudFileData& OutData,
              std::string& OutError);
bool ParseXyz(std::span<const uint8_t> Bytes, const std::string& Source, FPointCloudFileData& OutData,
              std::string& OutError);
} // namespace PointCloudFileReader

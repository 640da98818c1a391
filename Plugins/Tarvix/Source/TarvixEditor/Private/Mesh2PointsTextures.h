#pragma once

// Point display services: two transient square textures with one texel per point (world positions in
// centimetres as four floats, colours as sRGB bytes) for a particle system to read, and the lock that pins a
// point cloud to the world origin by setting its location offset to zero through its reflected function.

#include "core/Math/Color.h"
#include "core/Math/Vector.h"

#include <vector>

class UObject;
class UTexture2D;

namespace Mesh2PointsTextures
{
// False, both outputs null, for no points or more points than the largest side holds (23,170 x 23,170);
// false with the outputs as created when a texture cannot be made. The textures belong to the caller.
bool CreateNiagaraPositionColorTextures(const std::vector<FVector>& WorldPointsCm,
                                        const std::vector<FColor>& Colors, UTexture2D*& OutPositionTexture,
                                        UTexture2D*& OutColorTexture);

// Calls the object's own "SetLocationOffset" with the zero vector. False for a null object, one without the
// function, or one whose function takes anything but a single vector.
bool LockLidarPointCloudZeroOffset(UObject* LidarPointCloudAssetOrActor);
} // namespace Mesh2PointsTextures

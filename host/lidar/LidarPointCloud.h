#pragma once

// ULidarPointCloud: a point cloud asset of the optional LiDAR plug-in, imported from a PLY or XYZ file. Its
// points are kept in the cloud's own frame; LocationOffset is where that frame's origin lies in the file's
// (original) coordinates, so that original = point + LocationOffset. Importing re-centres the cloud on its
// bounding box by default (the offset becomes the box centre); SetLocationOffset moves the points to a new
// offset while keeping their original coordinates, so an offset of zero puts the points back where the file
// has them.

#include "core/Math/Box.h"
#include "core/Math/Color.h"
#include "core/Math/Vector.h"
#include "object/ObjectMacros.h"

#include <cstdint>
#include <string>
#include <vector>

class ULidarPointCloud : public UObject
{
    GENERATED_BODY()

  public:
    // A new cloud with the file's points; null with OutError for a file that cannot be read. bCenter
    // re-centres it on its bounding box.
    static ULidarPointCloud* CreateFromFile(const std::string& Filename, std::string& OutError,
                                            bool bCenter = true, UObject* InParent = nullptr,
                                            FName InName = NAME_None, EObjectFlags Flags = RF_NoFlags);

    // Applies the offset to this point cloud: the points move so that point + Offset stays their original
    // coordinates.
    void SetLocationOffset(FVector Offset);
    // Centres the points on their bounding box (the offset becomes the box centre in original coordinates).
    void CenterPoints();
    // Back to the file's coordinates (an offset of zero).
    void RestoreOriginalCoordinates();

    int32_t GetNumPoints() const { return static_cast<int32_t>(Positions.size()); }
    // The box around the points in the cloud's frame, or in original coordinates.
    FBox GetBounds(bool bUseOriginalCoordinates = false) const;
    const std::vector<FVector>& GetPositions() const { return Positions; }
    // Empty when the file had no colours.
    const std::vector<FColor>& GetColors() const { return Colors; }

    FVector LocationOffset = FVector::ZeroVector;

  private:
    std::vector<FVector> Positions;
    std::vector<FColor> Colors;
};

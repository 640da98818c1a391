#include "core/Math/Box.h"

#include "core/Math/Matrix.h"
#include "core/Math/Transform.h"

FBox FBox::TransformBy(const FMatrix& M) const
{
    if (!IsValid)
        return FBox();
    // The transformed centre, and an extent that sums each axis's contribution in absolute value: exactly the
    // bounds of the eight transformed corners.
    const FVector Center = GetCenter();
    const FVector Extent = GetExtent();
    const FVector NewCenter = M.TransformPosition(Center);
    FVector NewExtent;
    for (int Col = 0; Col < 3; ++Col)
        NewExtent[Col] = std::abs(Extent.X * M.M[0][Col]) + std::abs(Extent.Y * M.M[1][Col]) +
                         std::abs(Extent.Z * M.M[2][Col]);
    return FBox(NewCenter - NewExtent, NewCenter + NewExtent);
}

FBox FBox::TransformBy(const FTransform& T) const
{
    return TransformBy(T.ToMatrixWithScale());
}

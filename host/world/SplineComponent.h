#pragma once

// USplineComponent: a path through points kept in the component's frame, open or closed. The editor draws it
// as lines between its points (when bDrawDebug) in EditorUnselectedSplineSegmentColor. Editing the points
// leaves the built path as it was until UpdateSpline rebuilds it, as in the engine; the host's path is the
// polyline through the points.

#include "core/Math/Color.h"
#include "core/Math/Vector.h"
#include "world/PrimitiveComponent.h"

#include <cstdint>
#include <vector>

namespace ESplineCoordinateSpace
{
// The frame a spline point is given in.
enum Type : uint8_t
{
    Local,
    World,
};
} // namespace ESplineCoordinateSpace

class USplineComponent : public UPrimitiveComponent
{
    GENERATED_BODY()

  public:
    USplineComponent();

    void ClearSplinePoints(bool bUpdateSpline = true);
    void AddSplinePoint(FVector Position, ESplineCoordinateSpace::Type CoordinateSpace,
                        bool bUpdateSpline = true);
    void SetClosedLoop(bool bInClosedLoop, bool bUpdateSpline = true);
    bool IsClosedLoop() const { return bClosedLoop; }
    // Rebuilds the path from the points and the loop flag.
    void UpdateSpline();
    int32_t GetNumberOfSplinePoints() const { return static_cast<int32_t>(SplinePoints.size()); }
    // The point's location in CoordinateSpace; the zero vector for an index out of range.
    FVector GetLocationAtSplinePoint(int32_t PointIndex, ESplineCoordinateSpace::Type CoordinateSpace) const;
    // The length of the built path in cm (the closing segment included for a closed loop).
    float GetSplineLength() const { return BuiltLength; }
    // How often the path was rebuilt; the built path lags the points until the next UpdateSpline.
    int64_t GetUpdateCount() const { return UpdateCount; }
    void SetDrawDebug(bool bShow);
    void SetUnselectedSplineSegmentColor(FLinearColor SegmentColor);

    // A loaded path is built from the points the file gave it.
    void PostLoad() override;
    // Undo restores the points; the path is rebuilt from them.
    void PostEditUndo() override;

    // The points in the component's frame, in path order.
    std::vector<FVector> SplinePoints;
    bool bClosedLoop = false;
    bool bDrawDebug = true;
    FLinearColor EditorUnselectedSplineSegmentColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);

  private:
    void BuildPath();

    float BuiltLength = 0.0f;
    int64_t UpdateCount = 0;
};

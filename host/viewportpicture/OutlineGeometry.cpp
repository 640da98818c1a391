#include "viewportpicture/OutlineGeometry.h"

#include <cmath>

std::vector<FOutlineSegment> OutlineGeometry::Box(const FTransform& Transform, const FVector& Extent)
{
    std::vector<FOutlineSegment> Segments;
    const auto Corner = [&](int Bits)
    {
        return Transform.TransformPosition(FVector(Bits & 1 ? Extent.X : -Extent.X,
                                                   Bits & 2 ? Extent.Y : -Extent.Y,
                                                   Bits & 4 ? Extent.Z : -Extent.Z));
    };
    // Each edge joins two corners that differ in one axis bit.
    for (int Bits = 0; Bits < 8; ++Bits)
    {
        for (int Axis = 1; Axis < 8; Axis <<= 1)
        {
            if (!(Bits & Axis))
            {
                Segments.push_back({Corner(Bits), Corner(Bits | Axis)});
            }
        }
    }
    return Segments;
}

std::vector<FOutlineSegment> OutlineGeometry::Sphere(const FTransform& Transform, double Radius, int Segments)
{
    std::vector<FOutlineSegment> Lines;
    const FVector Centre = Transform.GetLocation();
    const FQuat Rotation = Transform.GetRotation();
    const FVector Axes[3][2] = {{FVector(1, 0, 0), FVector(0, 1, 0)},
                                {FVector(1, 0, 0), FVector(0, 0, 1)},
                                {FVector(0, 1, 0), FVector(0, 0, 1)}};
    Segments = Segments < 3 ? 3 : Segments;
    for (const auto& Plane : Axes)
    {
        const FVector U = Rotation.RotateVector(Plane[0]) * Radius;
        const FVector V = Rotation.RotateVector(Plane[1]) * Radius;
        FVector Previous = Centre + U;
        for (int Index = 1; Index <= Segments; ++Index)
        {
            const double Angle = 2.0 * 3.141592653589793 * Index / Segments;
            const FVector Next = Centre + U * std::cos(Angle) + V * std::sin(Angle);
            Lines.push_back({Previous, Next});
            Previous = Next;
        }
    }
    return Lines;
}

std::vector<FOutlineSegment> OutlineGeometry::Polyline(const std::vector<FVector>& Points, bool bClosed)
{
    std::vector<FOutlineSegment> Segments;
    for (size_t Index = 1; Index < Points.size(); ++Index)
    {
        Segments.push_back({Points[Index - 1], Points[Index]});
    }
    if (bClosed && Points.size() > 2)
    {
        Segments.push_back({Points.back(), Points.front()});
    }
    return Segments;
}

std::vector<FOutlineSegment> OutlineGeometry::Arrow(const FTransform& Transform, double Length)
{
    const auto At = [&](double X, double Y, double Z)
    { return Transform.TransformPosition(FVector(X, Y, Z)); };
    const double Head = Length * 0.2;
    const FVector Tip = At(Length, 0, 0);
    return {{At(0, 0, 0), Tip},
            {Tip, At(Length - Head, Head * 0.5, 0)},
            {Tip, At(Length - Head, -Head * 0.5, 0)},
            {Tip, At(Length - Head, 0, Head * 0.5)},
            {Tip, At(Length - Head, 0, -Head * 0.5)}};
}

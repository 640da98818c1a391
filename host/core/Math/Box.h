#pragma once

#include "core/Math/Vector.h"

#include <string>
#include <vector>

struct FMatrix;
struct FTransform;

// An axis-aligned box. A default box is invalid (empty); adding a point to an invalid box makes it that
// point.
struct FBox
{
    FVector Min;
    FVector Max;
    uint8_t IsValid = 0;

    // An invalid (empty) box.
    constexpr FBox() = default;
    // A valid box with these corners.
    constexpr FBox(const FVector& InMin, const FVector& InMax) : Min(InMin), Max(InMax), IsValid(1) {}
    // The smallest box holding every point (invalid for none).
    explicit FBox(const std::vector<FVector>& Points)
    {
        for (const FVector& P : Points)
            *this += P;
    }
    static FBox BuildAABB(const FVector& Origin, const FVector& Extent)
    {
        return FBox(Origin - Extent, Origin + Extent);
    }

    // Grows to hold the point.
    FBox& operator+=(const FVector& P)
    {
        if (IsValid)
        {
            Min = Min.ComponentMin(P);
            Max = Max.ComponentMax(P);
        }
        else
        {
            Min = Max = P;
            IsValid = 1;
        }
        return *this;
    }
    // Grows to hold the other box (an invalid one adds nothing).
    FBox& operator+=(const FBox& Other)
    {
        if (IsValid && Other.IsValid)
        {
            Min = Min.ComponentMin(Other.Min);
            Max = Max.ComponentMax(Other.Max);
        }
        else if (Other.IsValid)
        {
            *this = Other;
        }
        return *this;
    }
    FBox operator+(const FVector& P) const { return FBox(*this) += P; }
    FBox operator+(const FBox& Other) const { return FBox(*this) += Other; }
    bool operator==(const FBox& Other) const
    {
        return IsValid == Other.IsValid && (!IsValid || (Min == Other.Min && Max == Other.Max));
    }
    bool operator!=(const FBox& Other) const { return !(*this == Other); }
    bool Equals(const FBox& Other, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return IsValid == Other.IsValid &&
               (!IsValid || (Min.Equals(Other.Min, Tolerance) && Max.Equals(Other.Max, Tolerance)));
    }

    FVector GetCenter() const { return (Min + Max) * 0.5; }
    // Half the size.
    FVector GetExtent() const { return (Max - Min) * 0.5; }
    FVector GetSize() const { return Max - Min; }
    void GetCenterAndExtents(FVector& OutCenter, FVector& OutExtents) const
    {
        OutExtents = GetExtent();
        OutCenter = Min + OutExtents;
    }
    double GetVolume() const
    {
        const FVector S = GetSize();
        return IsValid ? S.X * S.Y * S.Z : 0.0;
    }

    // Strictly inside (false on the faces and for an invalid box).
    bool IsInside(const FVector& P) const
    {
        return IsValid && P.X > Min.X && P.X < Max.X && P.Y > Min.Y && P.Y < Max.Y && P.Z > Min.Z &&
               P.Z < Max.Z;
    }
    // Inside or on the faces.
    bool IsInsideOrOn(const FVector& P) const
    {
        return IsValid && P.X >= Min.X && P.X <= Max.X && P.Y >= Min.Y && P.Y <= Max.Y && P.Z >= Min.Z &&
               P.Z <= Max.Z;
    }
    // Other lies strictly inside this box.
    bool IsInside(const FBox& Other) const
    {
        return Other.IsValid && IsInside(Other.Min) && IsInside(Other.Max);
    }
    // The boxes overlap or touch.
    bool Intersect(const FBox& Other) const
    {
        return IsValid && Other.IsValid && Min.X <= Other.Max.X && Other.Min.X <= Max.X &&
               Min.Y <= Other.Max.Y && Other.Min.Y <= Max.Y && Min.Z <= Other.Max.Z && Other.Min.Z <= Max.Z;
    }
    // The common part of both boxes, or an invalid box when they do not intersect.
    FBox Overlap(const FBox& Other) const
    {
        if (!Intersect(Other))
            return FBox();
        return FBox(Min.ComponentMax(Other.Min), Max.ComponentMin(Other.Max));
    }

    FBox ExpandBy(double W) const { return FBox(Min - W, Max + W); }
    FBox ExpandBy(const FVector& V) const { return FBox(Min - V, Max + V); }
    FBox ShiftBy(const FVector& Offset) const { return FBox(Min + Offset, Max + Offset); }
    FBox MoveTo(const FVector& Center) const { return ShiftBy(Center - GetCenter()); }

    // The axis-aligned box around the transformed box (invalid stays invalid); M is taken as affine.
    FBox TransformBy(const FTransform& T) const;
    FBox TransformBy(const FMatrix& M) const;

    // "IsValid=true, Min=(X=.. Y=.. Z=..), Max=(X=.. Y=.. Z=..)"
    std::string ToString() const
    {
        return std::string("IsValid=") + (IsValid ? "true" : "false") + ", Min=(" + Min.ToString() +
               "), Max=(" + Max.ToString() + ")";
    }
};

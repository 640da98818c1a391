#pragma once

#include "core/Math/MathUtility.h"
#include "core/Math/Vector.h"
#include "core/Math/Vector4.h"

#include <string>

// A 4x4 double matrix in the row-vector convention: a point p transforms as p * M, so rows 0..2 are the
// images of the X, Y and Z axes and row 3 is the translation. A * B applies A first, then B.
struct FMatrix
{
    double M[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    // The identity.
    constexpr FMatrix() = default;
    // Rows (InX, 0), (InY, 0), (InZ, 0), (InW, 1).
    constexpr FMatrix(const FVector& InX, const FVector& InY, const FVector& InZ, const FVector& InW)
        : M{{InX.X, InX.Y, InX.Z, 0},
            {InY.X, InY.Y, InY.Z, 0},
            {InZ.X, InZ.Y, InZ.Z, 0},
            {InW.X, InW.Y, InW.Z, 1}}
    {
    }
    // Four full rows.
    constexpr FMatrix(const FVector4& Row0, const FVector4& Row1, const FVector4& Row2, const FVector4& Row3)
        : M{{Row0.X, Row0.Y, Row0.Z, Row0.W},
            {Row1.X, Row1.Y, Row1.Z, Row1.W},
            {Row2.X, Row2.Y, Row2.Z, Row2.W},
            {Row3.X, Row3.Y, Row3.Z, Row3.W}}
    {
    }

    static const FMatrix Identity;

    void SetIdentity() { *this = FMatrix(); }

    // Applies this matrix first, then Other.
    FMatrix operator*(const FMatrix& Other) const
    {
        FMatrix Result;
        for (int Row = 0; Row < 4; ++Row)
            for (int Col = 0; Col < 4; ++Col)
                Result.M[Row][Col] = M[Row][0] * Other.M[0][Col] + M[Row][1] * Other.M[1][Col] +
                                     M[Row][2] * Other.M[2][Col] + M[Row][3] * Other.M[3][Col];
        return Result;
    }
    FMatrix& operator*=(const FMatrix& Other) { return *this = *this * Other; }
    bool operator==(const FMatrix& Other) const
    {
        for (int Row = 0; Row < 4; ++Row)
            for (int Col = 0; Col < 4; ++Col)
                if (M[Row][Col] != Other.M[Row][Col])
                    return false;
        return true;
    }
    bool operator!=(const FMatrix& Other) const { return !(*this == Other); }
    bool Equals(const FMatrix& Other, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        for (int Row = 0; Row < 4; ++Row)
            for (int Col = 0; Col < 4; ++Col)
                if (!(std::abs(M[Row][Col] - Other.M[Row][Col]) <= Tolerance))
                    return false;
        return true;
    }

    // V * M.
    FVector4 TransformFVector4(const FVector4& V) const
    {
        FVector4 R;
        R.X = V.X * M[0][0] + V.Y * M[1][0] + V.Z * M[2][0] + V.W * M[3][0];
        R.Y = V.X * M[0][1] + V.Y * M[1][1] + V.Z * M[2][1] + V.W * M[3][1];
        R.Z = V.X * M[0][2] + V.Y * M[1][2] + V.Z * M[2][2] + V.W * M[3][2];
        R.W = V.X * M[0][3] + V.Y * M[1][3] + V.Z * M[2][3] + V.W * M[3][3];
        return R;
    }
    // (P, 1) * M, with W kept (no perspective divide); converts to FVector by dropping W.
    FVector4 TransformPosition(const FVector& P) const { return TransformFVector4(FVector4(P, 1.0)); }
    // (V, 0) * M: translation plays no part.
    FVector4 TransformVector(const FVector& V) const { return TransformFVector4(FVector4(V, 0.0)); }
    // Through the inverse (the identity when this matrix is singular).
    FVector InverseTransformPosition(const FVector& P) const { return Inverse().TransformPosition(P); }
    FVector InverseTransformVector(const FVector& V) const { return Inverse().TransformVector(V); }

    FMatrix GetTransposed() const
    {
        FMatrix Result;
        for (int Row = 0; Row < 4; ++Row)
            for (int Col = 0; Col < 4; ++Col)
                Result.M[Row][Col] = M[Col][Row];
        return Result;
    }

    double Determinant() const;
    // The inverse, or the identity when the determinant is zero or not finite (check Determinant() first
    // where a singular matrix is possible).
    FMatrix Inverse() const;

    FVector GetOrigin() const { return {M[3][0], M[3][1], M[3][2]}; }
    void SetOrigin(const FVector& Origin)
    {
        M[3][0] = Origin.X;
        M[3][1] = Origin.Y;
        M[3][2] = Origin.Z;
    }
    // Row 0, 1 or 2: the image of that axis, scale included.
    FVector GetScaledAxis(EAxis::Type Axis) const
    {
        const int Row = Axis == EAxis::Y ? 1 : (Axis == EAxis::Z ? 2 : 0);
        return {M[Row][0], M[Row][1], M[Row][2]};
    }
    FVector GetUnitAxis(EAxis::Type Axis) const { return GetScaledAxis(Axis).GetSafeNormal(); }
    FVector GetColumn(int Col) const { return {M[0][Col], M[1][Col], M[2][Col]}; }

    bool ContainsNaN() const
    {
        for (const auto& Row : M)
            for (double Value : Row)
                if (!std::isfinite(Value))
                    return true;
        return false;
    }

    // "[a b c d] [e f g h] [i j k l] [m n o p]"
    std::string ToString() const;
};

inline constexpr FMatrix FMatrix::Identity{};

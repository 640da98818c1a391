#include "core/Math/Transform.h"

namespace
{
bool HasNegativeComponent(const FVector& V)
{
    return V.X < 0.0 || V.Y < 0.0 || V.Z < 0.0;
}

bool HasZeroComponent(const FVector& V)
{
    return std::abs(V.X) <= UE_SMALL_NUMBER || std::abs(V.Y) <= UE_SMALL_NUMBER ||
           std::abs(V.Z) <= UE_SMALL_NUMBER;
}

// Splits M into scale, rotation and translation, giving each scale axis the sign of DesiredScale's. The
// callers pass signs whose product has the sign of M's determinant, so the rows left after dividing out the
// scale form a proper rotation; when M holds no shear the result reproduces M exactly.
FTransform FromMatrixWithDesiredScale(const FMatrix& M, const FVector& DesiredScale)
{
    FMatrix Unit = M;
    FVector Scale;
    for (int Row = 0; Row < 3; ++Row)
    {
        const double Sign = DesiredScale[Row] < 0.0 ? -1.0 : 1.0;
        Scale[Row] = Sign * FVector(M.M[Row][0], M.M[Row][1], M.M[Row][2]).Size();
        for (int Col = 0; Col < 3; ++Col)
            Unit.M[Row][Col] *= Sign;
    }
    return FTransform(FQuat(Unit), M.GetOrigin(), Scale);
}
} // namespace

FTransform FTransform::operator*(const FTransform& Other) const
{
    if (HasNegativeComponent(Scale3D) || HasNegativeComponent(Other.Scale3D))
        return FromMatrixWithDesiredScale(ToMatrixWithScale() * Other.ToMatrixWithScale(),
                                          Scale3D * Other.Scale3D);

    FTransform Result;
    Result.Rotation = Other.Rotation * Rotation;
    Result.Scale3D = Scale3D * Other.Scale3D;
    Result.Translation = Other.TransformPosition(Translation);
    return Result;
}

FTransform FTransform::Inverse() const
{
    const FVector InvScale = Scale3D.GetSafeReciprocal();
    if (!Scale3D.AllComponentsEqual(UE_SMALL_NUMBER) && !HasZeroComponent(Scale3D))
        return FromMatrixWithDesiredScale(ToMatrixWithScale().Inverse(), InvScale);

    // Uniform scale commutes with the rotation, so the inverse is the inverse rotation and reciprocal scale
    // with the translation that takes Translation back to the origin.
    FTransform Result;
    Result.Rotation = Rotation.Inverse();
    Result.Scale3D = InvScale;
    Result.Translation = InverseTransformPosition(FVector::ZeroVector);
    return Result;
}

FTransform FTransform::GetRelativeTransform(const FTransform& Other) const
{
    if ((HasNegativeComponent(Scale3D) || HasNegativeComponent(Other.Scale3D)) &&
        !HasZeroComponent(Other.Scale3D))
    {
        return FromMatrixWithDesiredScale(ToMatrixWithScale() * Other.ToMatrixWithScale().Inverse(),
                                          Scale3D * Other.Scale3D.GetSafeReciprocal());
    }

    FTransform Result;
    Result.Rotation = Other.Rotation.Inverse() * Rotation;
    Result.Scale3D = Scale3D * Other.Scale3D.GetSafeReciprocal();
    Result.Translation = Other.InverseTransformPosition(Translation);
    return Result;
}

FMatrix FTransform::ToMatrixWithScale() const
{
    return FMatrix(Rotation.GetAxisX() * Scale3D.X, Rotation.GetAxisY() * Scale3D.Y,
                   Rotation.GetAxisZ() * Scale3D.Z, Translation);
}

FMatrix FTransform::ToMatrixNoScale() const
{
    return FMatrix(Rotation.GetAxisX(), Rotation.GetAxisY(), Rotation.GetAxisZ(), Translation);
}

void FTransform::SetFromMatrix(const FMatrix& InMatrix)
{
    const double Sign = InMatrix.Determinant() < 0.0 ? -1.0 : 1.0;
    *this = FromMatrixWithDesiredScale(InMatrix, FVector(Sign, 1.0, 1.0));
}

FVector FTransform::GetScaledAxis(EAxis::Type Axis) const
{
    return GetUnitAxis(Axis) * (Axis == EAxis::Y ? Scale3D.Y : (Axis == EAxis::Z ? Scale3D.Z : Scale3D.X));
}

FVector FTransform::GetUnitAxis(EAxis::Type Axis) const
{
    return Axis == EAxis::Y ? Rotation.GetAxisY()
                            : (Axis == EAxis::Z ? Rotation.GetAxisZ() : Rotation.GetAxisX());
}

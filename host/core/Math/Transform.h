#pragma once

#include "core/Math/Matrix.h"
#include "core/Math/Quat.h"
#include "core/Math/Rotator.h"
#include "core/Math/Vector.h"

#include <string>

// A rotation, translation and per-axis scale. A point is scaled first, then rotated, then translated:
// TransformPosition(P) = Rotation.RotateVector(Scale3D * P) + Translation.
// A * B applies A first, then B (so ComponentToWorld = RelativeTransform * ParentToWorld).
struct FTransform
{
    FQuat Rotation;
    FVector Translation;
    FVector Scale3D{1.0, 1.0, 1.0};

    // The identity.
    constexpr FTransform() = default;
    constexpr explicit FTransform(const FVector& InTranslation) : Translation(InTranslation) {}
    constexpr explicit FTransform(const FQuat& InRotation) : Rotation(InRotation) {}
    explicit FTransform(const FRotator& InRotation) : Rotation(InRotation.Quaternion()) {}
    constexpr FTransform(const FQuat& InRotation, const FVector& InTranslation,
                         const FVector& InScale3D = FVector(1.0, 1.0, 1.0))
        : Rotation(InRotation), Translation(InTranslation), Scale3D(InScale3D)
    {
    }
    FTransform(const FRotator& InRotation, const FVector& InTranslation,
               const FVector& InScale3D = FVector(1.0, 1.0, 1.0))
        : Rotation(InRotation.Quaternion()), Translation(InTranslation), Scale3D(InScale3D)
    {
    }
    // Decomposes a matrix made of scale, rotation and translation (see SetFromMatrix).
    explicit FTransform(const FMatrix& InMatrix) { SetFromMatrix(InMatrix); }

    static const FTransform Identity;

    const FQuat& GetRotation() const { return Rotation; }
    const FVector& GetTranslation() const { return Translation; }
    const FVector& GetLocation() const { return Translation; }
    const FVector& GetScale3D() const { return Scale3D; }
    FRotator Rotator() const { return Rotation.Rotator(); }
    void SetRotation(const FQuat& InRotation) { Rotation = InRotation; }
    void SetTranslation(const FVector& InTranslation) { Translation = InTranslation; }
    void SetLocation(const FVector& InLocation) { Translation = InLocation; }
    void SetScale3D(const FVector& InScale3D) { Scale3D = InScale3D; }
    void SetComponents(const FQuat& InRotation, const FVector& InTranslation, const FVector& InScale3D)
    {
        Rotation = InRotation;
        Translation = InTranslation;
        Scale3D = InScale3D;
    }
    void SetIdentity() { *this = FTransform(); }

    // Applies this transform first, then Other. Rotations compose and scales multiply per axis; this is exact
    // unless Other scales non-uniformly while this transform rotates (a shear no FTransform can hold). When
    // either scale has a negative component the product goes through matrices so that mirrors combine
    // correctly.
    FTransform operator*(const FTransform& Other) const;
    FTransform& operator*=(const FTransform& Other) { return *this = *this * Other; }
    // *OutTransform = *A * *B (A first, then B).
    static void Multiply(FTransform* OutTransform, const FTransform* A, const FTransform* B)
    {
        *OutTransform = *A * *B;
    }

    FVector TransformPosition(const FVector& V) const
    {
        return Rotation.RotateVector(Scale3D * V) + Translation;
    }
    FVector TransformPositionNoScale(const FVector& V) const
    {
        return Rotation.RotateVector(V) + Translation;
    }
    FVector TransformVector(const FVector& V) const { return Rotation.RotateVector(Scale3D * V); }
    FVector TransformVectorNoScale(const FVector& V) const { return Rotation.RotateVector(V); }
    // Exact inverses of the above; an axis with zero scale maps to 0.
    FVector InverseTransformPosition(const FVector& V) const
    {
        return Rotation.UnrotateVector(V - Translation) * Scale3D.GetSafeReciprocal();
    }
    FVector InverseTransformPositionNoScale(const FVector& V) const
    {
        return Rotation.UnrotateVector(V - Translation);
    }
    FVector InverseTransformVector(const FVector& V) const
    {
        return Rotation.UnrotateVector(V) * Scale3D.GetSafeReciprocal();
    }
    FVector InverseTransformVectorNoScale(const FVector& V) const { return Rotation.UnrotateVector(V); }
    FQuat TransformRotation(const FQuat& Q) const { return Rotation * Q; }
    FQuat InverseTransformRotation(const FQuat& Q) const { return Rotation.Inverse() * Q; }

    // The transform that undoes this one. Exact for uniform scale, and for non-uniform scale whenever the
    // inverse is itself a scale-rotate-translate (rotations that map axes onto axes); otherwise the nearest
    // such transform. InverseTransformPosition is always exact.
    FTransform Inverse() const;
    // This transform relative to Other: the R with R * Other == *this (exact under the same terms as
    // operator*).
    FTransform GetRelativeTransform(const FTransform& Other) const;

    // Rows: the scaled rotated axes, then the translation.
    FMatrix ToMatrixWithScale() const;
    FMatrix ToMatrixNoScale() const;
    // Scale from the lengths of the matrix's axis rows (X negated when the matrix mirrors), rotation from the
    // normalised rows, translation from row 3.
    void SetFromMatrix(const FMatrix& InMatrix);

    // The scaled or unit image of an axis.
    FVector GetScaledAxis(EAxis::Type Axis) const;
    FVector GetUnitAxis(EAxis::Type Axis) const;

    bool Equals(const FTransform& Other, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return Rotation.Equals(Other.Rotation, Tolerance) &&
               Translation.Equals(Other.Translation, Tolerance) && Scale3D.Equals(Other.Scale3D, Tolerance);
    }
    // Scale3D.X * Scale3D.Y * Scale3D.Z: negative for a mirroring transform.
    double GetDeterminant() const { return Scale3D.X * Scale3D.Y * Scale3D.Z; }
    bool ContainsNaN() const
    {
        return Rotation.ContainsNaN() || Translation.ContainsNaN() || Scale3D.ContainsNaN();
    }
    bool IsRotationNormalized() const { return Rotation.IsNormalized(); }
    void NormalizeRotation() { Rotation.Normalize(); }
    // Finite everywhere with a unit rotation.
    bool IsValid() const { return !ContainsNaN() && Rotation.IsNormalized(); }

    // "Translation: X=.. Y=.. Z=.. Rotation: P=.. Y=.. R=.. Scale3D: X=.. Y=.. Z=.."
    std::string ToString() const
    {
        return "Translation: " + Translation.ToString() + " Rotation: " + Rotator().ToString() +
               " Scale3D: " + Scale3D.ToString();
    }
};

inline constexpr FTransform FTransform::Identity{};

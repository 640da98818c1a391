#include "world/KismetMathLibrary.h"

#include "core/Math/Quat.h"
#include "core/Math/RotationMath.h"
#include "object/ClassBuilder.h"
#include "world/ScriptMetadata.h"

#include <cmath>

TARVIX_IMPLEMENT_CLASS(UKismetMathLibrary, "/Script/Engine")
{
    using namespace WorldScript;
    using M = UKismetMathLibrary;
    const std::vector<FReflectedParam> AB{Param("A"), Param("B")};
    Builder.Super<UObject>().Meta("ScriptName", "MathLibrary");

    Builder
        .Function("Vector_Distance", &M::Vector_Distance, {Param("V1"), Param("V2")}, Pure,
                  Meta("Math|Vector", "The distance between two points.", "vector_distance"))
        .Function("Vector_DistanceSquared", &M::Vector_DistanceSquared, {Param("V1"), Param("V2")}, Pure,
                  Meta("Math|Vector", "The squared distance between two points.", "vector_distance_squared"))
        .Function("VSize", &M::VSize, {Param("A")}, Pure, Meta("Math|Vector", "The length of the vector."))
        .Function("Normal", &M::Normal, {Param("A"), Param("bCheckForNaN", false)}, Pure,
                  Meta("Math|Vector", "The vector at unit length, or zero when it is too short."))
        .Function("Dot_VectorVector", &M::Dot_VectorVector, AB, Pure,
                  Meta("Math|Vector", "The dot product of two vectors."))
        .Function("Cross_VectorVector", &M::Cross_VectorVector, AB, Pure,
                  Meta("Math|Vector", "The cross product of two vectors."))
        .Function("GetDirectionUnitVector", &M::GetDirectionUnitVector, {Param("From"), Param("To")}, Pure,
                  Meta("Math|Vector", "The unit vector from one point towards another."));

    Builder
        .Function("FindLookAtRotation", &M::FindLookAtRotation, {Param("Start"), Param("Target")}, Pure,
                  Meta("Math|Rotator", "The rotation that points an object at Start towards Target."))
        .Function("MakeRotationFromAxes", &M::MakeRotationFromAxes,
                  {Param("Forward"), Param("Right"), Param("Up")}, Pure,
                  Meta("Math|Rotator", "The rotation of the frame with these forward, right and up axes."))
        .Function("RotatorFromAxisAndAngle", &M::RotatorFromAxisAndAngle, {Param("Axis"), Param("Angle")},
                  Pure, Meta("Math|Rotator", "A turn of Angle degrees around Axis."))
        .Function("MakeRotFromX", &M::MakeRotFromX, {Param("X")}, Pure,
                  Meta("Math|Rotator", "The rotation whose forward axis is X."))
        .Function("MakeRotFromZ", &M::MakeRotFromZ, {Param("Z")}, Pure,
                  Meta("Math|Rotator", "The rotation whose up axis is Z."))
        .Function("ComposeRotators", &M::ComposeRotators, AB, Pure,
                  Meta("Math|Rotator", "The rotation of first applying A, then B."))
        .Function("NegateRotator", &M::NegateRotator, {Param("A")}, Pure,
                  Meta("Math|Rotator", "The rotator with every angle negated."))
        .Function("NormalizedDeltaRotator", &M::NormalizedDeltaRotator, AB, Pure,
                  Meta("Math|Rotator", "A minus B, each angle in (-180, 180]."))
        .Function("GetForwardVector", &M::GetForwardVector, {Param("InRot")}, Pure,
                  Meta("Math|Vector", "The rotation's X axis (unit length)."))
        .Function("GetRightVector", &M::GetRightVector, {Param("InRot")}, Pure,
                  Meta("Math|Vector", "The rotation's Y axis (unit length)."))
        .Function("GetUpVector", &M::GetUpVector, {Param("InRot")}, Pure,
                  Meta("Math|Vector", "The rotation's Z axis (unit length)."))
        .Function("GreaterGreater_VectorRotator", &M::GreaterGreater_VectorRotator, AB, Pure,
                  Meta("Math|Vector", "The vector rotated by the rotator."))
        .Function("LessLess_VectorRotator", &M::LessLess_VectorRotator, AB, Pure,
                  Meta("Math|Vector", "The vector rotated by the inverse of the rotator."));

    Builder
        .Function(
            "MakeTransform", &M::MakeTransform,
            {Param("Location"), Param("Rotation"), Param("Scale", {{"X", 1.0}, {"Y", 1.0}, {"Z", 1.0}})},
            Pure, Meta("Math|Transform", "A transform of a location, rotation and scale."))
        .Function("ComposeTransforms", &M::ComposeTransforms, AB, Pure,
                  Meta("Math|Transform", "The transform of first applying A, then B."))
        .Function("InvertTransform", &M::InvertTransform, {Param("T")}, Pure,
                  Meta("Math|Transform", "The transform that undoes T."))
        .Function("TransformLocation", &M::TransformLocation, {Param("T"), Param("Location")}, Pure,
                  Meta("Math|Transform", "A location carried by the transform."))
        .Function("TransformDirection", &M::TransformDirection, {Param("T"), Param("Direction")}, Pure,
                  Meta("Math|Transform", "A direction rotated and scaled by the transform."))
        .Function("InverseTransformLocation", &M::InverseTransformLocation, {Param("T"), Param("Location")},
                  Pure, Meta("Math|Transform", "A location carried back by the transform's inverse."))
        .Function("InverseTransformDirection", &M::InverseTransformDirection,
                  {Param("T"), Param("Direction")}, Pure,
                  Meta("Math|Transform", "A direction carried back by the transform's inverse."))
        .Function("TransformRotation", &M::TransformRotation, {Param("T"), Param("Rotation")}, Pure,
                  Meta("Math|Transform", "A rotation followed by the transform's rotation."))
        .Function("InverseTransformRotation", &M::InverseTransformRotation, {Param("T"), Param("Rotation")},
                  Pure, Meta("Math|Transform", "A rotation taken back by the transform's inverse rotation."));
}

double UKismetMathLibrary::Vector_Distance(FVector V1, FVector V2)
{
    return FVector::Dist(V1, V2);
}
double UKismetMathLibrary::Vector_DistanceSquared(FVector V1, FVector V2)
{
    return (V2 - V1).SizeSquared();
}
double UKismetMathLibrary::VSize(FVector A)
{
    return A.Size();
}
FVector UKismetMathLibrary::Normal(FVector A, bool)
{
    return A.GetSafeNormal();
}
double UKismetMathLibrary::Dot_VectorVector(FVector A, FVector B)
{
    return FVector::DotProduct(A, B);
}
FVector UKismetMathLibrary::Cross_VectorVector(FVector A, FVector B)
{
    return FVector::CrossProduct(A, B);
}
FVector UKismetMathLibrary::GetDirectionUnitVector(FVector From, FVector To)
{
    return (To - From).GetSafeNormal();
}

FRotator UKismetMathLibrary::FindLookAtRotation(FVector Start, FVector Target)
{
    return RotationMath::FindLookAtRotation(Start, Target);
}
FRotator UKismetMathLibrary::MakeRotationFromAxes(FVector Forward, FVector Right, FVector Up)
{
    return RotationMath::MakeRotationFromAxes(Forward, Right, Up);
}
FRotator UKismetMathLibrary::RotatorFromAxisAndAngle(FVector Axis, double Angle)
{
    return RotationMath::RotatorFromAxisAndAngle(Axis, Angle);
}
FRotator UKismetMathLibrary::MakeRotFromX(FVector X)
{
    return RotationMath::MakeRotFromX(X);
}
FRotator UKismetMathLibrary::MakeRotFromZ(FVector Z)
{
    return RotationMath::MakeRotFromZ(Z);
}
FRotator UKismetMathLibrary::ComposeRotators(FRotator A, FRotator B)
{
    return RotationMath::ComposeRotators(A, B);
}
FRotator UKismetMathLibrary::NegateRotator(FRotator A)
{
    return -A;
}
FRotator UKismetMathLibrary::NormalizedDeltaRotator(FRotator A, FRotator B)
{
    return (A - B).GetNormalized();
}
FVector UKismetMathLibrary::GetForwardVector(FRotator InRot)
{
    return InRot.RotateVector(FVector(1, 0, 0));
}
FVector UKismetMathLibrary::GetRightVector(FRotator InRot)
{
    return InRot.RotateVector(FVector(0, 1, 0));
}
FVector UKismetMathLibrary::GetUpVector(FRotator InRot)
{
    return InRot.RotateVector(FVector(0, 0, 1));
}
FVector UKismetMathLibrary::GreaterGreater_VectorRotator(FVector A, FRotator B)
{
    return B.RotateVector(A);
}
FVector UKismetMathLibrary::LessLess_VectorRotator(FVector A, FRotator B)
{
    return B.UnrotateVector(A);
}

FTransform UKismetMathLibrary::MakeTransform(FVector Location, FRotator Rotation, FVector Scale)
{
    return FTransform(Rotation, Location, Scale);
}
FTransform UKismetMathLibrary::ComposeTransforms(FTransform A, FTransform B)
{
    return A * B;
}
FTransform UKismetMathLibrary::InvertTransform(FTransform T)
{
    return T.Inverse();
}
FVector UKismetMathLibrary::TransformLocation(FTransform T, FVector Location)
{
    return T.TransformPosition(Location);
}
FVector UKismetMathLibrary::TransformDirection(FTransform T, FVector Direction)
{
    return T.TransformVector(Direction);
}
FVector UKismetMathLibrary::InverseTransformLocation(FTransform T, FVector Location)
{
    return T.InverseTransformPosition(Location);
}
FVector UKismetMathLibrary::InverseTransformDirection(FTransform T, FVector Direction)
{
    return T.InverseTransformVector(Direction);
}
FRotator UKismetMathLibrary::TransformRotation(FTransform T, FRotator Rotation)
{
    return (T.GetRotation() * Rotation.Quaternion()).Rotator();
}
FRotator UKismetMathLibrary::InverseTransformRotation(FTransform T, FRotator Rotation)
{
    return (T.GetRotation().Inverse() * Rotation.Quaternion()).Rotator();
}

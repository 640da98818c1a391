#pragma once

// unreal.MathLibrary: the script math library's functions for vectors, rotators and transforms. Thin calls
// into the math types and RotationMath; static functions of a class with no state.

#include "core/Math/Rotator.h"
#include "core/Math/Transform.h"
#include "core/Math/Vector.h"
#include "object/ObjectMacros.h"

class UKismetMathLibrary : public UObject
{
    GENERATED_BODY()
  public:
    // Vectors.
    static double Vector_Distance(FVector V1, FVector V2);
    static double Vector_DistanceSquared(FVector V1, FVector V2);
    static double VSize(FVector A);
    static FVector Normal(FVector A, bool bCheckForNaN);
    static double Dot_VectorVector(FVector A, FVector B);
    static FVector Cross_VectorVector(FVector A, FVector B);
    static FVector GetDirectionUnitVector(FVector From, FVector To);
    // Rotators.
    static FRotator FindLookAtRotation(FVector Start, FVector Target);
    static FRotator MakeRotationFromAxes(FVector Forward, FVector Right, FVector Up);
    static FRotator RotatorFromAxisAndAngle(FVector Axis, double Angle);
    static FRotator MakeRotFromX(FVector X);
    static FRotator MakeRotFromZ(FVector Z);
    static FRotator ComposeRotators(FRotator A, FRotator B);
    static FRotator NegateRotator(FRotator A);
    static FRotator NormalizedDeltaRotator(FRotator A, FRotator B);
    static FVector GetForwardVector(FRotator InRot);
    static FVector GetRightVector(FRotator InRot);
    static FVector GetUpVector(FRotator InRot);
    static FVector GreaterGreater_VectorRotator(FVector A, FRotator B);
    static FVector LessLess_VectorRotator(FVector A, FRotator B);
    // Transforms.
    static FTransform MakeTransform(FVector Location, FRotator Rotation, FVector Scale);
    static FTransform ComposeTransforms(FTransform A, FTransform B);
    static FTransform InvertTransform(FTransform T);
    static FVector TransformLocation(FTransform T, FVector Location);
    static FVector TransformDirection(FTransform T, FVector Direction);
    static FVector InverseTransformLocation(FTransform T, FVector Location);
    static FVector InverseTransformDirection(FTransform T, FVector Direction);
    static FRotator TransformRotation(FTransform T, FRotator Rotation);
    static FRotator InverseTransformRotation(FTransform T, FRotator Rotation);
};

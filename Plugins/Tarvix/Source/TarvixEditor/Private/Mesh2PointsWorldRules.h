#pragma once

// The rules that turn one render vertex into world geometry for point extraction: the component's world
// transform applied to positions and normals, the decoding of packed normal and texture-coordinate
// components, the LOD clamp and the result rule. Pure functions over the math value types.

#include "core/Math/Float16.h"
#include "core/Math/Quat.h"
#include "core/Math/Transform.h"
#include "core/Math/Vector.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace Mesh2PointsWorldRules
{
// rotate(v) with the unit quaternion (u, w): t = 2 (u x v); v + w t + u x t.
inline FVector Rotate(const FQuat& Q, const FVector& V)
{
    const FVector U(Q.X, Q.Y, Q.Z);
    const FVector T = (U ^ V) * 2.0;
    return V + T * Q.W + (U ^ T);
}

// Unchanged at length exactly 1, the zero vector below the single-precision small number, else v / |v|.
inline FVector SafeNormalise(const FVector& V)
{
    const double LengthSquared = V | V;
    if (LengthSquared == 1.0)
    {
        return V;
    }
    if (LengthSquared < static_cast<double>(1e-8f))
    {
        return FVector::ZeroVector;
    }
    const double Length = std::sqrt(LengthSquared);
    return FVector(V.X / Length, V.Y / Length, V.Z / Length);
}

// world = T + rotate(S * p), the scale per axis.
inline FVector WorldPosition(const FTransform& ComponentToWorld, const FVector& Local)
{
    return ComponentToWorld.GetTranslation() +
           Rotate(ComponentToWorld.GetRotation(), ComponentToWorld.GetScale3D() * Local);
}

// world = safe-normalise(rotate(n)); the scale does not apply to normals.
inline FVector WorldNormal(const FTransform& ComponentToWorld, const FVector& Local)
{
    return SafeNormalise(Rotate(ComponentToWorld.GetRotation(), Local));
}

// Packed normal components: the value times the single-precision factor 1/127 or 1/32767.
inline double DecodeNormal8(int8_t Value)
{
    return static_cast<double>(static_cast<float>(Value) * (1.0f / 127.0f));
}
inline double DecodeNormal16(int16_t Value)
{
    return static_cast<double>(static_cast<float>(Value) * (1.0f / 32767.0f));
}
// A half-precision texture coordinate, widened through single precision.
inline double DecodeHalf(FFloat16 Value)
{
    return static_cast<double>(Value.GetFloat());
}

// LODIndex clamped to 0 .. NumLODs - 1 (NumLODs at least 1).
inline int32_t ClampLOD(int32_t LODIndex, int32_t NumLODs)
{
    return std::clamp(LODIndex, 0, NumLODs - 1);
}

// An extraction succeeds when its index list holds at least one triangle's worth of entries.
inline bool HasTriangles(size_t NumIndices)
{
    return NumIndices >= 3;
}
} // namespace Mesh2PointsWorldRules

#pragma once

// FHitResult: what a collision query met.

#include "core/Math/Vector.h"
#include "object/WeakObjectPtr.h"

#include <cstdint>

class AActor;
class UPrimitiveComponent;

struct FHitResult
{
    bool bBlockingHit = false;
    bool bStartPenetrating = false;
    // The triangle hit, within its component's triangles; -1 when none.
    int32_t FaceIndex = -1;
    // How far along the trace the hit lies: 0 at the start, 1 at the end.
    float Time = 1.0f;
    // The hit's distance from the trace start, centimetres.
    float Distance = 0.0f;
    FVector Location = FVector::ZeroVector;
    FVector ImpactPoint = FVector::ZeroVector;
    FVector Normal = FVector::ZeroVector;
    FVector ImpactNormal = FVector::ZeroVector;
    FVector TraceStart = FVector::ZeroVector;
    FVector TraceEnd = FVector::ZeroVector;
    TWeakObjectPtr<UPrimitiveComponent> Component;

    FHitResult() = default;
    FHitResult(const FVector& Start, const FVector& End) : TraceStart(Start), TraceEnd(End) {}

    bool IsValidBlockingHit() const { return bBlockingHit && !bStartPenetrating; }
    UPrimitiveComponent* GetComponent() const;
    // The actor that owns the component hit (found when asked, so that traces need not look it up).
    AActor* GetActor() const;
};

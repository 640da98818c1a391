#include "render/SurfaceShading.h"

#include "world/MaterialInterface.h"
#include "world/PrimitiveComponent.h"

#include <cmath>

FLinearColor SurfaceShading::GetBaseColor(const UPrimitiveComponent* Component, int32_t Slot, const FVector2f& UV)
{
    (void)UV;   // base colour textures are sampled here once materials carry them
    const UMaterialInterface* Material = Component ? Component->GetMaterial(Slot) : nullptr;
    if (!Material)
    {
        return FLinearColor(0.5f, 0.5f, 0.5f, 1.0f);
    }
    FLinearColor Color = Material->GetBaseColor();
    Color.A = 1.0f;
    return Color;
}

FVector3f SurfaceShading::GetSunDirection(const UWorld* World)
{
    (void)World;
    const float X = 0.4f, Y = 0.3f, Z = 0.866f;
    const float Length = std::sqrt(X * X + Y * Y + Z * Z);
    return FVector3f(X / Length, Y / Length, Z / Length);
}

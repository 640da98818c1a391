#include "world/SkeletalMeshRenderData.h"

#include <algorithm>
#include <cmath>

namespace
{
int8_t PackComponent(float Value)
{
    const float Clamped = std::clamp(std::isfinite(Value) ? Value : 0.0f, -1.0f, 1.0f);
    return static_cast<int8_t>(std::lround(Clamped * 127.0f));
}
} // namespace

FPackedNormal::FPackedNormal(const FVector3f& V, int8_t InW)
    : X(PackComponent(V.X)), Y(PackComponent(V.Y)), Z(PackComponent(V.Z)), W(InW)
{
}

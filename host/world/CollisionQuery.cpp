#include "world/CollisionQuery.h"

#include "world/Actor.h"
#include "world/HitResult.h"
#include "world/PrimitiveComponent.h"
#include "world/World.h"

#include <algorithm>
#include <atomic>

const FCollisionResponseParams FCollisionResponseParams::DefaultResponseParam;
const FCollisionQueryParams FCollisionQueryParams::DefaultQueryParam;

FCollisionQueryParams::FCollisionQueryParams(FName InTraceTag, const TStatId& InStatId, bool bInTraceComplex,
                                             const AActor* InIgnoreActor)
    : TraceTag(std::move(InTraceTag)), StatId(InStatId), bTraceComplex(bInTraceComplex)
{
    AddIgnoredActor(InIgnoreActor);
}

void FCollisionQueryParams::AddIgnoredActor(const AActor* Actor)
{
    if (Actor && std::find(IgnoredActors.begin(), IgnoredActors.end(), Actor) == IgnoredActors.end())
    {
        IgnoredActors.push_back(Actor);
    }
}

void FCollisionQueryParams::AddIgnoredActors(const std::vector<const AActor*>& Actors)
{
    for (const AActor* Actor : Actors)
    {
        AddIgnoredActor(Actor);
    }
}

void FCollisionQueryParams::AddIgnoredComponent(const UPrimitiveComponent* Component)
{
    if (Component &&
        std::find(IgnoredComponents.begin(), IgnoredComponents.end(), Component) == IgnoredComponents.end())
    {
        IgnoredComponents.push_back(Component);
    }
}

void FCollisionQueryParams::ClearIgnoredActors()
{
    IgnoredActors.clear();
}

UPrimitiveComponent* FHitResult::GetComponent() const
{
    return Component.Get();
}

AActor* FHitResult::GetActor() const
{
    const UPrimitiveComponent* Hit = Component.Get();
    return Hit ? Hit->GetOwner() : nullptr;
}

namespace
{
// Read by every trace, from any thread; written when the render room loads or unloads.
std::atomic<ICollisionQueryHandler*> GHandler{nullptr};
} // namespace

void FCollisionQueryRegistry::Register(ICollisionQueryHandler* Handler)
{
    GHandler.store(Handler, std::memory_order_release);
}

void FCollisionQueryRegistry::Unregister(ICollisionQueryHandler* Handler)
{
    ICollisionQueryHandler* Expected = Handler;
    GHandler.compare_exchange_strong(Expected, nullptr, std::memory_order_acq_rel);
}

ICollisionQueryHandler* FCollisionQueryRegistry::Get()
{
    return GHandler.load(std::memory_order_acquire);
}

bool UWorld::LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End,
                                      ECollisionChannel TraceChannel, const FCollisionQueryParams& Params,
                                      const FCollisionResponseParams& ResponseParam) const
{
    FScopeCycleCounter Counter(Params.StatId);
    OutHit = FHitResult(Start, End);
    ICollisionQueryHandler* Handler = FCollisionQueryRegistry::Get();
    return Handler &&
           Handler->LineTraceSingle(*this, OutHit, Start, End, TraceChannel, Params, ResponseParam);
}

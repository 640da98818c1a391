#pragma once

// What a collision query asks: the channel it traces on, how it responds to each kind of object, and its
// parameters (a tag and a statistic naming it, whether it hits triangles, what it ignores).

#include "core/Name.h"
#include "core/Stats.h"

#include <array>
#include <cstdint>
#include <vector>

class AActor;
class UPrimitiveComponent;

// Trace channels and object types, by their engine values.
enum ECollisionChannel : uint8_t
{
    ECC_WorldStatic = 0,
    ECC_WorldDynamic = 1,
    ECC_Pawn = 2,
    ECC_Visibility = 3,
    ECC_Camera = 4,
    ECC_PhysicsBody = 5,
    ECC_Vehicle = 6,
    ECC_Destructible = 7,
    ECC_MAX = 32,
};

enum ECollisionResponse : uint8_t
{
    ECR_Ignore = 0,
    ECR_Overlap = 1,
    ECR_Block = 2,
};

// A response to every channel; Block to all by default.
struct FCollisionResponseContainer
{
    std::array<ECollisionResponse, ECC_MAX> EnumArray;

    FCollisionResponseContainer() { EnumArray.fill(ECR_Block); }
    explicit FCollisionResponseContainer(ECollisionResponse Response) { EnumArray.fill(Response); }
    ECollisionResponse GetResponse(ECollisionChannel Channel) const { return EnumArray[Channel]; }
    void SetResponse(ECollisionChannel Channel, ECollisionResponse Response)
    {
        EnumArray[Channel] = Response;
    }
    void SetAllChannels(ECollisionResponse Response) { EnumArray.fill(Response); }
};

// How the query responds to the object type of what it meets.
struct FCollisionResponseParams
{
    FCollisionResponseContainer CollisionResponse;

    FCollisionResponseParams() = default;
    explicit FCollisionResponseParams(ECollisionResponse Response) : CollisionResponse(Response) {}

    // Blocked by every object type.
    static const FCollisionResponseParams DefaultResponseParam;
};

struct FCollisionQueryParams
{
    // Names the query: its statistic shows it under this tag.
    FName TraceTag;
    FName OwnerTag;
    // Where the query's calls and time are counted (none when empty).
    TStatId StatId;
    // True: the query hits the triangles themselves (complex collision); false: simple collision, which the
    // host has none of apart from the same triangles.
    bool bTraceComplex = false;
    bool bFindInitialOverlaps = true;
    bool bReturnFaceIndex = false;

    FCollisionQueryParams() = default;
    FCollisionQueryParams(FName InTraceTag, const TStatId& InStatId, bool bInTraceComplex = false,
                          const AActor* InIgnoreActor = nullptr);

    void AddIgnoredActor(const AActor* Actor);
    void AddIgnoredActors(const std::vector<const AActor*>& Actors);
    void AddIgnoredComponent(const UPrimitiveComponent* Component);
    void ClearIgnoredActors();
    const std::vector<const AActor*>& GetIgnoredActors() const { return IgnoredActors; }
    const std::vector<const UPrimitiveComponent*>& GetIgnoredComponents() const { return IgnoredComponents; }

    static const FCollisionQueryParams DefaultQueryParam;

  private:
    std::vector<const AActor*> IgnoredActors;
    std::vector<const UPrimitiveComponent*> IgnoredComponents;
};

#include "world/RenderState.h"

#include "object/CoreUObjectDelegates.h"
#include "world/Actor.h"
#include "world/ActorComponent.h"
#include "world/Level.h"
#include "world/MaterialInterface.h"
#include "world/PrimitiveComponent.h"
#include "world/SceneComponent.h"
#include "world/SkinnedAsset.h"
#include "world/StaticMesh.h"
#include "world/Texture.h"
#include "world/TextureRenderTarget.h"
#include "world/World.h"

#include <algorithm>
#include <atomic>

namespace
{
// Changes to objects outside any world (assets), shared by every world's revision.
std::atomic<uint64_t> GAssetRevision{0};

bool HasPrimitive(const AActor& Actor)
{
    for (UActorComponent* Component : Actor.GetComponents())
    {
        if (dynamic_cast<UPrimitiveComponent*>(Component))
        {
            return true;
        }
    }
    return false;
}

// A scene component moves what is attached below it, so it counts when a primitive is there.
bool MovesPrimitive(const USceneComponent& Component)
{
    if (dynamic_cast<const UPrimitiveComponent*>(&Component))
    {
        return true;
    }
    const std::vector<USceneComponent*> Below = Component.GetChildrenComponents(true);
    return std::any_of(Below.begin(), Below.end(),
                       [](USceneComponent* Each)
                       { return dynamic_cast<UPrimitiveComponent*>(Each) != nullptr; });
}

// Whether a change to Object, which lives in a world, can alter what that world draws.
bool AffectsWorldDrawing(const UObject& Object)
{
    if (const auto* Scene = dynamic_cast<const USceneComponent*>(&Object))
    {
        return MovesPrimitive(*Scene);
    }
    if (const auto* Actor = dynamic_cast<const AActor*>(&Object))
    {
        return HasPrimitive(*Actor);
    }
    if (const auto* Component = dynamic_cast<const UActorComponent*>(&Object))
    {
        const AActor* Owner = Component->GetOwner();
        return !Owner || HasPrimitive(*Owner);
    }
    // A level's actor list changes with every spawn and destroy, cameras and captures too; the primitives
    // that come and go count by their registration instead.
    if (dynamic_cast<const ULevel*>(&Object))
    {
        return false;
    }
    // Subobjects of actors (landscape material instances...) follow their actor; the world itself counts.
    if (const AActor* Owner = Object.GetTypedOuter<AActor>())
    {
        return HasPrimitive(*Owner);
    }
    return true;
}

bool IsDrawnAsset(const UObject& Object)
{
    for (const UObject* Each = &Object; Each; Each = Each->GetOuter())
    {
        if (dynamic_cast<const UTextureRenderTarget*>(Each))
        {
            return false; // captures write these; drawing never reads them back
        }
        if (dynamic_cast<const UStaticMesh*>(Each) || dynamic_cast<const USkinnedAsset*>(Each) ||
            dynamic_cast<const UMaterialInterface*>(Each) || dynamic_cast<const UTexture*>(Each))
        {
            return true;
        }
    }
    return false;
}

UWorld* WorldOf(const UObject& Object)
{
    if (auto* World = dynamic_cast<UWorld*>(const_cast<UObject*>(&Object)))
    {
        return World;
    }
    return Object.GetTypedOuter<UWorld>();
}

// The object system's notifications feed the revision from the moment the world room loads.
struct FSubscription
{
    FSubscription()
    {
        Modified = FCoreUObjectDelegates::OnObjectModified.AddStatic(
            [](UObject* Object) { FWorldRenderState::MarkDirty(Object); });
        Changed = FCoreUObjectDelegates::OnObjectPropertyChanged.AddStatic(
            [](UObject* Object, FPropertyChangedEvent&) { FWorldRenderState::MarkDirty(Object); });
        UndoRedo = FCoreUObjectDelegates::OnUndoRedo.AddStatic(
            [] { GAssetRevision.fetch_add(1, std::memory_order_relaxed); });
    }
    ~FSubscription()
    {
        FCoreUObjectDelegates::OnObjectModified.Remove(Modified);
        FCoreUObjectDelegates::OnObjectPropertyChanged.Remove(Changed);
        FCoreUObjectDelegates::OnUndoRedo.Remove(UndoRedo);
    }
    FDelegateHandle Modified, Changed, UndoRedo;
};
const FSubscription Subscription;
} // namespace

uint64_t FWorldRenderState::GetRevision(const UWorld* World)
{
    const uint64_t Assets = GAssetRevision.load(std::memory_order_relaxed);
    return World ? Assets + World->RenderStateRevision.load(std::memory_order_relaxed) : Assets;
}

void FWorldRenderState::MarkDirty(const UObject* Object)
{
    if (!Object)
    {
        return;
    }
    if (UWorld* World = WorldOf(*Object))
    {
        if (World->bTearingDown || AffectsWorldDrawing(*Object))
        {
            World->RenderStateRevision.fetch_add(1, std::memory_order_relaxed);
        }
    }
    else if (IsDrawnAsset(*Object))
    {
        GAssetRevision.fetch_add(1, std::memory_order_relaxed);
    }
}

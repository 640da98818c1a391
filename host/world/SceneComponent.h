#pragma once

// USceneComponent: a component with a place in the world, attached to a parent component or standing alone.
// Its transform relative to the parent is reflected (RelativeLocation, RelativeRotation, RelativeScale3D);
// the component-to-world transform is computed from the attachment chain on demand, so undo of a move or an
// attach needs no cache repair. Parent and children are both reflected, and every change to them Modifies
// both ends.

#include "core/Math/Rotator.h"
#include "core/Math/Transform.h"
#include "core/Math/Vector.h"
#include "world/AbsoluteTransform.h"
#include "world/ActorComponent.h"
#include "world/EngineTypes.h"

#include <cstdint>
#include <vector>

class USceneComponent : public UActorComponent
{
    GENERATED_BODY()

  public:
    // --- attachment ----------------------------------------------------------------------------------------
    USceneComponent* GetAttachParent() const { return AttachParent; }
    // Direct children, in the order they were attached (garbage ones left out).
    std::vector<USceneComponent*> GetAttachChildren() const;
    // Every component below this one, depth first.
    std::vector<USceneComponent*> GetChildrenComponents(bool bIncludeAllDescendants) const;
    // True when Other is somewhere up this component's attachment chain (false for Other == this).
    bool IsAttachedTo(const USceneComponent* Other) const;

    // For constructors: names the parent without touching transforms or the undo record.
    void SetupAttachment(USceneComponent* Parent);
    // Attaches to Parent by the rules. False (and nothing changes) when Parent is null, garbage, this
    // component or one of its descendants.
    bool AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& Rules,
                           FName SocketName = NAME_None);
    // Leaves the parent; no-op without one.
    void DetachFromComponent(const FDetachmentTransformRules& Rules);

    // --- transform -----------------------------------------------------------------------------------------
    FTransform GetRelativeTransform() const;
    void SetRelativeTransform(const FTransform& NewTransform);
    // Component-to-world: the relative transform followed by the parent's component-to-world, except for
    // the parts taken in the world (bAbsoluteLocation, bAbsoluteRotation, bAbsoluteScale).
    FTransform GetComponentTransform() const;
    FAbsoluteParts GetAbsoluteParts() const { return {bAbsoluteLocation, bAbsoluteRotation, bAbsoluteScale}; }
    // Which parts of the relative transform are taken in the world; the relative values stay as they are.
    void SetAbsolute(bool bNewAbsoluteLocation, bool bNewAbsoluteRotation, bool bNewAbsoluteScale);
    FTransform GetComponentToWorld() const { return GetComponentTransform(); }
    void SetWorldTransform(const FTransform& NewTransform);
    FVector GetComponentLocation() const { return GetComponentTransform().GetLocation(); }
    FRotator GetComponentRotation() const { return GetComponentTransform().Rotator(); }
    FQuat GetComponentQuat() const { return GetComponentTransform().GetRotation(); }
    FVector GetComponentScale() const { return GetComponentTransform().GetScale3D(); }
    void SetWorldLocation(const FVector& NewLocation);
    void SetWorldRotation(const FRotator& NewRotation);
    void SetWorldScale3D(const FVector& NewScale);
    void SetWorldLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation);

    const FVector& GetRelativeLocation() const { return RelativeLocation; }
    const FRotator& GetRelativeRotation() const { return RelativeRotation; }
    const FVector& GetRelativeScale3D() const { return RelativeScale3D; }
    void SetRelativeLocation(const FVector& NewLocation);
    void SetRelativeRotation(const FRotator& NewRotation);
    void SetRelativeScale3D(const FVector& NewScale);
    void SetRelativeLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation);

    // The world-space directions of the component's axes (unit length).
    FVector GetForwardVector() const;
    FVector GetRightVector() const;
    FVector GetUpVector() const;

    // --- visibility and mobility ---------------------------------------------------------------------------
    bool IsVisible() const { return bVisible; }
    // Sets bVisible here, and on every descendant when bPropagateToChildren.
    void SetVisibility(bool bNewVisibility, bool bPropagateToChildren = false);
    void ToggleVisibility(bool bPropagateToChildren = false)
    {
        SetVisibility(!bVisible, bPropagateToChildren);
    }
    void SetHiddenInGame(bool bNewHidden, bool bPropagateToChildren = false);
    // Visible and not hidden in game, here and (for bCheckParents) on every parent up the chain.
    bool IsVisibleInGame(bool bCheckParents = true) const;
    EComponentMobility::Type GetMobility() const { return Mobility; }
    void SetMobility(EComponentMobility::Type NewMobility);

    void PostLoad() override;
    void DestroyComponent() override;

    // --- scripting: the signatures scripts call (registered under their script names). The host has no
    // physics, so a sweep never stops a move and teleporting changes nothing.
    int32_t GetNumChildrenComponents() const { return static_cast<int32_t>(GetAttachChildren().size()); }
    void K2_SetRelativeLocation(FVector NewLocation, bool bSweep, bool bTeleport);
    void K2_SetRelativeRotation(FRotator NewRotation, bool bSweep, bool bTeleport);
    void K2_SetRelativeTransform(FTransform NewTransform, bool bSweep, bool bTeleport);
    void K2_SetWorldLocation(FVector NewLocation, bool bSweep, bool bTeleport);
    void K2_SetWorldRotation(FRotator NewRotation, bool bSweep, bool bTeleport);
    void K2_SetWorldTransform(FTransform NewTransform, bool bSweep, bool bTeleport);
    bool K2_AttachToComponent(USceneComponent* Parent, FName SocketName, EAttachmentRule LocationRule,
                              EAttachmentRule RotationRule, EAttachmentRule ScaleRule,
                              bool bWeldSimulatedBodies);
    void K2_DetachFromComponent(EDetachmentRule LocationRule, EDetachmentRule RotationRule,
                                EDetachmentRule ScaleRule);

    FVector RelativeLocation = FVector::ZeroVector;
    FRotator RelativeRotation = FRotator::ZeroRotator;
    FVector RelativeScale3D = FVector::OneVector;
    EComponentMobility::Type Mobility = EComponentMobility::Movable;
    bool bVisible = true;
    bool bHiddenInGame = false;
    bool bAbsoluteLocation = false;
    bool bAbsoluteRotation = false;
    bool bAbsoluteScale = false;
    USceneComponent* AttachParent = nullptr;
    FName AttachSocketName;
    // Kept in step with the children's AttachParent (both ends are recorded for undo).
    std::vector<USceneComponent*> AttachChildren;

  private:
    // The relative transform that puts this component at World under its current parent.
    FTransform RelativeForWorld(const FTransform& World) const;
    void SetRelativeTransformNoNotify(const FTransform& NewTransform);
    void AddChild(USceneComponent* Child);
    void RemoveChild(USceneComponent* Child);
};

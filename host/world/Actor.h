#pragma once

// AActor: a thing placed in a level, made of components; its root component gives its place in the world.
// Everything that must survive undo is reflected: the label, folder, tags, the root component and the list of
// owned components (which also keeps them alive through the collector).

#include "core/Math/Rotator.h"
#include "core/Math/Transform.h"
#include "core/Math/Vector.h"
#include "world/EngineTypes.h"

#include "object/ObjectMacros.h"
#include "object/SubclassOf.h"

#include <string>
#include <vector>

class UActorComponent;
class USceneComponent;
class ULevel;
class UWorld;

class AActor : public UObject
{
    GENERATED_BODY()

  public:
    ULevel* GetLevel() const; // the level the actor lives in (its outer)
    UWorld* GetWorld() const;

    // --- identity in the editor ----------------------------------------------------------------------------
    // The label shown in the outliner; the object name while no label was set.
    const std::string& GetActorLabel() const;
    // bMarkDirty: record the change for undo and mark the level's package as changed.
    void SetActorLabel(const std::string& NewLabel, bool bMarkDirty = true);
    FName GetFolderPath() const { return FolderPath; }
    void SetFolderPath(FName NewFolderPath);
    bool ActorHasTag(FName Tag) const;
    // Hidden in the editor's viewports: saved with the level (bHiddenEd) or for this session only.
    bool IsHiddenEd() const { return bHiddenEd || bHiddenEdTemporary; }
    // For this editor session only: neither recorded for undo nor saved, and the level stays unchanged.
    void SetIsTemporarilyHiddenInEditor(bool bIsHidden) { bHiddenEdTemporary = bIsHidden; }
    bool IsTemporarilyHiddenInEditor(bool bIncludeParent = false) const;
    // Hidden while playing (the saved bHidden); an edit, recorded for undo.
    void SetActorHiddenInGame(bool bNewHidden);
    bool IsHidden() const { return bHidden; }

    // --- components ----------------------------------------------------------------------------------------
    USceneComponent* GetRootComponent() const { return RootComponent; }
    // Makes Component (owned by this actor) the root. False when it belongs to another actor or is garbage.
    bool SetRootComponent(USceneComponent* NewRootComponent);
    // The valid components this actor owns (its outer-children), in creation order.
    std::vector<UActorComponent*> GetComponents() const;
    template <class T> std::vector<T*> GetComponentsOfType() const
    {
        std::vector<T*> Typed;
        for (UActorComponent* Component : GetComponents())
        {
            if (T* Cast = dynamic_cast<T*>(Component))
            {
                Typed.push_back(Cast);
            }
        }
        return Typed;
    }
    template <class T> T* FindComponentByClass() const
    {
        for (UActorComponent* Component : GetComponents())
        {
            if (T* Cast = dynamic_cast<T*>(Component))
            {
                return Cast;
            }
        }
        return nullptr;
    }
    // Components the user added to this instance (as opposed to the class's own). False when Component
    // belongs to another actor.
    bool AddInstanceComponent(UActorComponent* Component);
    void RemoveInstanceComponent(UActorComponent* Component);
    std::vector<UActorComponent*> GetInstanceComponents() const;
    void RegisterAllComponents();
    void UnregisterAllComponents();

    // For constructors: a component of this actor named Name (flags follow the actor's).
    template <class T> T* CreateDefaultSubobject(FName Name)
    {
        return NewObject<T>(this, std::move(Name), SubobjectFlags());
    }

    // --- transform (through the root component; identity without one) --------------------------------------
    FTransform GetActorTransform() const;
    FVector GetActorLocation() const;
    FRotator GetActorRotation() const;
    FQuat GetActorQuat() const;
    FVector GetActorScale3D() const;
    FVector GetActorForwardVector() const;
    FVector GetActorRightVector() const;
    FVector GetActorUpVector() const;
    // False when the actor has no root component.
    bool SetActorTransform(const FTransform& NewTransform);
    bool SetActorLocation(const FVector& NewLocation);
    bool SetActorRotation(const FRotator& NewRotation);
    bool SetActorLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation);
    void SetActorScale3D(const FVector& NewScale);
    // The actor's root attached to another actor's root or to a component; false when it would make a cycle.
    bool AttachToActor(AActor* ParentActor, const FAttachmentTransformRules& Rules,
                       FName SocketName = NAME_None);
    bool AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& Rules,
                           FName SocketName = NAME_None);
    void DetachFromActor(const FDetachmentTransformRules& Rules);
    AActor* GetAttachParentActor() const;

    // --- life ----------------------------------------------------------------------------------------------
    // The actor's construction step, given the actor's transform: run when the actor is spawned or placed,
    // after a level loads it, after a details-panel or script edit of its properties, after every step of a
    // gizmo drag and after undo, so that what its components show follows its properties.
    virtual void OnConstruction(const FTransform& Transform) { (void)Transform; }
    // Runs the construction step again (nothing for class defaults and destroyed actors).
    void RerunConstructionScripts();
    // After the editor moved the actor (a gizmo drag step, or its end when bFinished): reruns the
    // construction step. Subclasses call this first.
    virtual void PostEditMove(bool bFinished);
    // Just before DestroyActor marks the actor as garbage.
    virtual void Destroyed() {}
    // After SpawnActor placed the actor in its level and before its components register.
    virtual void PostActorCreated() {}
    // Marks the actor (and its components) as garbage through its world; false when it is in no world.
    bool Destroy();

    // A details-panel or script edit: reruns the construction step.
    void PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent) override;
    void PostEditUndo() override;

    // --- scripting: the signatures scripts call (registered under their script names). The host has no
    // physics, so a sweep never stops a move and teleporting changes nothing; the flags are accepted so that
    // scripts read as they do in the editor.
    bool K2_SetActorLocation(FVector NewLocation, bool bSweep, bool bTeleport);
    bool K2_SetActorRotation(FRotator NewRotation, bool bTeleportPhysics);
    bool K2_SetActorTransform(FTransform NewTransform, bool bSweep, bool bTeleport);
    bool K2_SetActorLocationAndRotation(FVector NewLocation, FRotator NewRotation, bool bSweep,
                                        bool bTeleport);
    // The components that are ComponentClass or a child of it (every component for null), in creation order.
    std::vector<UActorComponent*> K2_GetComponentsByClass(TSubclassOf<UActorComponent> ComponentClass) const;
    // The first of them, or null.
    UActorComponent* GetComponentByClass(TSubclassOf<UActorComponent> ComponentClass) const;
    bool K2_AttachToActor(AActor* ParentActor, FName SocketName, EAttachmentRule LocationRule,
                          EAttachmentRule RotationRule, EAttachmentRule ScaleRule, bool bWeldSimulatedBodies);
    void K2_DetachFromActor(EDetachmentRule LocationRule, EDetachmentRule RotationRule,
                            EDetachmentRule ScaleRule);
    bool K2_DestroyActor() { return Destroy(); }
    // The actors whose roots are attached to this actor's components (their attachments too, when recursive).
    void GetAttachedActors(std::vector<AActor*>& OutActors, bool bResetArray = true,
                           bool bRecursivelyIncludeAttachedActors = false) const;
    // The actor of the child-actor component that spawned this one: the host has no child-actor components,
    // so none, and no child actors.
    AActor* GetParentActor() const { return nullptr; }
    void GetAllChildActors(std::vector<AActor*>& ChildActors, bool bIncludeDescendants = true) const
    {
        (void)bIncludeDescendants;
        ChildActors.clear();
    }
    // The centre and half size of the box around the triangles the actor's primitives draw now; zero for an
    // actor that draws nothing.
    void GetActorBounds(bool bOnlyCollidingComponents, FVector& Origin, FVector& BoxExtent,
                        bool bIncludeFromChildActors = false) const;
    // The components of ComponentClass (every class for null) that carry Tag.
    std::vector<UActorComponent*> GetComponentsByTag(TSubclassOf<UActorComponent> ComponentClass,
                                                     FName Tag) const;

    std::string ActorLabel;
    FName FolderPath;
    std::vector<FName> Tags;
    bool bHiddenEd = false;
    bool bHidden = false;
    // Not reflected: a session's temporary hiding is neither saved nor undone.
    bool bHiddenEdTemporary = false;
    USceneComponent* RootComponent = nullptr;
    // Every component this actor made or was given (creation order); kept in step by the components
    // themselves.
    std::vector<UActorComponent*> OwnedComponents;
    std::vector<UActorComponent*> InstanceComponents;

  protected:
    EObjectFlags SubobjectFlags() const;
};

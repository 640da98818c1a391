#pragma once

// UActorComponent: a part of an actor. The actor is its outer and lists it in its reflected OwnedComponents,
// so the actor keeps it alive and undo restores the list. Registered components take part in the world.

#include "object/ObjectMacros.h"

#include <vector>

class AActor;
class UWorld;

class UActorComponent : public UObject
{
    GENERATED_BODY()

  public:
    // The actor this component belongs to (its nearest actor outer), or null.
    AActor* GetOwner() const;
    UWorld* GetWorld() const;

    bool IsRegistered() const { return bRegistered; }
    // Makes the component take part in the world (calls OnComponentCreated once, then OnRegister).
    void RegisterComponent();
    void UnregisterComponent();
    virtual void OnRegister() {}
    virtual void OnUnregister() {}
    virtual void OnComponentCreated() { bHasBeenCreated = true; }
    bool HasBeenCreated() const { return bHasBeenCreated; }

    // Removes the component from its owner (recorded for undo) and marks it as garbage.
    virtual void DestroyComponent();

    bool ComponentHasTag(FName Tag) const;

    // Whether the component may change the navigation mesh (primitives may by default).
    void SetCanEverAffectNavigation(bool bRelevant);
    bool CanEverAffectNavigation() const { return bCanEverAffectNavigation; }

    // Scripts pass the caller along (destroy_component(self)); the component is destroyed either way.
    void K2_DestroyComponent(UObject* Object)
    {
        (void)Object;
        DestroyComponent();
    }

    void PostInitProperties() override;
    void PostEditUndo() override;

    std::vector<FName> ComponentTags;
    bool bCanEverAffectNavigation = false;

  protected:
    bool bRegistered = false;
    bool bHasBeenCreated = false;
};

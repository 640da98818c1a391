#pragma once

// UActorComponent: a part of an actor (the actor is its outer); registered components take part in the world.

#include "object/ObjectMacros.h"

class AActor;
class UWorld;

class UActorComponent : public UObject
{
    GENERATED_BODY()

public:
    AActor* GetOwner() const;
    UWorld* GetWorld() const;
    bool IsRegistered() const { return bRegistered; }
    void RegisterComponent();
    void UnregisterComponent();
    virtual void OnRegister() {}
    virtual void OnUnregister() {}
    virtual void OnComponentCreated() {}
    void DestroyComponent();

    std::vector<FName> ComponentTags;

protected:
    bool bRegistered = false;
};

#pragma once

// USceneComponent: a component with a place in the world, attached to a parent component or standing alone.

#include "world/ActorComponent.h"

class USceneComponent : public UActorComponent
{
    GENERATED_BODY()

public:
    USceneComponent* GetAttachParent() const { return AttachParent; }
    std::vector<USceneComponent*> GetAttachChildren() const;

    bool bVisible = true;
    bool bHiddenInGame = false;
    USceneComponent* AttachParent = nullptr;
};

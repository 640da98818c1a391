#pragma once

// AActor: a thing placed in a level, made of components; its root component gives its place in the world.

#include "object/ObjectMacros.h"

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
    USceneComponent* GetRootComponent() const { return RootComponent; }
    ULevel* GetLevel() const;
    UWorld* GetWorld() const;
    const std::string& GetActorLabel() const { return ActorLabel; }
    void SetActorLabel(const std::string& NewLabel, bool bMarkDirty = true);

    std::string ActorLabel;
    USceneComponent* RootComponent = nullptr;
};

#pragma once

// unreal.GameplayStatics: the actors of a world by class or tag. The world comes from the context object
// (a world, or any object inside one); without one the answer is empty and the log says why.

#include "core/Name.h"
#include "object/ObjectMacros.h"
#include "object/SubclassOf.h"

#include <vector>

class AActor;
class UWorld;

class UGameplayStatics : public UObject
{
    GENERATED_BODY()
  public:
    static std::vector<AActor*> GetAllActorsOfClass(UObject* WorldContextObject,
                                                    TSubclassOf<AActor> ActorClass);
    static std::vector<AActor*> GetAllActorsWithTag(UObject* WorldContextObject, FName Tag);
    static std::vector<AActor*> GetAllActorsOfClassWithTag(UObject* WorldContextObject,
                                                           TSubclassOf<AActor> ActorClass, FName Tag);
    static AActor* GetActorOfClass(UObject* WorldContextObject, TSubclassOf<AActor> ActorClass);

    // The world of a context object: the object itself when it is a world, else the world it is in.
    static UWorld* WorldOf(const UObject* WorldContextObject);
};

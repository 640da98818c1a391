#include "world/Level.h"

#include "object/ClassBuilder.h"
#include "world/Actor.h"
#include "world/World.h"

#include <algorithm>

TARVIX_IMPLEMENT_CLASS(ULevel, "/Script/Engine")
{
    Builder.Super<UObject>().Property("Actors", &ULevel::Actors,
                                      CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_SkipSerialization,
                                      {{"ToolTip", "The actors placed in the level."}});
}

UWorld* ULevel::GetWorld() const
{
    return GetTypedOuter<UWorld>();
}

std::vector<AActor*> ULevel::GetActors() const
{
    std::vector<AActor*> Valid;
    for (AActor* Actor : Actors)
    {
        if (IsValid(Actor))
        {
            Valid.push_back(Actor);
        }
    }
    return Valid;
}

bool ULevel::ContainsActor(const AActor* Actor) const
{
    return Actor && std::find(Actors.begin(), Actors.end(), Actor) != Actors.end();
}

void ULevel::PostEditUndo()
{
    UObject::PostEditUndo();
    // Actors an undo took out of the list (an undone spawn) leave the world.
    for (UObject* Object : GetObjectsWithOuter(this))
    {
        if (AActor* Actor = dynamic_cast<AActor*>(Object); Actor && !ContainsActor(Actor))
        {
            Actor->UnregisterAllComponents();
        }
    }
}

#include "world/ActorComponent.h"

#include "object/ClassBuilder.h"
#include "world/Actor.h"
#include "world/Level.h"
#include "world/RenderState.h"
#include "world/ScriptMetadata.h"

#include <algorithm>

TARVIX_IMPLEMENT_CLASS(UActorComponent, "/Script/Engine")
{
    Builder.Super<UObject>()
        .Flags(CLASS_Abstract)
        .Property("ComponentTags", &UActorComponent::ComponentTags, CPF_DefaultEdit,
                  {{"Category", "Tags"},
                   {"ToolTip", "Names that scripts and tools can look this component up by."}})
        .Property(
            "bCanEverAffectNavigation", &UActorComponent::bCanEverAffectNavigation, CPF_DefaultEdit,
            {{"Category", "Navigation"}, {"ToolTip", "Whether the component changes the navigation mesh."}});

    using namespace WorldScript;
    Builder
        .Function("GetOwner", &UActorComponent::GetOwner, {}, Pure,
                  Meta("Components", "The actor this component belongs to, or None."))
        .Function("IsRegistered", &UActorComponent::IsRegistered, {}, Pure,
                  Meta("Components", "Whether the component takes part in the world."))
        .Function("ComponentHasTag", &UActorComponent::ComponentHasTag, {Param("Tag")}, Pure,
                  Meta("Components", "Whether the component's tags hold Tag."))
        .Function("K2_DestroyComponent", &UActorComponent::K2_DestroyComponent, {Param("Object", nullptr)},
                  Callable,
                  Meta("Components", "Removes the component from its owner and destroys it (undoable).",
                       "destroy_component"));
}

AActor* UActorComponent::GetOwner() const
{
    return GetTypedOuter<AActor>();
}

UWorld* UActorComponent::GetWorld() const
{
    AActor* Owner = GetOwner();
    return Owner ? Owner->GetWorld() : nullptr;
}

void UActorComponent::PostInitProperties()
{
    UObject::PostInitProperties();
    AActor* Owner = GetOwner();
    if (!Owner)
    {
        return;
    }
    // A component made later (not in the owner's constructor) changes the owner's list: record it for undo.
    if (!HasAnyFlags(RF_DefaultSubObject | RF_ClassDefaultObject | RF_ArchetypeObject))
    {
        Owner->Modify();
    }
    Owner->OwnedComponents.push_back(this);
}

void UActorComponent::RegisterComponent()
{
    if (bRegistered || IsGarbage())
    {
        return;
    }
    if (!bHasBeenCreated)
    {
        OnComponentCreated();
        bHasBeenCreated = true;
    }
    bRegistered = true;
    OnRegister();
    FWorldRenderState::MarkDirty(this);
}

void UActorComponent::UnregisterComponent()
{
    if (bRegistered)
    {
        bRegistered = false;
        OnUnregister();
        FWorldRenderState::MarkDirty(this);
    }
}

void UActorComponent::DestroyComponent()
{
    if (IsGarbage())
    {
        return;
    }
    if (AActor* Owner = GetOwner())
    {
        Owner->Modify();
        auto Remove = [this](std::vector<UActorComponent*>& List)
        { List.erase(std::remove(List.begin(), List.end(), this), List.end()); };
        Remove(Owner->OwnedComponents);
        Remove(Owner->InstanceComponents);
    }
    UnregisterComponent();
    MarkAsGarbage();
}

void UActorComponent::SetCanEverAffectNavigation(bool bRelevant)
{
    bCanEverAffectNavigation = bRelevant;
}

bool UActorComponent::ComponentHasTag(FName Tag) const
{
    return !Tag.IsNone() && std::find(ComponentTags.begin(), ComponentTags.end(), Tag) != ComponentTags.end();
}

void UActorComponent::PostEditUndo()
{
    UObject::PostEditUndo();
    // Back from the dead (an undone destroy): take part in the world again when the owner is placed in a
    // level.
    AActor* Owner = GetOwner();
    const bool bPlaced =
        Owner && IsValid(Owner) && Owner->GetLevel() && Owner->GetLevel()->ContainsActor(Owner);
    if (bPlaced && !bRegistered)
    {
        RegisterComponent();
    }
    else if (!bPlaced && bRegistered)
    {
        UnregisterComponent();
    }
}

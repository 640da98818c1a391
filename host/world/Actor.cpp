#include "world/Actor.h"

#include "object/ClassBuilder.h"
#include "world/Level.h"
#include "world/SceneComponent.h"
#include "world/World.h"

#include <algorithm>

TARVIX_IMPLEMENT_CLASS(AActor, "/Script/Engine")
{
    Builder.Super<UObject>()
        .Property("ActorLabel", &AActor::ActorLabel, CPF_Edit,
                  {{"Category", "Actor"}, {"ToolTip", "The name shown in the outliner."}})
        .Property("FolderPath", &AActor::FolderPath, CPF_Edit,
                  {{"Category", "Actor"}, {"ToolTip", "The outliner folder that holds the actor."}})
        .Property(
            "Tags", &AActor::Tags, CPF_DefaultEdit,
            {{"Category", "Actor"}, {"ToolTip", "Names that scripts and tools can look this actor up by."}})
        .Property("bHiddenEd", &AActor::bHiddenEd, CPF_Edit,
                  {{"Category", "Rendering"}, {"ToolTip", "Hidden in the editor's viewports."}})
        .Property("RootComponent", &AActor::RootComponent,
                  CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_SkipSerialization,
                  {{"ToolTip", "The component that gives the actor its place in the world."}})
        .Property("OwnedComponents", &AActor::OwnedComponents, CPF_SkipSerialization)
        .Property("InstanceComponents", &AActor::InstanceComponents, CPF_SkipSerialization);
}

ULevel* AActor::GetLevel() const
{
    return GetTypedOuter<ULevel>();
}
UWorld* AActor::GetWorld() const
{
    return GetTypedOuter<UWorld>();
}

EObjectFlags AActor::SubobjectFlags() const
{
    EObjectFlags Flags = (GetFlags() & (RF_Transactional | RF_Transient | RF_Public)) | RF_DefaultSubObject;
    if (IsTemplate())
    {
        Flags |= RF_ArchetypeObject;
    }
    return Flags;
}

// --- identity
// --------------------------------------------------------------------------------------------------

const std::string& AActor::GetActorLabel() const
{
    return ActorLabel.empty() ? GetName() : ActorLabel;
}

void AActor::SetActorLabel(const std::string& NewLabel, bool bMarkDirty)
{
    if (NewLabel == ActorLabel)
    {
        return;
    }
    if (bMarkDirty)
    {
        Modify();
    }
    ActorLabel = NewLabel;
}

void AActor::SetFolderPath(FName NewFolderPath)
{
    if (NewFolderPath.ToString() != FolderPath.ToString())
    {
        Modify();
        FolderPath = std::move(NewFolderPath);
    }
}

bool AActor::ActorHasTag(FName Tag) const
{
    return !Tag.IsNone() && std::find(Tags.begin(), Tags.end(), Tag) != Tags.end();
}

void AActor::SetIsTemporarilyHiddenInEditor(bool bHidden)
{
    if (bHiddenEd != bHidden)
    {
        Modify();
        bHiddenEd = bHidden;
    }
}

// --- components
// ------------------------------------------------------------------------------------------------

bool AActor::SetRootComponent(USceneComponent* NewRootComponent)
{
    if (NewRootComponent && (!IsValid(NewRootComponent) || NewRootComponent->GetOwner() != this))
    {
        return false;
    }
    if (NewRootComponent != RootComponent)
    {
        Modify();
        RootComponent = NewRootComponent;
    }
    return true;
}

std::vector<UActorComponent*> AActor::GetComponents() const
{
    std::vector<UActorComponent*> Components;
    for (UActorComponent* Component : OwnedComponents)
    {
        if (IsValid(Component) && Component->GetOuter() == this &&
            std::find(Components.begin(), Components.end(), Component) == Components.end())
        {
            Components.push_back(Component);
        }
    }
    return Components;
}

bool AActor::AddInstanceComponent(UActorComponent* Component)
{
    if (!IsValid(Component) || Component->GetOuter() != this)
    {
        return false;
    }
    if (std::find(InstanceComponents.begin(), InstanceComponents.end(), Component) ==
        InstanceComponents.end())
    {
        Modify();
        InstanceComponents.push_back(Component);
        if (std::find(OwnedComponents.begin(), OwnedComponents.end(), Component) == OwnedComponents.end())
        {
            OwnedComponents.push_back(Component);
        }
    }
    return true;
}

void AActor::RemoveInstanceComponent(UActorComponent* Component)
{
    const auto It = std::find(InstanceComponents.begin(), InstanceComponents.end(), Component);
    if (It != InstanceComponents.end())
    {
        Modify();
        InstanceComponents.erase(It);
    }
}

std::vector<UActorComponent*> AActor::GetInstanceComponents() const
{
    std::vector<UActorComponent*> Components;
    for (UActorComponent* Component : InstanceComponents)
    {
        if (IsValid(Component))
        {
            Components.push_back(Component);
        }
    }
    return Components;
}

void AActor::RegisterAllComponents()
{
    for (UActorComponent* Component : GetComponents())
    {
        Component->RegisterComponent();
    }
}

void AActor::UnregisterAllComponents()
{
    for (UActorComponent* Component : OwnedComponents)
    {
        if (Component)
        {
            Component->UnregisterComponent();
        }
    }
}

// --- transform
// -------------------------------------------------------------------------------------------------

FTransform AActor::GetActorTransform() const
{
    return RootComponent ? RootComponent->GetComponentTransform() : FTransform::Identity;
}
FVector AActor::GetActorLocation() const
{
    return GetActorTransform().GetLocation();
}
FRotator AActor::GetActorRotation() const
{
    return GetActorTransform().Rotator();
}
FQuat AActor::GetActorQuat() const
{
    return GetActorTransform().GetRotation();
}
FVector AActor::GetActorScale3D() const
{
    return GetActorTransform().GetScale3D();
}
FVector AActor::GetActorForwardVector() const
{
    return GetActorTransform().GetUnitAxis(EAxis::X);
}
FVector AActor::GetActorRightVector() const
{
    return GetActorTransform().GetUnitAxis(EAxis::Y);
}
FVector AActor::GetActorUpVector() const
{
    return GetActorTransform().GetUnitAxis(EAxis::Z);
}

bool AActor::SetActorTransform(const FTransform& NewTransform)
{
    if (!RootComponent)
    {
        return false;
    }
    RootComponent->SetWorldTransform(NewTransform);
    return true;
}

bool AActor::SetActorLocation(const FVector& NewLocation)
{
    if (!RootComponent)
    {
        return false;
    }
    RootComponent->SetWorldLocation(NewLocation);
    return true;
}

bool AActor::SetActorRotation(const FRotator& NewRotation)
{
    if (!RootComponent)
    {
        return false;
    }
    RootComponent->SetWorldRotation(NewRotation);
    return true;
}

bool AActor::SetActorLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation)
{
    if (!RootComponent)
    {
        return false;
    }
    RootComponent->SetWorldLocationAndRotation(NewLocation, NewRotation);
    return true;
}

void AActor::SetActorScale3D(const FVector& NewScale)
{
    if (RootComponent)
    {
        RootComponent->SetWorldScale3D(NewScale);
    }
}

bool AActor::AttachToActor(AActor* ParentActor, const FAttachmentTransformRules& Rules)
{
    return IsValid(ParentActor) && AttachToComponent(ParentActor->RootComponent, Rules);
}

bool AActor::AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& Rules)
{
    return RootComponent && RootComponent->AttachToComponent(Parent, Rules);
}

void AActor::DetachFromActor(const FDetachmentTransformRules& Rules)
{
    if (RootComponent)
    {
        RootComponent->DetachFromComponent(Rules);
    }
}

AActor* AActor::GetAttachParentActor() const
{
    return RootComponent && RootComponent->AttachParent ? RootComponent->AttachParent->GetOwner() : nullptr;
}

// --- life
// ------------------------------------------------------------------------------------------------------

bool AActor::Destroy()
{
    UWorld* World = GetWorld();
    return World && World->DestroyActor(this);
}

void AActor::PostEditUndo()
{
    UObject::PostEditUndo();
    ULevel* Level = GetLevel();
    if (Level && Level->ContainsActor(this))
    {
        RegisterAllComponents();
    }
    else
    {
        UnregisterAllComponents();
    }
}

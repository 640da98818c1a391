#include "world/SceneComponent.h"

#include "object/ClassBuilder.h"
#include "world/Actor.h"

#include <algorithm>
#include <unordered_set>

TARVIX_IMPLEMENT_CLASS(USceneComponent, "/Script/Engine")
{
    Builder.Super<UActorComponent>()
        .Property("RelativeLocation", &USceneComponent::RelativeLocation, CPF_DefaultEdit,
                  {{"Category", "Transform"}, {"ToolTip", "Location relative to the parent (or the world)."}})
        .Property("RelativeRotation", &USceneComponent::RelativeRotation, CPF_DefaultEdit,
                  {{"Category", "Transform"}, {"ToolTip", "Rotation relative to the parent (or the world)."}})
        .Property("RelativeScale3D", &USceneComponent::RelativeScale3D, CPF_DefaultEdit,
                  {{"Category", "Transform"}, {"ToolTip", "Scale relative to the parent (or the world)."}})
        .Property("Mobility", &USceneComponent::Mobility, CPF_DefaultEdit,
                  {{"Category", "Mobility"},
                   {"ToolTip", "Whether the component may move once placed: Static, Stationary or Movable."}})
        .Property("bVisible", &USceneComponent::bVisible, CPF_DefaultEdit,
                  {{"Category", "Rendering"}, {"ToolTip", "Whether the component is drawn."}})
        .Property(
            "bHiddenInGame", &USceneComponent::bHiddenInGame, CPF_DefaultEdit,
            {{"Category", "Rendering"}, {"ToolTip", "Hidden while playing, though drawn in the editor."}})
        .Property("AttachParent", &USceneComponent::AttachParent,
                  CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_SkipSerialization,
                  {{"ToolTip", "The component this one is attached to."}})
        .Property("AttachSocketName", &USceneComponent::AttachSocketName,
                  CPF_BlueprintVisible | CPF_BlueprintReadOnly)
        .Property("AttachChildren", &USceneComponent::AttachChildren, CPF_SkipSerialization);
}

namespace
{
// A bound on attachment chains, so that a loop from a damaged level file cannot hang a walk.
constexpr int MaxAttachDepth = 1024;

FTransform MakeTransform(const FVector& Location, const FRotator& Rotation, const FVector& Scale)
{
    return FTransform(Rotation, Location, Scale);
}
} // namespace

// --- attachment
// ----------------------------------------------------------------------------------------------

std::vector<USceneComponent*> USceneComponent::GetAttachChildren() const
{
    std::vector<USceneComponent*> Children;
    for (USceneComponent* Child : AttachChildren)
    {
        if (Child && !Child->IsGarbage() && Child->AttachParent == this)
        {
            Children.push_back(Child);
        }
    }
    return Children;
}

std::vector<USceneComponent*> USceneComponent::GetChildrenComponents(bool bIncludeAllDescendants) const
{
    std::vector<USceneComponent*> Result;
    std::unordered_set<const USceneComponent*> Seen{this};
    std::vector<USceneComponent*> Pending = GetAttachChildren();
    std::reverse(Pending.begin(), Pending.end());
    while (!Pending.empty())
    {
        USceneComponent* Child = Pending.back();
        Pending.pop_back();
        if (!Seen.insert(Child).second)
        {
            continue;
        }
        Result.push_back(Child);
        if (bIncludeAllDescendants)
        {
            std::vector<USceneComponent*> Grand = Child->GetAttachChildren();
            Pending.insert(Pending.end(), Grand.rbegin(), Grand.rend());
        }
    }
    return Result;
}

bool USceneComponent::IsAttachedTo(const USceneComponent* Other) const
{
    if (!Other)
    {
        return false;
    }
    int Depth = 0;
    for (const USceneComponent* Each = AttachParent; Each && Depth < MaxAttachDepth;
         Each = Each->AttachParent, ++Depth)
    {
        if (Each == Other)
        {
            return true;
        }
    }
    return false;
}

void USceneComponent::AddChild(USceneComponent* Child)
{
    if (std::find(AttachChildren.begin(), AttachChildren.end(), Child) == AttachChildren.end())
    {
        AttachChildren.push_back(Child);
    }
}

void USceneComponent::RemoveChild(USceneComponent* Child)
{
    AttachChildren.erase(std::remove(AttachChildren.begin(), AttachChildren.end(), Child),
                         AttachChildren.end());
}

void USceneComponent::SetupAttachment(USceneComponent* Parent)
{
    if (!Parent || Parent == this || Parent->IsAttachedTo(this))
    {
        return;
    }
    if (AttachParent)
    {
        AttachParent->RemoveChild(this);
    }
    AttachParent = Parent;
    Parent->AddChild(this);
}

bool USceneComponent::AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& Rules,
                                        FName SocketName)
{
    if (!IsValid(Parent) || Parent == this || Parent->IsAttachedTo(this))
    {
        return false;
    }
    if (Parent == AttachParent && SocketName == AttachSocketName)
    {
        return true;
    }
    const FTransform WorldBefore = GetComponentTransform();
    Modify();
    if (AttachParent)
    {
        AttachParent->Modify();
        AttachParent->RemoveChild(this);
    }
    Parent->Modify();
    Parent->AddChild(this);
    AttachParent = Parent;
    AttachSocketName = SocketName;

    const FTransform KeptWorld = WorldBefore.GetRelativeTransform(Parent->GetComponentTransform());
    auto Pick = [](EAttachmentRule Rule, auto Relative, auto World, auto Snapped)
    {
        return Rule == EAttachmentRule::KeepRelative ? Relative
               : Rule == EAttachmentRule::KeepWorld  ? World
                                                     : Snapped;
    };
    RelativeLocation =
        Pick(Rules.LocationRule, RelativeLocation, KeptWorld.GetLocation(), FVector::ZeroVector);
    RelativeRotation = Pick(Rules.RotationRule, RelativeRotation, KeptWorld.Rotator(), FRotator::ZeroRotator);
    RelativeScale3D = Pick(Rules.ScaleRule, RelativeScale3D, KeptWorld.GetScale3D(), FVector::OneVector);
    return true;
}

void USceneComponent::DetachFromComponent(const FDetachmentTransformRules& Rules)
{
    if (!AttachParent)
    {
        return;
    }
    const FTransform WorldBefore = GetComponentTransform();
    Modify();
    AttachParent->Modify();
    AttachParent->RemoveChild(this);
    AttachParent = nullptr;
    AttachSocketName = NAME_None;
    if (Rules.Rule == EDetachmentRule::KeepWorld)
    {
        SetRelativeTransformNoNotify(WorldBefore);
    }
}

void USceneComponent::PostLoad()
{
    UActorComponent::PostLoad();
    // Level files name the parent; the parent's child list is derived from it.
    if (AttachParent)
    {
        AttachParent->AddChild(this);
    }
}

void USceneComponent::DestroyComponent()
{
    if (IsGarbage())
    {
        return;
    }
    // Children stay where they are in the world, moved up to this component's parent (or detached).
    for (USceneComponent* Child : GetAttachChildren())
    {
        if (AttachParent)
        {
            Child->AttachToComponent(AttachParent, FAttachmentTransformRules::KeepWorldTransform);
        }
        else
        {
            Child->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
        }
    }
    DetachFromComponent(FDetachmentTransformRules::KeepRelativeTransform);
    if (AActor* Owner = GetOwner(); Owner && Owner->RootComponent == this)
    {
        Owner->Modify();
        Owner->RootComponent = nullptr;
    }
    UActorComponent::DestroyComponent();
}

// --- transform
// -----------------------------------------------------------------------------------------------

FTransform USceneComponent::GetRelativeTransform() const
{
    return MakeTransform(RelativeLocation, RelativeRotation, RelativeScale3D);
}

FTransform USceneComponent::GetComponentTransform() const
{
    FTransform Result = GetRelativeTransform();
    int Depth = 0;
    for (const USceneComponent* Each = AttachParent; Each && Depth < MaxAttachDepth;
         Each = Each->AttachParent, ++Depth)
    {
        Result = Result * Each->GetRelativeTransform();
    }
    return Result;
}

void USceneComponent::SetRelativeTransformNoNotify(const FTransform& NewTransform)
{
    RelativeLocation = NewTransform.GetLocation();
    RelativeRotation = NewTransform.Rotator();
    RelativeScale3D = NewTransform.GetScale3D();
}

void USceneComponent::SetRelativeTransform(const FTransform& NewTransform)
{
    Modify();
    SetRelativeTransformNoNotify(NewTransform);
}

void USceneComponent::SetWorldTransform(const FTransform& NewTransform)
{
    Modify();
    SetRelativeTransformNoNotify(
        AttachParent ? NewTransform.GetRelativeTransform(AttachParent->GetComponentTransform())
                     : NewTransform);
}

void USceneComponent::SetWorldLocation(const FVector& NewLocation)
{
    Modify();
    RelativeLocation = AttachParent
                           ? AttachParent->GetComponentTransform().InverseTransformPosition(NewLocation)
                           : NewLocation;
}

void USceneComponent::SetWorldRotation(const FRotator& NewRotation)
{
    Modify();
    RelativeRotation = AttachParent ? AttachParent->GetComponentTransform()
                                          .InverseTransformRotation(NewRotation.Quaternion())
                                          .Rotator()
                                    : NewRotation;
}

void USceneComponent::SetWorldScale3D(const FVector& NewScale)
{
    Modify();
    RelativeScale3D = AttachParent
                          ? NewScale * AttachParent->GetComponentTransform().GetScale3D().GetSafeReciprocal()
                          : NewScale;
}

void USceneComponent::SetWorldLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation)
{
    SetWorldLocation(NewLocation);
    SetWorldRotation(NewRotation);
}

void USceneComponent::SetRelativeLocation(const FVector& NewLocation)
{
    Modify();
    RelativeLocation = NewLocation;
}

void USceneComponent::SetRelativeRotation(const FRotator& NewRotation)
{
    Modify();
    RelativeRotation = NewRotation;
}

void USceneComponent::SetRelativeScale3D(const FVector& NewScale)
{
    Modify();
    RelativeScale3D = NewScale;
}

void USceneComponent::SetRelativeLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation)
{
    Modify();
    RelativeLocation = NewLocation;
    RelativeRotation = NewRotation;
}

FVector USceneComponent::GetForwardVector() const
{
    return GetComponentTransform().GetUnitAxis(EAxis::X);
}
FVector USceneComponent::GetRightVector() const
{
    return GetComponentTransform().GetUnitAxis(EAxis::Y);
}
FVector USceneComponent::GetUpVector() const
{
    return GetComponentTransform().GetUnitAxis(EAxis::Z);
}

// --- visibility and mobility
// ---------------------------------------------------------------------------------

void USceneComponent::SetVisibility(bool bNewVisibility, bool bPropagateToChildren)
{
    auto Apply = [bNewVisibility](USceneComponent* Component)
    {
        if (Component->bVisible != bNewVisibility)
        {
            Component->Modify();
            Component->bVisible = bNewVisibility;
        }
    };
    Apply(this);
    if (bPropagateToChildren)
    {
        for (USceneComponent* Child : GetChildrenComponents(true))
        {
            Apply(Child);
        }
    }
}

void USceneComponent::SetHiddenInGame(bool bNewHidden, bool bPropagateToChildren)
{
    auto Apply = [bNewHidden](USceneComponent* Component)
    {
        if (Component->bHiddenInGame != bNewHidden)
        {
            Component->Modify();
            Component->bHiddenInGame = bNewHidden;
        }
    };
    Apply(this);
    if (bPropagateToChildren)
    {
        for (USceneComponent* Child : GetChildrenComponents(true))
        {
            Apply(Child);
        }
    }
}

bool USceneComponent::IsVisibleInGame(bool bCheckParents) const
{
    int Depth = 0;
    for (const USceneComponent* Each = this; Each && Depth < MaxAttachDepth;
         Each = Each->AttachParent, ++Depth)
    {
        if (!Each->bVisible || Each->bHiddenInGame)
        {
            return false;
        }
        if (!bCheckParents)
        {
            break;
        }
    }
    return true;
}

void USceneComponent::SetMobility(EComponentMobility::Type NewMobility)
{
    if (Mobility != NewMobility)
    {
        Modify();
        Mobility = NewMobility;
    }
}

#include "world/SceneComponent.h"

#include "object/ClassBuilder.h"
#include "world/Actor.h"
#include "world/ScriptMetadata.h"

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
        .Property("bAbsoluteLocation", &USceneComponent::bAbsoluteLocation, CPF_DefaultEdit,
                  {{"Category", "Transform"},
                   {"ToolTip", "The relative location is taken in the world rather than the parent."}})
        .Property("bAbsoluteRotation", &USceneComponent::bAbsoluteRotation, CPF_DefaultEdit,
                  {{"Category", "Transform"},
                   {"ToolTip", "The relative rotation is taken in the world rather than the parent."}})
        .Property("bAbsoluteScale", &USceneComponent::bAbsoluteScale, CPF_DefaultEdit,
                  {{"Category", "Transform"},
                   {"ToolTip", "The relative scale is taken in the world rather than the parent."}})
        .Property("AttachParent", &USceneComponent::AttachParent,
                  CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_SkipSerialization,
                  {{"ToolTip", "The component this one is attached to."}})
        .Property("AttachSocketName", &USceneComponent::AttachSocketName,
                  CPF_BlueprintVisible | CPF_BlueprintReadOnly)
        .Property("AttachChildren", &USceneComponent::AttachChildren, CPF_SkipSerialization);

    using namespace WorldScript;
    auto With = [](std::vector<FReflectedParam> First)
    {
        First.push_back(Param("bSweep", false));
        First.push_back(Param("bTeleport", false));
        return First;
    };
    const char* const Transformation = "Transformation";

    // Relative transform (also readable as the properties relative_location, relative_rotation,
    // relative_scale3d).
    Builder
        .Function("GetRelativeTransform", &USceneComponent::GetRelativeTransform, {}, Pure,
                  Meta(Transformation, "The transform relative to the parent (or the world without one)."))
        .Function("K2_SetRelativeLocation", &USceneComponent::K2_SetRelativeLocation,
                  With({Param("NewLocation")}), Callable,
                  Meta(Transformation, "Sets the location relative to the parent.", "set_relative_location"))
        .Function("K2_SetRelativeRotation", &USceneComponent::K2_SetRelativeRotation,
                  With({Param("NewRotation")}), Callable,
                  Meta(Transformation, "Sets the rotation relative to the parent.", "set_relative_rotation"))
        .Function("SetRelativeScale3D", &USceneComponent::SetRelativeScale3D, {Param("NewScale3D")}, Callable,
                  Meta(Transformation, "Sets the scale relative to the parent."))
        .Function(
            "K2_SetRelativeTransform", &USceneComponent::K2_SetRelativeTransform,
            With({Param("NewTransform")}), Callable,
            Meta(Transformation, "Sets the transform relative to the parent.", "set_relative_transform"))
        .Function("SetAbsolute", &USceneComponent::SetAbsolute,
                  {Param("bNewAbsoluteLocation", false), Param("bNewAbsoluteRotation", false),
                   Param("bNewAbsoluteScale", false)},
                  Callable,
                  Meta(Transformation,
                       "Sets which parts of the relative transform are taken in the world rather than the "
                       "parent."));

    // World transform.
    Builder
        .Function("K2_GetComponentLocation", &USceneComponent::GetComponentLocation, {}, Pure,
                  Meta(Transformation, "The component's location in the world.", "get_world_location"))
        .Function("K2_GetComponentRotation", &USceneComponent::GetComponentRotation, {}, Pure,
                  Meta(Transformation, "The component's rotation in the world.", "get_world_rotation"))
        .Function("K2_GetComponentScale", &USceneComponent::GetComponentScale, {}, Pure,
                  Meta(Transformation, "The component's scale in the world.", "get_world_scale"))
        .Function("K2_GetComponentToWorld", &USceneComponent::GetComponentTransform, {}, Pure,
                  Meta(Transformation, "The component's transform in the world.", "get_world_transform"))
        .Function(
            "K2_SetWorldLocation", &USceneComponent::K2_SetWorldLocation, With({Param("NewLocation")}),
            Callable,
            Meta(Transformation, "Moves the component to a location in the world.", "set_world_location"))
        .Function(
            "K2_SetWorldRotation", &USceneComponent::K2_SetWorldRotation, With({Param("NewRotation")}),
            Callable,
            Meta(Transformation, "Turns the component to a rotation in the world.", "set_world_rotation"))
        .Function("SetWorldScale3D", &USceneComponent::SetWorldScale3D, {Param("NewScale")}, Callable,
                  Meta(Transformation, "Sets the component's scale in the world."))
        .Function("K2_SetWorldTransform", &USceneComponent::K2_SetWorldTransform,
                  With({Param("NewTransform")}), Callable,
                  Meta(Transformation, "Places the component by a world transform.", "set_world_transform"))
        .Function("GetForwardVector", &USceneComponent::GetForwardVector, {}, Pure,
                  Meta(Transformation, "The component's X axis in the world (unit length)."))
        .Function("GetRightVector", &USceneComponent::GetRightVector, {}, Pure,
                  Meta(Transformation, "The component's Y axis in the world (unit length)."))
        .Function("GetUpVector", &USceneComponent::GetUpVector, {}, Pure,
                  Meta(Transformation, "The component's Z axis in the world (unit length)."));

    // Attachment.
    Builder
        .Function("GetAttachParent", &USceneComponent::GetAttachParent, {}, Pure,
                  Meta("Attachment", "The component this one is attached to, or None."))
        .Function("GetChildrenComponents", &USceneComponent::GetChildrenComponents,
                  {Param("bIncludeAllDescendants")}, Pure,
                  Meta("Attachment",
                       "The components attached to this one; with include_all_descendants every "
                       "component below it, depth first."))
        .Function("GetNumChildrenComponents", &USceneComponent::GetNumChildrenComponents, {}, Pure,
                  Meta("Attachment", "How many components are attached directly to this one."))
        .Function(
            "K2_AttachToComponent", &USceneComponent::K2_AttachToComponent,
            {Param("Parent"), Param("SocketName", "None"), Param("LocationRule"), Param("RotationRule"),
             Param("ScaleRule"), Param("bWeldSimulatedBodies", false)},
            Callable,
            Meta("Attachment",
                 "Attaches the component to a parent, each part of the transform by its rule; false (and "
                 "nothing changes) when the parent is None, this component or one of its descendants.",
                 "attach_to_component"))
        .Function("K2_DetachFromComponent", &USceneComponent::K2_DetachFromComponent,
                  {Param("LocationRule", "KeepRelative"), Param("RotationRule", "KeepRelative"),
                   Param("ScaleRule", "KeepRelative")},
                  Callable,
                  Meta("Attachment",
                       "Detaches the component from its parent, each part of the transform by its rule.",
                       "detach_from_component"));

    // Visibility and mobility.
    Builder
        .Function("SetVisibility", &USceneComponent::SetVisibility,
                  {Param("bNewVisibility"), Param("bPropagateToChildren", false)}, Callable,
                  Meta("Rendering",
                       "Shows or hides the component, and with propagate_to_children everything below it."))
        .Function("IsVisible", &USceneComponent::IsVisible, {}, Pure,
                  Meta("Rendering", "Whether the component is drawn."))
        .Function("SetHiddenInGame", &USceneComponent::SetHiddenInGame,
                  {Param("bNewHidden"), Param("bPropagateToChildren", false)}, Callable,
                  Meta("Rendering",
                       "Hides the component while playing, and with propagate_to_children everything "
                       "below it."))
        .Function("SetMobility", &USceneComponent::SetMobility, {Param("NewMobility")}, Callable,
                  Meta("Mobility",
                       "Sets whether the component may move once placed: Static, Stationary or Movable."));
}

namespace
{
// A bound on attachment chains, so that a loop from a damaged level file cannot hang a walk.
constexpr int MaxAttachDepth = 1 << 20;

FTransform MakeTransform(const FVector& Location, const FRotator& Rotation, const FVector& Scale)
{
    return FTransform(Rotation, Location, Scale);
}
} // namespace

// --- attachment --------------------------------------------------------------------------------------------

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

    const FTransform KeptWorld = RelativeForWorld(WorldBefore);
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
    // Without a parent the relative transform is the world transform: a part kept in the world takes its
    // world value, a part kept relative stays as it was.
    if (Rules.LocationRule == EDetachmentRule::KeepWorld)
    {
        RelativeLocation = WorldBefore.GetLocation();
    }
    if (Rules.RotationRule == EDetachmentRule::KeepWorld)
    {
        RelativeRotation = WorldBefore.Rotator();
    }
    if (Rules.ScaleRule == EDetachmentRule::KeepWorld)
    {
        RelativeScale3D = WorldBefore.GetScale3D();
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

// --- transform ---------------------------------------------------------------------------------------------

FTransform USceneComponent::GetRelativeTransform() const
{
    return MakeTransform(RelativeLocation, RelativeRotation, RelativeScale3D);
}

FTransform USceneComponent::GetComponentTransform() const
{
    std::vector<const USceneComponent*> Chain{this};
    for (const USceneComponent* Each = AttachParent;
         Each && Chain.size() < static_cast<size_t>(MaxAttachDepth); Each = Each->AttachParent)
    {
        Chain.push_back(Each);
    }
    // From the top of the chain down, each component placed under its parent's world transform.
    FTransform Result = Chain.back()->GetRelativeTransform();
    for (auto Each = Chain.rbegin() + 1; Each != Chain.rend(); ++Each)
    {
        Result = ComposeWithParent((*Each)->GetRelativeTransform(), Result, (*Each)->GetAbsoluteParts());
    }
    return Result;
}

FTransform USceneComponent::RelativeForWorld(const FTransform& World) const
{
    return AttachParent ? RelativeToParent(World, AttachParent->GetComponentTransform(), GetAbsoluteParts())
                        : World;
}

void USceneComponent::SetAbsolute(bool bNewAbsoluteLocation, bool bNewAbsoluteRotation,
                                  bool bNewAbsoluteScale)
{
    if (bAbsoluteLocation != bNewAbsoluteLocation || bAbsoluteRotation != bNewAbsoluteRotation ||
        bAbsoluteScale != bNewAbsoluteScale)
    {
        Modify();
        bAbsoluteLocation = bNewAbsoluteLocation;
        bAbsoluteRotation = bNewAbsoluteRotation;
        bAbsoluteScale = bNewAbsoluteScale;
    }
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
    SetRelativeTransformNoNotify(RelativeForWorld(NewTransform));
}

void USceneComponent::SetWorldLocation(const FVector& NewLocation)
{
    Modify();
    RelativeLocation = AttachParent && !bAbsoluteLocation
                           ? AttachParent->GetComponentTransform().InverseTransformPosition(NewLocation)
                           : NewLocation;
}

void USceneComponent::SetWorldRotation(const FRotator& NewRotation)
{
    Modify();
    RelativeRotation = AttachParent && !bAbsoluteRotation
                           ? AttachParent->GetComponentTransform()
                                 .InverseTransformRotation(NewRotation.Quaternion())
                                 .Rotator()
                           : NewRotation;
}

void USceneComponent::SetWorldScale3D(const FVector& NewScale)
{
    Modify();
    RelativeScale3D = AttachParent && !bAbsoluteScale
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

// --- visibility and mobility -------------------------------------------------------------------------------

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

// --- scripting ---------------------------------------------------------------------------------------------

void USceneComponent::K2_SetRelativeLocation(FVector NewLocation, bool, bool)
{
    SetRelativeLocation(NewLocation);
}

void USceneComponent::K2_SetRelativeRotation(FRotator NewRotation, bool, bool)
{
    SetRelativeRotation(NewRotation);
}

void USceneComponent::K2_SetRelativeTransform(FTransform NewTransform, bool, bool)
{
    SetRelativeTransform(NewTransform);
}

void USceneComponent::K2_SetWorldLocation(FVector NewLocation, bool, bool)
{
    SetWorldLocation(NewLocation);
}

void USceneComponent::K2_SetWorldRotation(FRotator NewRotation, bool, bool)
{
    SetWorldRotation(NewRotation);
}

void USceneComponent::K2_SetWorldTransform(FTransform NewTransform, bool, bool)
{
    SetWorldTransform(NewTransform);
}

bool USceneComponent::K2_AttachToComponent(USceneComponent* Parent, FName SocketName,
                                           EAttachmentRule LocationRule, EAttachmentRule RotationRule,
                                           EAttachmentRule ScaleRule, bool)
{
    return AttachToComponent(Parent, FAttachmentTransformRules(LocationRule, RotationRule, ScaleRule),
                             std::move(SocketName));
}

void USceneComponent::K2_DetachFromComponent(EDetachmentRule LocationRule, EDetachmentRule RotationRule,
                                             EDetachmentRule ScaleRule)
{
    DetachFromComponent(FDetachmentTransformRules(LocationRule, RotationRule, ScaleRule));
}

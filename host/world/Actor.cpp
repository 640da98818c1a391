#include "world/Actor.h"

#include "object/ClassBuilder.h"
#include "world/Level.h"
#include "world/PrimitiveComponent.h"
#include "world/PrimitiveGeometry.h"
#include "world/SceneComponent.h"
#include "world/ScriptMetadata.h"
#include "world/World.h"

#include <algorithm>
#include <limits>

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
        .Property(
            "bHidden", &AActor::bHidden, CPF_DefaultEdit,
            {{"Category", "Rendering"}, {"ToolTip", "Hidden while playing, though drawn in the editor."}})
        .Property("RootComponent", &AActor::RootComponent,
                  CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_SkipSerialization,
                  {{"ToolTip", "The component that gives the actor its place in the world."}})
        .Property("OwnedComponents", &AActor::OwnedComponents, CPF_SkipSerialization)
        .Property("InstanceComponents", &AActor::InstanceComponents, CPF_SkipSerialization);

    using namespace WorldScript;
    const std::vector<FReflectedParam> SweepTeleport{Param("bSweep", false), Param("bTeleport", false)};
    auto With = [](std::vector<FReflectedParam> First, const std::vector<FReflectedParam>& Rest)
    {
        First.insert(First.end(), Rest.begin(), Rest.end());
        return First;
    };
    const char* const Transformation = "Transformation";

    // Identity in the editor.
    Builder
        .Function("GetActorLabel", &AActor::GetActorLabel, {}, Pure,
                  Meta("Actor", "The name shown in the outliner (the object name while no label is set)."))
        .Function("SetActorLabel", &AActor::SetActorLabel,
                  {Param("NewActorLabel"), Param("bMarkDirty", true)}, Callable,
                  Meta("Actor",
                       "Sets the name shown in the outliner; with mark_dirty the change is recorded for "
                       "undo and the level is marked as changed."))
        .Function("GetFolderPath", &AActor::GetFolderPath, {}, Pure,
                  Meta("Actor", "The outliner folder that holds the actor (None at the top)."))
        .Function("SetFolderPath", &AActor::SetFolderPath, {Param("NewFolderPath")}, Callable,
                  Meta("Actor", "Moves the actor to an outliner folder (None for the top)."))
        .Function("IsHiddenEd", &AActor::IsHiddenEd, {}, Pure,
                  Meta("Rendering",
                       "Whether the actor is hidden in the editor's viewports, also for this session only."))
        .Function("SetIsTemporarilyHiddenInEditor", &AActor::SetIsTemporarilyHiddenInEditor,
                  {Param("bIsHidden")}, Callable,
                  Meta("Rendering",
                       "Hides or shows the actor in the editor's viewports for this editor session, without "
                       "changing the level."))
        .Function("IsTemporarilyHiddenInEditor", &AActor::IsTemporarilyHiddenInEditor,
                  {Param("bIncludeParent", false)}, Pure,
                  Meta("Rendering",
                       "Whether the actor was hidden for this editor session (or, with include_parent, the "
                       "actor whose child-actor component made it)."))
        .Function("SetActorHiddenInGame", &AActor::SetActorHiddenInGame, {Param("bNewHidden")}, Callable,
                  Meta("Rendering", "Hides or shows the actor while playing (undoable)."))
        .Function("ActorHasTag", &AActor::ActorHasTag, {Param("Tag")}, Pure,
                  Meta("Actor", "Whether the actor's tags hold Tag."));

    // Transform.
    Builder
        .Function("K2_GetActorLocation", &AActor::GetActorLocation, {}, Pure,
                  Meta(Transformation, "The actor's location in the world (its root component's).",
                       "get_actor_location"))
        .Function("K2_SetActorLocation", &AActor::K2_SetActorLocation,
                  With({Param("NewLocation")}, SweepTeleport), Callable,
                  Meta(Transformation,
                       "Moves the actor to a location in the world; false without a root component.",
                       "set_actor_location"))
        .Function("K2_GetActorRotation", &AActor::GetActorRotation, {}, Pure,
                  Meta(Transformation, "The actor's rotation in the world.", "get_actor_rotation"))
        .Function("K2_SetActorRotation", &AActor::K2_SetActorRotation,
                  {Param("NewRotation"), Param("bTeleportPhysics", false)}, Callable,
                  Meta(Transformation,
                       "Turns the actor to a rotation in the world; false without a root component.",
                       "set_actor_rotation"))
        .Function("GetActorTransform", &AActor::GetActorTransform, {}, Pure,
                  Meta(Transformation, "The actor's transform in the world."))
        .Function("K2_SetActorTransform", &AActor::K2_SetActorTransform,
                  With({Param("NewTransform")}, SweepTeleport), Callable,
                  Meta(Transformation,
                       "Places the actor by a world transform; false without a root component.",
                       "set_actor_transform"))
        .Function("K2_SetActorLocationAndRotation", &AActor::K2_SetActorLocationAndRotation,
                  With({Param("NewLocation"), Param("NewRotation")}, SweepTeleport), Callable,
                  Meta(Transformation,
                       "Moves and turns the actor in one step; false without a root component.",
                       "set_actor_location_and_rotation"))
        .Function("GetActorScale3D", &AActor::GetActorScale3D, {}, Pure,
                  Meta(Transformation, "The actor's scale in the world."))
        .Function("SetActorScale3D", &AActor::SetActorScale3D, {Param("NewScale3D")}, Callable,
                  Meta(Transformation, "Sets the actor's scale in the world."))
        .Function("GetActorForwardVector", &AActor::GetActorForwardVector, {}, Pure,
                  Meta(Transformation, "The actor's X axis in the world (unit length)."))
        .Function("GetActorRightVector", &AActor::GetActorRightVector, {}, Pure,
                  Meta(Transformation, "The actor's Y axis in the world (unit length)."))
        .Function("GetActorUpVector", &AActor::GetActorUpVector, {}, Pure,
                  Meta(Transformation, "The actor's Z axis in the world (unit length)."));

    // Components and attachment.
    Builder
        .Function("K2_GetRootComponent", &AActor::GetRootComponent, {}, Pure,
                  Meta("Components", "The component that gives the actor its place in the world.",
                       "get_root_component"))
        .Function(
            "K2_GetComponentsByClass", &AActor::K2_GetComponentsByClass, {Param("ComponentClass")}, Pure,
            Meta("Components",
                 "The actor's components of a class or its children (all of them for None), in creation "
                 "order.",
                 "get_components_by_class"))
        .Function("GetComponentByClass", &AActor::GetComponentByClass, {Param("ComponentClass")}, Pure,
                  Meta("Components", "The actor's first component of a class or its children, or None."))
        .Function("GetAttachParentActor", &AActor::GetAttachParentActor, {}, Pure,
                  Meta("Attachment", "The actor whose component the root is attached to, or None."))
        .Function("GetAttachedActors", &AActor::GetAttachedActors,
                  {Param("OutActors"), Param("bResetArray", true),
                   Param("bRecursivelyIncludeAttachedActors", false)},
                  Pure, Meta("Attachment", "The actors attached to this one (and theirs, when recursive)."))
        .Function("GetParentActor", &AActor::GetParentActor, {}, Pure,
                  Meta("Actor", "The actor whose child-actor component made this one, or None."))
        .Function("GetAllChildActors", &AActor::GetAllChildActors,
                  {Param("ChildActors"), Param("bIncludeDescendants", true)}, Pure,
                  Meta("Actor", "The actors this one's child-actor components made."))
        .Function("GetActorBounds", &AActor::GetActorBounds,
                  {Param("bOnlyCollidingComponents"), Param("Origin"), Param("BoxExtent"),
                   Param("bIncludeFromChildActors", false)},
                  Pure, Meta("Collision", "The centre and half size of the box around what the actor draws."))
        .Function("GetComponentsByTag", &AActor::GetComponentsByTag, {Param("ComponentClass"), Param("Tag")},
                  Pure, Meta("Components", "The actor's components of a class that carry the tag."))
        .Function(
            "K2_AttachToActor", &AActor::K2_AttachToActor,
            {Param("ParentActor"), Param("SocketName", "None"), Param("LocationRule"), Param("RotationRule"),
             Param("ScaleRule"), Param("bWeldSimulatedBodies", false)},
            Callable,
            Meta("Attachment",
                 "Attaches the actor's root to another actor's root, each part of the transform by its rule; "
                 "false when either has no root or the attachment would make a loop.",
                 "attach_to_actor"))
        .Function("K2_DetachFromActor", &AActor::K2_DetachFromActor,
                  {Param("LocationRule", "KeepRelative"), Param("RotationRule", "KeepRelative"),
                   Param("ScaleRule", "KeepRelative")},
                  Callable,
                  Meta("Attachment",
                       "Detaches the actor's root from its parent, each part of the transform by its rule.",
                       "detach_from_actor"))
        .Function("K2_DestroyActor", &AActor::K2_DestroyActor, {}, Callable,
                  Meta("Actor", "Removes the actor and its components from the level (undoable).",
                       "destroy_actor"));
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

// --- identity ----------------------------------------------------------------------------------------------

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

bool AActor::IsTemporarilyHiddenInEditor(bool bIncludeParent) const
{
    if (bHiddenEdTemporary)
    {
        return true;
    }
    // The parent is the actor whose child-actor component made this one (none in this host).
    const AActor* Parent = bIncludeParent ? GetParentActor() : nullptr;
    return Parent && Parent->IsTemporarilyHiddenInEditor(true);
}

void AActor::SetActorHiddenInGame(bool bNewHidden)
{
    if (bHidden != bNewHidden)
    {
        Modify();
        bHidden = bNewHidden;
    }
}

// --- components --------------------------------------------------------------------------------------------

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

// --- transform ---------------------------------------------------------------------------------------------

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

bool AActor::AttachToActor(AActor* ParentActor, const FAttachmentTransformRules& Rules, FName SocketName)
{
    return IsValid(ParentActor) &&
           AttachToComponent(ParentActor->RootComponent, Rules, std::move(SocketName));
}

bool AActor::AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& Rules,
                               FName SocketName)
{
    return RootComponent && RootComponent->AttachToComponent(Parent, Rules, std::move(SocketName));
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

void AActor::GetAttachedActors(std::vector<AActor*>& OutActors, bool bResetArray,
                               bool bRecursivelyIncludeAttachedActors) const
{
    if (bResetArray)
    {
        OutActors.clear();
    }
    // Breadth first over the attachment tree of this actor's components; an actor is listed once.
    std::vector<const AActor*> Pending{this};
    for (size_t Next = 0; Next < Pending.size(); ++Next)
    {
        for (UActorComponent* Component : Pending[Next]->GetComponents())
        {
            const USceneComponent* Scene = dynamic_cast<const USceneComponent*>(Component);
            for (USceneComponent* Child :
                 Scene ? Scene->GetAttachChildren() : std::vector<USceneComponent*>())
            {
                AActor* Owner = Child ? Child->GetOwner() : nullptr;
                if (!Owner || Owner == this ||
                    std::find(OutActors.begin(), OutActors.end(), Owner) != OutActors.end())
                {
                    continue;
                }
                OutActors.push_back(Owner);
                if (bRecursivelyIncludeAttachedActors)
                {
                    Pending.push_back(Owner);
                }
            }
        }
    }
}

void AActor::GetActorBounds(bool bOnlyCollidingComponents, FVector& Origin, FVector& BoxExtent,
                            bool bIncludeFromChildActors) const
{
    (void)bOnlyCollidingComponents; // every primitive collides here
    (void)bIncludeFromChildActors;
    FVector Min(std::numeric_limits<double>::infinity());
    FVector Max(-std::numeric_limits<double>::infinity());
    for (UActorComponent* Component : GetComponents())
    {
        const UPrimitiveComponent* Primitive = dynamic_cast<const UPrimitiveComponent*>(Component);
        FPrimitiveGeometry Geometry;
        std::string Error;
        if (!Primitive || !FPrimitiveGeometryGather::Gather(*Primitive, Geometry, Error))
        {
            continue;
        }
        for (const FVector3f& P : Geometry.Positions)
        {
            Min = FVector(std::min(Min.X, double(P.X)), std::min(Min.Y, double(P.Y)),
                          std::min(Min.Z, double(P.Z)));
            Max = FVector(std::max(Max.X, double(P.X)), std::max(Max.Y, double(P.Y)),
                          std::max(Max.Z, double(P.Z)));
        }
    }
    if (!(Min.X <= Max.X))
    {
        Origin = FVector::ZeroVector;
        BoxExtent = FVector::ZeroVector;
        return;
    }
    Origin = (Min + Max) * 0.5;
    BoxExtent = (Max - Min) * 0.5;
}

std::vector<UActorComponent*> AActor::GetComponentsByTag(TSubclassOf<UActorComponent> ComponentClass,
                                                         FName Tag) const
{
    std::vector<UActorComponent*> Matching = K2_GetComponentsByClass(ComponentClass);
    std::erase_if(Matching, [&](UActorComponent* Component) { return !Component->ComponentHasTag(Tag); });
    return Matching;
}

// --- scripting ---------------------------------------------------------------------------------------------

bool AActor::K2_SetActorLocation(FVector NewLocation, bool, bool)
{
    return SetActorLocation(NewLocation);
}

bool AActor::K2_SetActorRotation(FRotator NewRotation, bool)
{
    return SetActorRotation(NewRotation);
}

bool AActor::K2_SetActorTransform(FTransform NewTransform, bool, bool)
{
    return SetActorTransform(NewTransform);
}

bool AActor::K2_SetActorLocationAndRotation(FVector NewLocation, FRotator NewRotation, bool, bool)
{
    return SetActorLocationAndRotation(NewLocation, NewRotation);
}

std::vector<UActorComponent*>
AActor::K2_GetComponentsByClass(TSubclassOf<UActorComponent> ComponentClass) const
{
    std::vector<UActorComponent*> Matching = GetComponents();
    if (ComponentClass.Get())
    {
        std::erase_if(Matching,
                      [&](UActorComponent* Component) { return !Component->IsA(ComponentClass.Get()); });
    }
    return Matching;
}

UActorComponent* AActor::GetComponentByClass(TSubclassOf<UActorComponent> ComponentClass) const
{
    for (UActorComponent* Component : GetComponents())
    {
        if (!ComponentClass.Get() || Component->IsA(ComponentClass.Get()))
        {
            return Component;
        }
    }
    return nullptr;
}

bool AActor::K2_AttachToActor(AActor* ParentActor, FName SocketName, EAttachmentRule LocationRule,
                              EAttachmentRule RotationRule, EAttachmentRule ScaleRule, bool)
{
    return AttachToActor(ParentActor, FAttachmentTransformRules(LocationRule, RotationRule, ScaleRule),
                         std::move(SocketName));
}

void AActor::K2_DetachFromActor(EDetachmentRule LocationRule, EDetachmentRule RotationRule,
                                EDetachmentRule ScaleRule)
{
    DetachFromActor(FDetachmentTransformRules(LocationRule, RotationRule, ScaleRule));
}

// --- life --------------------------------------------------------------------------------------------------

bool AActor::Destroy()
{
    UWorld* World = GetWorld();
    return World && World->DestroyActor(this);
}

void AActor::RerunConstructionScripts()
{
    if (IsTemplate() || !IsValid(this))
    {
        return;
    }
    OnConstruction(GetActorTransform());
}

void AActor::PostEditMove(bool bFinished)
{
    (void)bFinished;
    RerunConstructionScripts();
}

void AActor::PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent)
{
    UObject::PostEditChangeProperty(PropertyChangedEvent);
    RerunConstructionScripts();
}

void AActor::PostEditUndo()
{
    UObject::PostEditUndo();
    ULevel* Level = GetLevel();
    if (Level && Level->ContainsActor(this))
    {
        RegisterAllComponents();
        RerunConstructionScripts();
    }
    else
    {
        UnregisterAllComponents();
    }
}

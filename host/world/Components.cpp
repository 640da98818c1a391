#include "object/ClassBuilder.h"
#include "world/Actor.h"
#include "world/CameraComponent.h"
#include "world/PrimitiveComponent.h"
#include "world/SceneCaptureComponent2D.h"

namespace
{
    constexpr const char* EnginePackage = "/Script/Engine";
}

TARVIX_IMPLEMENT_CLASS(AActor, EnginePackage)
{
    Builder.Super<UObject>()
        .Property("ActorLabel", &AActor::ActorLabel, CPF_Edit, {{"Category", "Actor"}})
        .Property("RootComponent", &AActor::RootComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly);
}

TARVIX_IMPLEMENT_CLASS(UActorComponent, EnginePackage)
{
    Builder.Super<UObject>().Flags(CLASS_Abstract).Property("ComponentTags", &UActorComponent::ComponentTags);
}

TARVIX_IMPLEMENT_CLASS(USceneComponent, EnginePackage)
{
    Builder.Super<UActorComponent>()
        .Property("bVisible", &USceneComponent::bVisible, CPF_DefaultEdit, {{"Category", "Rendering"}})
        .Property("bHiddenInGame", &USceneComponent::bHiddenInGame, CPF_DefaultEdit, {{"Category", "Rendering"}})
        .Property("AttachParent", &USceneComponent::AttachParent, CPF_BlueprintVisible | CPF_BlueprintReadOnly);
}

TARVIX_IMPLEMENT_CLASS(UPrimitiveComponent, EnginePackage) { Builder.Super<USceneComponent>().Flags(CLASS_Abstract); }
TARVIX_IMPLEMENT_CLASS(UMeshComponent, EnginePackage) { Builder.Super<UPrimitiveComponent>().Flags(CLASS_Abstract); }
TARVIX_IMPLEMENT_CLASS(UCameraComponent, EnginePackage) { Builder.Super<USceneComponent>(); }
TARVIX_IMPLEMENT_CLASS(USceneCaptureComponent2D, EnginePackage) { Builder.Super<USceneComponent>(); }

AActor* UActorComponent::GetOwner() const { return GetTypedOuter<AActor>(); }
UWorld* UActorComponent::GetWorld() const { return GetOwner() ? GetOwner()->GetWorld() : nullptr; }
void UActorComponent::RegisterComponent()
{
    if (!bRegistered)
    {
        bRegistered = true;
        OnRegister();
    }
}
void UActorComponent::UnregisterComponent()
{
    if (bRegistered)
    {
        bRegistered = false;
        OnUnregister();
    }
}
void UActorComponent::DestroyComponent()
{
    UnregisterComponent();
    MarkAsGarbage();
}

std::vector<USceneComponent*> USceneComponent::GetAttachChildren() const
{
    std::vector<USceneComponent*> Children;
    for (UObject* Object : GetObjectsOfClass(USceneComponent::StaticClass()))
    {
        USceneComponent* Component = static_cast<USceneComponent*>(Object);
        if (Component->AttachParent == this)
        {
            Children.push_back(Component);
        }
    }
    return Children;
}

ULevel* AActor::GetLevel() const { return nullptr; }
UWorld* AActor::GetWorld() const { return nullptr; }
void AActor::SetActorLabel(const std::string& NewLabel, bool bMarkDirty)
{
    if (bMarkDirty)
    {
        Modify();
    }
    ActorLabel = NewLabel;
}

#include "world/World.h"

#include "core/Log.h"
#include "object/ClassBuilder.h"
#include "object/Package.h"
#include "world/Actor.h"
#include "world/ActorDescContainer.h"
#include "world/Level.h"
#include "world/SceneComponent.h"
#include "world/WorldPartition.h"

#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogSpawn, Log, All);

TARVIX_IMPLEMENT_CLASS(UWorld, "/Script/Engine")
{
    Builder.Super<UObject>()
        .Property("WorldType", &UWorld::WorldType,
                  CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient,
                  {{"ToolTip", "What the world is for: editing, playing, previewing."}})
        .Property("OriginLocation", &UWorld::OriginLocation, CPF_BlueprintVisible | CPF_BlueprintReadOnly,
                  {{"Category", "World"}, {"ToolTip", "The world's origin in the full coordinate space."}})
        .Property("PersistentLevel", &UWorld::PersistentLevel,
                  CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_SkipSerialization,
                  {{"ToolTip", "The level that is always loaded."}})
        .Property(
            "WorldPartition", &UWorld::WorldPartition,
            CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_SkipSerialization | CPF_Transient,
            {{"ToolTip", "The actor descriptors of a level whose actors load by region; None without."}});
}

UWorld* UWorld::CreateWorld(EWorldType::Type Type, std::string_view Name, std::string* OutError,
                            std::string_view PackagePath)
{
    auto Fail = [&](std::string Message) -> UWorld*
    {
        if (OutError)
        {
            *OutError = std::move(Message);
        }
        return nullptr;
    };
    std::string Reason;
    if (!IsValidObjectName(Name, &Reason))
    {
        return Fail("\"" + std::string(Name) + "\" cannot name a world: " + Reason);
    }
    const std::string LongPackageName =
        PackagePath.empty() ? "/Game/Maps/" + std::string(Name) : std::string(PackagePath);
    UPackage* Package = CreatePackage(LongPackageName);
    if (!Package)
    {
        return Fail("\"" + LongPackageName + "\" cannot name a package");
    }
    if (StaticFindObjectFast(Package, FName(Name)))
    {
        return Fail("the package " + LongPackageName + " already holds an object named \"" +
                    std::string(Name) + "\"");
    }
    UWorld* World = NewObject<UWorld>(Package, FName(Name), RF_Public | RF_Standalone | RF_Transactional);
    if (!World)
    {
        return Fail("the world \"" + std::string(Name) + "\" could not be created in " + LongPackageName);
    }
    World->WorldType = Type;
    World->PersistentLevel = NewObject<ULevel>(World, FName("PersistentLevel"), RF_Transactional);
    World->AddToRoot();
    Package->SetPackageFlags(PKG_ContainsMap);
    if (Type == EWorldType::PIE)
    {
        Package->SetPackageFlags(PKG_PlayInEditor);
    }
    return World;
}

void UWorld::DestroyWorld()
{
    bTearingDown = true;
    for (AActor* Actor : GetActors())
    {
        for (UActorComponent* Component : Actor->GetComponents())
        {
            Component->UnregisterComponent();
            Component->MarkAsGarbage();
        }
        Actor->MarkAsGarbage();
    }
    if (PersistentLevel)
    {
        PersistentLevel->MarkAsGarbage();
    }
    if (WorldPartition)
    {
        for (UActorDescContainer* Container : WorldPartition->Containers)
        {
            Container->MarkAsGarbage();
        }
        WorldPartition->MarkAsGarbage();
    }
    RemoveFromRoot();
    MarkAsGarbage();
}

UWorldPartition* UWorld::CreateWorldPartition()
{
    if (!WorldPartition)
    {
        WorldPartition = NewObject<UWorldPartition>(this, FName("WorldPartition"), RF_Transactional);
    }
    return WorldPartition;
}

bool UWorld::IsEditorWorld() const
{
    return WorldType == EWorldType::Editor || WorldType == EWorldType::EditorPreview ||
           WorldType == EWorldType::PIE;
}

bool UWorld::IsGameWorld() const
{
    return WorldType == EWorldType::Game || WorldType == EWorldType::PIE;
}

std::vector<AActor*> UWorld::GetActors() const
{
    return PersistentLevel ? PersistentLevel->GetActors() : std::vector<AActor*>();
}

AActor* UWorld::SpawnActor(UClass* Class, const FTransform* Transform,
                           const FActorSpawnParameters& Parameters)
{
    ULevel* Level = Parameters.OverrideLevel ? Parameters.OverrideLevel : PersistentLevel;
    if (!Class || !Class->IsChildOf(AActor::StaticClass()) || !Class->CanCreateObject())
    {
        UE_LOG(LogSpawn, Warning, "SpawnActor: %s is not a concrete actor class",
               Class ? Class->GetName().c_str() : "null");
        return nullptr;
    }
    if (!IsValid(Level) || Level->GetWorld() != this)
    {
        UE_LOG(LogSpawn, Warning, "SpawnActor: the world %s has no level to spawn into", GetName().c_str());
        return nullptr;
    }
    FName Name = Parameters.Name;
    if (!Name.IsNone() && StaticFindObjectFast(Level, Name))
    {
        if (!Parameters.bNoFail)
        {
            UE_LOG(LogSpawn, Warning, "SpawnActor: an object named %s already exists in %s",
                   Name.ToString().c_str(), Level->GetPathName().c_str());
            return nullptr;
        }
        Name = NAME_None; // the object system picks a free "<Class>_<n>"
    }
    Level->Modify();
    AActor* Actor = NewObject<AActor>(Level, Class, Name, Parameters.ObjectFlags);
    if (!Actor)
    {
        return nullptr;
    }
    if (Transform && Actor->RootComponent)
    {
        Actor->RootComponent->SetWorldTransform(*Transform);
    }
    Level->Actors.push_back(Actor);
    Actor->PostActorCreated();
    Actor->RegisterAllComponents();
    Actor->RerunConstructionScripts();
    return Actor;
}

AActor* UWorld::SpawnActor(UClass* Class, const FVector* Location, const FRotator* Rotation,
                           const FActorSpawnParameters& Parameters)
{
    const FTransform Transform(Rotation ? *Rotation : FRotator::ZeroRotator,
                               Location ? *Location : FVector::ZeroVector);
    return SpawnActor(Class, &Transform, Parameters);
}

bool UWorld::DestroyActor(AActor* Actor)
{
    if (!IsValid(Actor) || Actor->GetWorld() != this)
    {
        return false;
    }
    Actor->Destroyed();
    // Cut attachments that cross to other actors (both ends are recorded); those inside the actor stay for
    // undo.
    const std::vector<UActorComponent*> Components = Actor->GetComponents();
    for (UActorComponent* Component : Components)
    {
        if (USceneComponent* Scene = dynamic_cast<USceneComponent*>(Component))
        {
            for (USceneComponent* Child : Scene->GetAttachChildren())
            {
                if (Child->GetOwner() != Actor)
                {
                    Child->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
                }
            }
            if (Scene->AttachParent && Scene->AttachParent->GetOwner() != Actor)
            {
                Scene->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
            }
        }
    }
    if (ULevel* Level = Actor->GetLevel())
    {
        Level->Modify();
        Level->Actors.erase(std::remove(Level->Actors.begin(), Level->Actors.end(), Actor),
                            Level->Actors.end());
    }
    Actor->Modify();
    for (UActorComponent* Component : Components)
    {
        Component->UnregisterComponent();
        Component->MarkAsGarbage();
    }
    Actor->MarkAsGarbage();
    return true;
}

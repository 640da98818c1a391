#include "world/WorldPartition.h"

#include "object/ClassBuilder.h"
#include "object/ObjectSerializer.h"
#include "object/Transaction.h"
#include "world/Actor.h"
#include "world/ActorDescContainer.h"
#include "world/Level.h"
#include "world/SceneComponent.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshComponent.h"
#include "world/World.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

TARVIX_IMPLEMENT_CLASS(UWorldPartition, "/Script/Engine")
{
    Builder.Super<UObject>().Property(
        "Containers", &UWorldPartition::Containers,
        CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_SkipSerialization | CPF_Transient,
        {{"ToolTip", "The containers of actor descriptors, the main level's first."}});
}

TARVIX_IMPLEMENT_CLASS(UActorDescContainer, "/Script/Engine")
{
    Builder.Super<UObject>();
}

namespace
{
FWorldPartitionActorIO& ActorIO()
{
    static FWorldPartitionActorIO IO;
    return IO;
}

std::string Upper(std::string_view Text)
{
    std::string Out(Text);
    std::transform(Out.begin(), Out.end(), Out.begin(), [](unsigned char C) { return std::toupper(C); });
    return Out;
}

// Attachments between this actor and others are cut (keeping world transforms) before the actor goes, as
// destroying it would cut them; its saved form then stands alone.
void CutAttachmentsToOtherActors(AActor* Actor)
{
    for (UActorComponent* Component : Actor->GetComponents())
    {
        USceneComponent* Scene = dynamic_cast<USceneComponent*>(Component);
        if (!Scene)
        {
            continue;
        }
        for (USceneComponent* Child : Scene->GetAttachChildren())
        {
            if (Child->GetOwner() != Actor)
            {
                Child->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
            }
        }
        if (Scene->GetAttachParent() && Scene->GetAttachParent()->GetOwner() != Actor)
        {
            Scene->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
        }
    }
}
} // namespace

// ---- FWorldPartitionActorDesc

FWorldPartitionActorDesc::FWorldPartitionActorDesc(std::string InGuid, FName InActorName,
                                                   std::string InActorLabel, std::string InActorClassPath,
                                                   const FBox& InEditorBounds, std::string InActorState)
    : Guid(Upper(InGuid)), ActorName(InActorName), ActorLabel(std::move(InActorLabel)),
      ActorClassPath(std::move(InActorClassPath)), EditorBounds(InEditorBounds),
      ActorState(std::move(InActorState))
{
}

bool FWorldPartitionActorDesc::IsLoaded(bool bEvenIfPendingKill) const
{
    return GetActor(bEvenIfPendingKill) != nullptr;
}

AActor* FWorldPartitionActorDesc::GetActor(bool bEvenIfPendingKill) const
{
    return Actor.Get(bEvenIfPendingKill);
}

std::string FWorldPartitionActorDesc::MakeGuid(std::string_view Seed)
{
    // Two FNV-1a hashes with different offsets make 128 bits.
    uint64_t Parts[2] = {1469598103934665603ull, 0x84222325cbf29ce4ull};
    for (uint64_t& Hash : Parts)
    {
        for (unsigned char C : Seed)
        {
            Hash = (Hash ^ C) * 1099511628211ull;
        }
    }
    char Text[33];
    std::snprintf(Text, sizeof(Text), "%016llX%016llX", static_cast<unsigned long long>(Parts[0]),
                  static_cast<unsigned long long>(Parts[1]));
    return Text;
}

bool FWorldPartitionActorDesc::IsValidGuid(std::string_view Text)
{
    return Text.size() == 32 &&
           std::all_of(Text.begin(), Text.end(), [](unsigned char C) { return std::isxdigit(C) != 0; });
}

// ---- UActorDescContainer

UWorldPartition* UActorDescContainer::GetWorldPartition() const
{
    return dynamic_cast<UWorldPartition*>(GetOuter());
}

FWorldPartitionActorDesc* UActorDescContainer::AddActorDesc(std::unique_ptr<FWorldPartitionActorDesc> Desc,
                                                            std::string* OutError)
{
    auto Fail = [&](std::string Message) -> FWorldPartitionActorDesc*
    {
        if (OutError)
        {
            *OutError = std::move(Message);
        }
        return nullptr;
    };
    if (!Desc || !FWorldPartitionActorDesc::IsValidGuid(Desc->GetGuid()))
    {
        return Fail("a descriptor needs a guid of 32 hexadecimal digits");
    }
    UWorldPartition* Partition = GetWorldPartition();
    if (Partition)
    {
        if (Partition->GetActorDesc(Desc->GetGuid()))
        {
            return Fail("another descriptor has the guid " + Desc->GetGuid());
        }
        if (Partition->GetActorDescByName(Desc->GetActorName()))
        {
            return Fail("another descriptor is for an actor named \"" + Desc->GetActorName().ToString() +
                        "\"");
        }
    }
    Desc->Container = this;
    ActorDescs.push_back(std::move(Desc));
    if (Partition)
    {
        Partition->DescsByGuid.emplace(ActorDescs.back()->GetGuid(), ActorDescs.back().get());
        Partition->DescsByName.emplace(ActorDescs.back()->GetActorName(), ActorDescs.back().get());
    }
    return ActorDescs.back().get();
}

// ---- UWorldPartition

UWorld* UWorldPartition::GetWorld() const
{
    return dynamic_cast<UWorld*>(GetOuter());
}

std::vector<UActorDescContainer*> UWorldPartition::GetActorDescContainers() const
{
    std::vector<UActorDescContainer*> Valid;
    for (UActorDescContainer* Container : Containers)
    {
        if (IsValid(Container))
        {
            Valid.push_back(Container);
        }
    }
    return Valid;
}

void UWorldPartition::ForEachActorDescContainer(
    const std::function<void(UActorDescContainer*)>& Function) const
{
    for (UActorDescContainer* Container : GetActorDescContainers())
    {
        Function(Container);
    }
}

UActorDescContainer* UWorldPartition::AddActorDescContainer(const std::string& Name, std::string* OutError)
{
    std::string Reason;
    if (!IsValidObjectName(Name, &Reason))
    {
        if (OutError)
        {
            *OutError = "\"" + Name + "\" cannot name a container: " + Reason;
        }
        return nullptr;
    }
    if (StaticFindObjectFast(this, FName(Name)))
    {
        if (OutError)
        {
            *OutError = "another container is named \"" + Name + "\"";
        }
        return nullptr;
    }
    UActorDescContainer* Container = NewObject<UActorDescContainer>(this, FName(Name));
    if (Container)
    {
        Containers.push_back(Container);
    }
    return Container;
}

std::vector<FWorldPartitionActorDesc*> UWorldPartition::GetActorDescs() const
{
    std::vector<FWorldPartitionActorDesc*> All;
    for (UActorDescContainer* Container : GetActorDescContainers())
    {
        for (const auto& Desc : Container->GetActorDescs())
        {
            All.push_back(Desc.get());
        }
    }
    return All;
}

FWorldPartitionActorDesc* UWorldPartition::GetActorDesc(const std::string& Guid) const
{
    const auto Found = DescsByGuid.find(Upper(Guid));
    return Found == DescsByGuid.end() ? nullptr : Found->second;
}

FWorldPartitionActorDesc* UWorldPartition::GetActorDescByName(FName ActorName) const
{
    const auto Found = DescsByName.find(ActorName);
    return Found == DescsByName.end() ? nullptr : Found->second;
}

std::vector<FWorldPartitionActorDesc*> UWorldPartition::GetIntersectingActorDescs(const FBox& Box) const
{
    std::vector<FWorldPartitionActorDesc*> Found;
    for (FWorldPartitionActorDesc* Desc : GetActorDescs())
    {
        if (Desc->GetEditorBounds().Intersect(Box))
        {
            Found.push_back(Desc);
        }
    }
    return Found;
}

void UWorldPartition::SetActorIO(FWorldPartitionActorIO IO)
{
    ActorIO() = std::move(IO);
}
const FWorldPartitionActorIO& UWorldPartition::GetActorIO()
{
    return ActorIO();
}

void UWorldPartition::SetLoadedActor(FWorldPartitionActorDesc& Desc, AActor* Actor)
{
    Desc.Actor = Actor;
}

FBox UWorldPartition::ComputeActorBounds(const AActor* Actor)
{
    FBox Bounds;
    if (!Actor)
    {
        return Bounds;
    }
    for (UActorComponent* Component : Actor->GetComponents())
    {
        const UStaticMeshComponent* MeshComponent = dynamic_cast<const UStaticMeshComponent*>(Component);
        if (MeshComponent && MeshComponent->GetStaticMesh())
        {
            Bounds += MeshComponent->GetStaticMesh()->GetBoundingBox().TransformBy(
                MeshComponent->GetComponentTransform());
        }
    }
    return Bounds;
}

void UWorldPartition::UpdateActorDesc(FWorldPartitionActorDesc& Desc) const
{
    const AActor* Actor = Desc.GetActor(false);
    if (!Actor || !ActorIO().Save)
    {
        return;
    }
    Desc.ActorLabel = Actor->GetActorLabel();
    Desc.ActorState = ActorIO().Save(Actor);
    if (const FBox Bounds = ComputeActorBounds(Actor); Bounds.IsValid)
    {
        Desc.EditorBounds = Bounds;
    }
}

bool UWorldPartition::LoadActorDesc(FWorldPartitionActorDesc& Desc, std::string& Error)
{
    if (Desc.IsLoaded())
    {
        return true;
    }
    UWorld* World = GetWorld();
    const std::string Where =
        "the descriptor " + Desc.GetGuid() + " (" + Desc.GetActorName().ToString() + ")";
    if (!World || !ActorIO().Spawn)
    {
        Error = Where + ": no actor reader is installed";
        return false;
    }
    // An actor unloaded or deleted before holds the name until the collector takes it: it makes way.
    if (ULevel* Level = World->GetPersistentLevel())
    {
        UObject* Holder = StaticFindObjectFast(Level, Desc.GetActorName());
        static int Counter = 0;
        if (Holder && Holder->IsGarbage())
        {
            Holder->Rename(Desc.GetActorName().ToString() + "_Unloaded_" + std::to_string(++Counter));
        }
    }
    AActor* Actor = ActorIO().Spawn(World, Desc.ActorState, Where, Error);
    if (!Actor)
    {
        return false;
    }
    Desc.Actor = Actor;
    return true;
}

void UWorldPartition::UnloadActorDesc(FWorldPartitionActorDesc& Desc)
{
    AActor* Actor = Desc.GetActor(false);
    UWorld* World = GetWorld();
    if (!Actor || !World)
    {
        return;
    }
    CutAttachmentsToOtherActors(Actor);
    UpdateActorDesc(Desc);
    World->DestroyActor(Actor);
    Desc.Actor = nullptr;
}

bool UWorldPartition::LoadActors(const std::vector<std::string>& Guids, std::string& OutError)
{
    std::vector<FWorldPartitionActorDesc*> Descs;
    for (const std::string& Guid : Guids)
    {
        FWorldPartitionActorDesc* Desc = GetActorDesc(Guid);
        if (!Desc)
        {
            OutError = "no actor descriptor has the guid \"" + Guid + "\"";
            return false;
        }
        Descs.push_back(Desc);
    }
    std::string Errors;
    {
        FLoadScope Loading;
        for (FWorldPartitionActorDesc* Desc : Descs)
        {
            std::string Error;
            if (!LoadActorDesc(*Desc, Error))
            {
                Errors += (Errors.empty() ? "" : "; ") + Error;
            }
        }
    }
    FTransactionBuffer::Get().Reset("World Partition actors were loaded");
    OutError = Errors;
    return Errors.empty();
}

bool UWorldPartition::UnloadActors(const std::vector<std::string>& Guids, std::string& OutError)
{
    std::vector<FWorldPartitionActorDesc*> Descs;
    for (const std::string& Guid : Guids)
    {
        FWorldPartitionActorDesc* Desc = GetActorDesc(Guid);
        if (!Desc)
        {
            OutError = "no actor descriptor has the guid \"" + Guid + "\"";
            return false;
        }
        Descs.push_back(Desc);
    }
    {
        FLoadScope Loading;
        for (FWorldPartitionActorDesc* Desc : Descs)
        {
            UnloadActorDesc(*Desc);
        }
    }
    FTransactionBuffer::Get().Reset("World Partition actors were unloaded");
    OutError.clear();
    return true;
}

#include "assets/WorldPartitionFiles.h"

#include "assets/JsonFile.h"

#include "object/Class.h"
#include "world/Actor.h"
#include "world/ActorDescContainer.h"
#include "world/World.h"
#include "world/WorldPartition.h"

#include <cmath>
#include <map>

using FJson = nlohmann::json;

namespace
{
bool ReadVector(const FJson& Value, const std::string& Path, FVector& Out, std::string& Error)
{
    if (!Value.is_object())
    {
        Error = Path + ": expected a vector {\"X\": .., \"Y\": .., \"Z\": ..}";
        return false;
    }
    if (!FLevelActors::CheckKeys(Value, Path, {"X", "Y", "Z"}, Error))
    {
        return false;
    }
    double* Members[] = {&Out.X, &Out.Y, &Out.Z};
    const char* Names[] = {"X", "Y", "Z"};
    for (int Axis = 0; Axis < 3; ++Axis)
    {
        const auto It = Value.find(Names[Axis]);
        if (It == Value.end() || !It->is_number() || !std::isfinite(It->get<double>()))
        {
            Error = Path + "/" + Names[Axis] + ": expected a finite number";
            return false;
        }
        *Members[Axis] = It->get<double>();
    }
    return true;
}

bool ReadBounds(const FJson& Entry, const std::string& Path, FBox& Out, std::string& Error)
{
    Out = FBox();
    const auto It = Entry.find("bounds");
    if (It == Entry.end() || It->is_null())
    {
        return true;
    }
    const std::string BoundsPath = Path + "/bounds";
    if (!It->is_object() || !FLevelActors::CheckKeys(*It, BoundsPath, {"min", "max"}, Error))
    {
        Error = Error.empty() ? BoundsPath + ": expected {\"min\": {...}, \"max\": {...}} or null" : Error;
        return false;
    }
    FVector Min, Max;
    if (!It->contains("min") || !It->contains("max"))
    {
        Error = BoundsPath + ": expected both \"min\" and \"max\"";
        return false;
    }
    if (!ReadVector((*It)["min"], BoundsPath + "/min", Min, Error) ||
        !ReadVector((*It)["max"], BoundsPath + "/max", Max, Error))
    {
        return false;
    }
    const char* Names[] = {"X", "Y", "Z"};
    for (int Axis = 0; Axis < 3; ++Axis)
    {
        if (Min[Axis] > Max[Axis])
        {
            Error = BoundsPath + "/min/" + Names[Axis] + ": the minimum " + std::to_string(Min[Axis]) +
                    " is greater than the maximum " + std::to_string(Max[Axis]);
            return false;
        }
    }
    Out = FBox(Min, Max);
    return true;
}

nlohmann::ordered_json WriteVector(const FVector& V)
{
    nlohmann::ordered_json Out;
    Out["X"] = V.X;
    Out["Y"] = V.Y;
    Out["Z"] = V.Z;
    return Out;
}

// The label of a saved actor: its ActorLabel property, else its name.
std::string LabelOf(const FLevelActors::FActorPlan& Plan)
{
    if (Plan.Properties)
    {
        const auto It = Plan.Properties->find("ActorLabel");
        if (It != Plan.Properties->end() && It->is_string() && !It->get<std::string>().empty())
        {
            return It->get<std::string>();
        }
    }
    return Plan.Name;
}

// Spawns one saved actor: the entry is checked as a level file's actor entry, and may attach only within
// itself.
AActor* SpawnFromState(UWorld* World, const std::string& State, const std::string& Where, std::string& Error)
{
    const FJson Entry = FJson::parse(State, nullptr, false);
    if (Entry.is_discarded())
    {
        Error = Where + ": the saved actor is not JSON";
        return nullptr;
    }
    std::vector<FLevelActors::FActorPlan> Plans(1);
    std::string Reason;
    if (!FLevelActors::PlanActor(Entry, "", Plans[0], Reason) ||
        !FLevelActors::CheckAttachments(Plans, Reason))
    {
        Error = Where + ": " + Reason;
        return nullptr;
    }
    std::vector<AActor*> Spawned;
    if (!FLevelActors::BuildActors(World, Plans, Spawned, Reason))
    {
        for (AActor* Actor : Spawned)
        {
            World->DestroyActor(Actor);
        }
        Error = Where + ": " + Reason;
        return nullptr;
    }
    return Spawned.front();
}

std::string SaveState(const AActor* Actor)
{
    return FLevelActors::SaveActor(Actor).dump();
}

// A saved actor with its keys in the order level files write them.
nlohmann::ordered_json OrderedEntry(const std::string& State)
{
    const nlohmann::ordered_json Entry = nlohmann::ordered_json::parse(State, nullptr, false);
    if (!Entry.is_object())
    {
        return Entry;
    }
    nlohmann::ordered_json Out;
    for (const char* Key : {"name", "class", "root", "properties", "components"})
    {
        if (Entry.contains(Key))
        {
            Out[Key] = Entry[Key];
        }
    }
    return Out;
}
} // namespace

namespace FWorldPartitionFiles
{
void InstallActorIO()
{
    UWorldPartition::SetActorIO({&SpawnFromState, &SaveState});
}

bool PlanSection(const FJson& Section, std::set<std::string>& ActorNames, std::vector<FContainerPlan>& Out,
                 std::string& Error)
{
    const std::string Path = "/world_partition";
    if (!Section.is_object())
    {
        Error = Path + ": expected {\"containers\": [...]}";
        return false;
    }
    if (!FLevelActors::CheckKeys(Section, Path, {"containers"}, Error))
    {
        return false;
    }
    const auto List = Section.find("containers");
    if (List == Section.end() || !List->is_array())
    {
        Error = Path + "/containers: expected an array of containers";
        return false;
    }
    std::set<std::string> ContainerNames, Guids;
    for (size_t C = 0; C < List->size(); ++C)
    {
        const FJson& Item = (*List)[C];
        const std::string ContainerPath = Path + "/containers/" + std::to_string(C);
        FContainerPlan Container;
        if (!Item.is_object())
        {
            Error = ContainerPath + ": expected a container (an object)";
            return false;
        }
        if (!FLevelActors::CheckKeys(Item, ContainerPath, {"name", "actors"}, Error))
        {
            return false;
        }
        const auto Name = Item.find("name");
        std::string Reason;
        if (Name == Item.end() || !Name->is_string() || !IsValidObjectName(Name->get<std::string>(), &Reason))
        {
            Error = ContainerPath + "/name: expected the container's name" +
                    (Reason.empty() ? "" : ": " + Reason);
            return false;
        }
        Container.Name = Name->get<std::string>();
        if (!ContainerNames.insert(FName::ToLower(Container.Name)).second)
        {
            Error = ContainerPath + "/name: another container is already named \"" + Container.Name + "\"";
            return false;
        }
        const auto Actors = Item.find("actors");
        if (Actors == Item.end() || !Actors->is_array())
        {
            Error = ContainerPath + "/actors: expected an array of actor descriptors";
            return false;
        }
        for (size_t A = 0; A < Actors->size(); ++A)
        {
            const FJson& Entry = (*Actors)[A];
            const std::string DescPath = ContainerPath + "/actors/" + std::to_string(A);
            if (!Entry.is_object())
            {
                Error = DescPath + ": expected an actor descriptor (an object)";
                return false;
            }
            if (!FLevelActors::CheckKeys(Entry, DescPath, {"guid", "actor", "bounds", "loaded"}, Error))
            {
                return false;
            }
            FDescPlan Desc;
            const auto Actor = Entry.find("actor");
            if (Actor == Entry.end())
            {
                Error = DescPath + "/actor: expected the actor's entry (as in \"actors\")";
                return false;
            }
            std::vector<FLevelActors::FActorPlan> One(1);
            if (!FLevelActors::PlanActor(*Actor, DescPath + "/actor", One[0], Error) ||
                !FLevelActors::CheckAttachments(One, Error))
            {
                return false;
            }
            Desc.Actor = std::move(One[0]);
            if (!ActorNames.insert(FName::ToLower(Desc.Actor.Name)).second)
            {
                Error = DescPath + "/actor/name: another actor of the level is already named \"" +
                        Desc.Actor.Name + "\"";
                return false;
            }
            if (const auto Guid = Entry.find("guid"); Guid != Entry.end())
            {
                if (!Guid->is_string() || !FWorldPartitionActorDesc::IsValidGuid(Guid->get<std::string>()))
                {
                    Error = DescPath + "/guid: expected 32 hexadecimal digits";
                    return false;
                }
                Desc.Guid = Guid->get<std::string>();
            }
            else
            {
                Desc.Guid = FWorldPartitionActorDesc::MakeGuid(
                    FName::ToLower(Container.Name + "/" + Desc.Actor.Name));
            }
            for (char& Ch : Desc.Guid)
            {
                Ch = static_cast<char>(std::toupper(static_cast<unsigned char>(Ch)));
            }
            if (!Guids.insert(Desc.Guid).second)
            {
                Error = DescPath + "/guid: another descriptor has the guid " + Desc.Guid;
                return false;
            }
            if (!ReadBounds(Entry, DescPath, Desc.Bounds, Error))
            {
                return false;
            }
            if (const auto Loaded = Entry.find("loaded"); Loaded != Entry.end() && !Loaded->is_null())
            {
                if (!Loaded->is_boolean())
                {
                    Error = DescPath + "/loaded: expected true or false";
                    return false;
                }
                Desc.bLoaded = Loaded->get<bool>();
            }
            Desc.ActorState = FJsonFile::Ordered(*Actor).dump();
            Desc.Label = LabelOf(Desc.Actor);
            Container.Descs.push_back(std::move(Desc));
        }
        Out.push_back(std::move(Container));
    }
    return true;
}

bool BuildSection(UWorld* World, const std::vector<FContainerPlan>& Containers, std::string& Error)
{
    UWorldPartition* Partition = World->CreateWorldPartition();
    for (size_t C = 0; C < Containers.size(); ++C)
    {
        const FContainerPlan& Plan = Containers[C];
        const std::string ContainerPath = "/world_partition/containers/" + std::to_string(C);
        UActorDescContainer* Container = Partition->AddActorDescContainer(Plan.Name, &Error);
        if (!Container)
        {
            Error = ContainerPath + "/name: " + Error;
            return false;
        }
        for (const FDescPlan& Desc : Plan.Descs)
        {
            FWorldPartitionActorDesc* Added =
                Container->AddActorDesc(std::make_unique<FWorldPartitionActorDesc>(
                                            Desc.Guid, FName(Desc.Actor.Name), Desc.Label,
                                            Desc.Actor.Class->GetPathName(), Desc.Bounds, Desc.ActorState),
                                        &Error);
            if (!Added)
            {
                Error = Desc.Actor.Path + ": " + Error;
                return false;
            }
            if (Desc.bLoaded)
            {
                std::vector<AActor*> Spawned;
                if (!FLevelActors::BuildActors(World, {Desc.Actor}, Spawned, Error))
                {
                    return false;
                }
                UWorldPartition::SetLoadedActor(*Added, Spawned.front());
            }
        }
    }
    return true;
}

bool IsDescriptorActor(const UWorld* World, const AActor* Actor)
{
    const UWorldPartition* Partition = World ? World->GetWorldPartition() : nullptr;
    if (!Partition)
    {
        return false;
    }
    const FWorldPartitionActorDesc* Desc = Partition->GetActorDescByName(Actor->GetFName());
    return Desc && Desc->GetActor(false) == Actor;
}

nlohmann::ordered_json SaveSection(const UWorld* World)
{
    UWorldPartition* Partition = World ? World->GetWorldPartition() : nullptr;
    if (!Partition)
    {
        return nullptr;
    }
    nlohmann::ordered_json Section;
    Section["containers"] = nlohmann::ordered_json::array();
    for (UActorDescContainer* Container : Partition->GetActorDescContainers())
    {
        nlohmann::ordered_json Item;
        Item["name"] = Container->GetName();
        Item["actors"] = nlohmann::ordered_json::array();
        for (const auto& Desc : Container->GetActorDescs())
        {
            Partition->UpdateActorDesc(*Desc);
            nlohmann::ordered_json Entry;
            Entry["guid"] = Desc->GetGuid();
            Entry["actor"] = OrderedEntry(Desc->GetActorState());
            const FBox Bounds = Desc->GetEditorBounds();
            if (Bounds.IsValid)
            {
                Entry["bounds"]["min"] = WriteVector(Bounds.Min);
                Entry["bounds"]["max"] = WriteVector(Bounds.Max);
            }
            else
            {
                Entry["bounds"] = nullptr;
            }
            Entry["loaded"] = Desc->IsLoaded();
            Item["actors"].push_back(std::move(Entry));
        }
        Section["containers"].push_back(std::move(Item));
    }
    return Section;
}
} // namespace FWorldPartitionFiles

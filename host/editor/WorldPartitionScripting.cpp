#include "editor/WorldPartitionScripting.h"

#include "core/Log.h"
#include "editor/Editor.h"
#include "object/ClassBuilder.h"
#include "world/World.h"
#include "world/WorldPartition.h"
#include "world/WorldPartitionActorDesc.h"

FLogCategory LogWorldPartition("LogWorldPartition", ELogVerbosity::Log);

namespace
{
const bool bStructRegistered = []
{
    RegisterStruct<FActorDescView>("FActorDescView", "/Script/Engine")
        .Property("Guid", &FActorDescView::Guid, CPF_BlueprintVisible | CPF_BlueprintReadOnly,
                  {{"ToolTip", "The descriptor's guid: 32 hexadecimal digits."}})
        .Property("ActorName", &FActorDescView::ActorName, CPF_BlueprintVisible | CPF_BlueprintReadOnly,
                  {{"ToolTip", "The actor's object name."}})
        .Property("ActorLabel", &FActorDescView::ActorLabel, CPF_BlueprintVisible | CPF_BlueprintReadOnly,
                  {{"ToolTip", "The actor's label."}})
        .Property("ActorClass", &FActorDescView::ActorClass, CPF_BlueprintVisible | CPF_BlueprintReadOnly,
                  {{"ToolTip", "The path name of the actor's class."}})
        .Property("Bounds", &FActorDescView::Bounds, CPF_BlueprintVisible | CPF_BlueprintReadOnly,
                  {{"ToolTip", "The box the actor takes in the world (not valid when unknown)."}})
        .Property("bIsLoaded", &FActorDescView::bIsLoaded, CPF_BlueprintVisible | CPF_BlueprintReadOnly,
                  {{"ToolTip", "Whether the actor exists in the editor world."}});
    return true;
}();

UWorldPartition* EditorWorldPartition(const char* Caller)
{
    UWorld* World = GEditor ? GEditor->GetEditorWorld() : nullptr;
    UWorldPartition* Partition = World ? World->GetWorldPartition() : nullptr;
    if (!Partition)
    {
        UE_LOG(LogWorldPartition, Error, "%s: the open level has no World Partition", Caller);
    }
    return Partition;
}

FActorDescView ViewOf(const FWorldPartitionActorDesc& Desc)
{
    return {Desc.GetGuid(),           Desc.GetActorName().ToString(), Desc.GetActorLabel(),
            Desc.GetActorClassPath(), Desc.GetEditorBounds(),         Desc.IsLoaded()};
}

std::vector<FActorDescView> Views(const std::vector<FWorldPartitionActorDesc*>& Descs)
{
    std::vector<FActorDescView> Out;
    for (const FWorldPartitionActorDesc* Desc : Descs)
    {
        Out.push_back(ViewOf(*Desc));
    }
    return Out;
}

std::vector<std::string> GuidsOf(const std::vector<FWorldPartitionActorDesc*>& Descs)
{
    std::vector<std::string> Guids;
    for (const FWorldPartitionActorDesc* Desc : Descs)
    {
        Guids.push_back(Desc->GetGuid());
    }
    return Guids;
}

bool Change(const char* Caller, const std::vector<std::string>& Guids, bool bLoad)
{
    UWorldPartition* Partition = EditorWorldPartition(Caller);
    if (!Partition)
    {
        return false;
    }
    std::string Error;
    const bool bOk = bLoad ? Partition->LoadActors(Guids, Error) : Partition->UnloadActors(Guids, Error);
    if (!bOk)
    {
        UE_LOG(LogWorldPartition, Error, "%s: %s", Caller, Error.c_str());
    }
    return bOk;
}

// unreal.Box(min, max) leaves is_valid False; a box given by its corners is taken as meant.
FBox ScriptBox(const FBox& Box)
{
    if (Box.IsValid || Box.Min == Box.Max)
    {
        return Box;
    }
    const bool bOrdered = Box.Min.X <= Box.Max.X && Box.Min.Y <= Box.Max.Y && Box.Min.Z <= Box.Max.Z;
    return bOrdered ? FBox(Box.Min, Box.Max) : FBox();
}

FMetadataMap Meta(const char* ToolTip)
{
    return {{"Category", "World Partition"}, {"ToolTip", ToolTip}};
}
} // namespace

TARVIX_IMPLEMENT_CLASS(UWorldPartitionBlueprintLibrary, "/Script/UnrealEd")
{
    Builder.Super<UObject>()
        .Function("GetActorDescs", &UWorldPartitionBlueprintLibrary::GetActorDescs, {},
                  FUNC_BlueprintCallable, Meta("Every actor descriptor of the open level."))
        .Function("GetIntersectingActorDescs", &UWorldPartitionBlueprintLibrary::GetIntersectingActorDescs,
                  {Param("Box")}, FUNC_BlueprintCallable,
                  Meta("The actor descriptors whose bounds meet the box."))
        .Function("LoadActors", &UWorldPartitionBlueprintLibrary::LoadActors, {Param("ActorGuids")},
                  FUNC_BlueprintCallable, Meta("Spawns the actors of these descriptors into the open level."))
        .Function("UnloadActors", &UWorldPartitionBlueprintLibrary::UnloadActors, {Param("ActorGuids")},
                  FUNC_BlueprintCallable, Meta("Stores and removes the actors of these descriptors."))
        .Function("LoadRegion", &UWorldPartitionBlueprintLibrary::LoadRegion, {Param("Box")},
                  FUNC_BlueprintCallable, Meta("Loads every actor whose bounds meet the box."))
        .Function("UnloadRegion", &UWorldPartitionBlueprintLibrary::UnloadRegion, {Param("Box")},
                  FUNC_BlueprintCallable, Meta("Unloads every actor whose bounds meet the box."));
}

std::vector<FActorDescView> UWorldPartitionBlueprintLibrary::GetActorDescs()
{
    UWorldPartition* Partition = EditorWorldPartition("GetActorDescs");
    return Partition ? Views(Partition->GetActorDescs()) : std::vector<FActorDescView>();
}

std::vector<FActorDescView> UWorldPartitionBlueprintLibrary::GetIntersectingActorDescs(const FBox& Box)
{
    UWorldPartition* Partition = EditorWorldPartition("GetIntersectingActorDescs");
    return Partition ? Views(Partition->GetIntersectingActorDescs(ScriptBox(Box)))
                     : std::vector<FActorDescView>();
}

bool UWorldPartitionBlueprintLibrary::LoadActors(const std::vector<std::string>& ActorGuids)
{
    return Change("LoadActors", ActorGuids, true);
}

bool UWorldPartitionBlueprintLibrary::UnloadActors(const std::vector<std::string>& ActorGuids)
{
    return Change("UnloadActors", ActorGuids, false);
}

bool UWorldPartitionBlueprintLibrary::LoadRegion(const FBox& Box)
{
    UWorldPartition* Partition = EditorWorldPartition("LoadRegion");
    return Partition &&
           Change("LoadRegion", GuidsOf(Partition->GetIntersectingActorDescs(ScriptBox(Box))), true);
}

bool UWorldPartitionBlueprintLibrary::UnloadRegion(const FBox& Box)
{
    UWorldPartition* Partition = EditorWorldPartition("UnloadRegion");
    return Partition &&
           Change("UnloadRegion", GuidsOf(Partition->GetIntersectingActorDescs(ScriptBox(Box))), false);
}

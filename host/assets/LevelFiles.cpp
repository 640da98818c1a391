#include "assets/LevelFiles.h"

#include "assets/ContentPaths.h"
#include "assets/JsonFile.h"
#include "assets/LevelActors.h"
#include "assets/WorldPartitionFiles.h"

#include "object/Class.h"
#include "object/ObjectSerializer.h"
#include "object/Package.h"
#include "object/Transaction.h"
#include "world/Actor.h"
#include "world/Level.h"
#include "world/ParallelRange.h"
#include "world/World.h"

#include <atomic>
#include <thread>

#include <set>

using FJson = nlohmann::json;
using namespace FLevelActors;

namespace
{
// The level file reader spawns World Partition actors when they load.
const bool bActorIOInstalled = (FWorldPartitionFiles::InstallActorIO(), true);

// Everything a level file says, checked before the world is touched.
struct FLevelPlan
{
    const FJson* WorldProperties = nullptr;
    std::vector<FActorPlan> Actors;
    bool bWorldPartition = false;
    std::vector<FWorldPartitionFiles::FContainerPlan> Containers;
};

// Reads and checks the whole document: structure, classes, names and attachments.
bool Plan(const FJson& Document, FLevelPlan& Level, std::string& Error)
{
    if (!Document.is_object())
    {
        Error = ": expected an object";
        return false;
    }
    if (!CheckKeys(Document, "", {"$schema", "format", "version", "world", "actors", "world_partition"},
                   Error))
    {
        return false;
    }
    if (Document.value("format", FJson()) != FLevelFiles::FormatName)
    {
        Error = std::string("/format: expected \"") + FLevelFiles::FormatName + "\"";
        return false;
    }
    if (Document.value("version", FJson()) != FLevelFiles::FormatVersion)
    {
        Error = "/version: expected " + std::to_string(FLevelFiles::FormatVersion);
        return false;
    }
    if (const auto World = Document.find("world"); World != Document.end() && !World->is_null())
    {
        if (!World->is_object() || !CheckKeys(*World, "/world", {"properties"}, Error))
        {
            Error = Error.empty() ? "/world: expected an object" : Error;
            return false;
        }
        Level.WorldProperties = ReadProperties(*World, "/world", Error);
        if (!Error.empty())
        {
            return false;
        }
    }
    const auto List = Document.find("actors");
    if (List == Document.end() || !List->is_array())
    {
        Error = "/actors: expected an array of actors";
        return false;
    }
    // Actor entries are checked independently on the worker threads; the first bad entry in file order is
    // the one reported, as a walk in order would report it.
    const size_t Count = List->size();
    Level.Actors.resize(Count);
    std::vector<std::string> Errors(Count);
    std::atomic<size_t> FirstBad{Count};
    ParallelRange(Count, 256,
                  [&](size_t Begin, size_t End)
                  {
                      for (size_t Index = Begin; Index < End && Index < FirstBad.load(); ++Index)
                      {
                          if (!PlanActor((*List)[Index], "/actors/" + std::to_string(Index),
                                         Level.Actors[Index], Errors[Index]))
                          {
                              size_t Seen = FirstBad.load();
                              while (Index < Seen && !FirstBad.compare_exchange_weak(Seen, Index))
                              {
                              }
                              return;
                          }
                      }
                  });
    if (FirstBad.load() < Count)
    {
        Error = std::move(Errors[FirstBad.load()]);
        return false;
    }
    std::set<std::string> ActorNames;
    for (const FActorPlan& Actor : Level.Actors)
    {
        if (!ActorNames.insert(FName::ToLower(Actor.Name)).second)
        {
            Error = Actor.Path + "/name: another actor of the level is already named \"" + Actor.Name + "\"";
            return false;
        }
    }
    if (!CheckAttachments(Level.Actors, Error))
    {
        return false;
    }
    if (const auto Section = Document.find("world_partition");
        Section != Document.end() && !Section->is_null())
    {
        Level.bWorldPartition = true;
        return FWorldPartitionFiles::PlanSection(*Section, ActorNames, Level.Containers, Error);
    }
    return true;
}

// Builds the planned level into World; false with an error naming the JSON path.
bool Build(UWorld* World, const FLevelPlan& Level, std::string& Error)
{
    if (!FObjectSerializer::LoadProperties(World, PropertiesOrNone(Level.WorldProperties),
                                           "/world/properties", Error))
    {
        return false;
    }
    std::vector<AActor*> Spawned;
    if (!BuildActors(World, Level.Actors, Spawned, Error))
    {
        return false;
    }
    if (Level.bWorldPartition && !FWorldPartitionFiles::BuildSection(World, Level.Containers, Error))
    {
        return false;
    }
    World->PostLoad();
    return true;
}

// Reads and parses the level file in one sized read. Anything unusual (a file that cannot be read, text that
// is not JSON) goes through FJsonFile::Read, which words the error.
UPackage* MoveAside(UPackage* Package, const char* Purpose)
{
    static int Counter = 0;
    if (Package)
    {
        Package->Rename("/Temp/" + std::string(Purpose) + "_" + std::to_string(++Counter));
    }
    return Package;
}
} // namespace

namespace FLevelFiles
{
std::string LevelFileOf(const std::string& PackageName)
{
    return FContentPaths::PackageFile(PackageName, FContentPaths::LevelExtension);
}

UWorld* LoadLevel(const std::string& PackageName, std::string& OutError)
{
    // Whatever the message, users get it escaped and of bounded length.
    struct FCleanOnReturn
    {
        std::string& Message;
        ~FCleanOnReturn() { Message = FJsonFile::CleanMessage(Message); }
    } Clean{OutError};
    const std::string FileName = LevelFileOf(PackageName);
    if (FileName.empty())
    {
        OutError = "\"" + PackageName + "\" is not the name of a level under /Game";
        return nullptr;
    }
    if (!FContentPaths::CheckPackageFileInsideContent(PackageName, FContentPaths::LevelExtension, OutError))
    {
        return nullptr;
    }
    // The parsed document and the plan that points into it are freed on a thread of their own: releasing
    // millions of small nodes costs about as much as parsing them, and nothing waits for it.
    struct FParsed
    {
        FJson Document;
        FLevelPlan Level;
    };
    struct FReleaseElsewhere
    {
        std::unique_ptr<FParsed> Parsed = std::make_unique<FParsed>();
        ~FReleaseElsewhere()
        {
            std::thread([Doomed = std::move(Parsed)]() mutable { Doomed.reset(); }).detach();
        }
    } Release;
    FJson& Document = Release.Parsed->Document;
    if (!FJsonFile::Read(FileName, Document, OutError))
    {
        return nullptr;
    }
    FLevelPlan& Level = Release.Parsed->Level;
    std::string Error;
    if (!Plan(Document, Level, Error))
    {
        OutError = FileName + ": " + Error;
        return nullptr;
    }

    FLoadScope Loading;
    UPackage* Previous = MoveAside(FindPackage(PackageName), "Replaced");
    UWorld* World =
        UWorld::CreateWorld(EWorldType::Editor, FContentPaths::ShortName(PackageName), &Error, PackageName);
    if (World && Build(World, Level, Error))
    {
        if (Previous)
        {
            for (UObject* Object : GetObjectsWithOuter(Previous))
            {
                if (UWorld* Old = Cast<UWorld>(Object))
                {
                    Old->DestroyWorld();
                }
            }
        }
        UPackage* Package = World->GetPackage();
        Package->SetFileName(FileName);
        Package->SetDirtyFlag(false);
        FTransactionBuffer::Get().Reset("A level was loaded");
        return World;
    }
    // Nothing half-loaded stays: the new world goes and the previous package takes its name back.
    if (World)
    {
        UPackage* Failed = World->GetPackage();
        World->DestroyWorld();
        MoveAside(Failed, "Discarded");
    }
    if (Previous)
    {
        Previous->Rename(PackageName);
    }
    OutError = FileName + ": " + Error;
    return nullptr;
}

bool SaveLevel(const UWorld* World, std::string& OutError)
{
    if (!IsValid(World) || !World->GetPackage())
    {
        OutError = "no level to save";
        return false;
    }
    const std::string FileName = LevelFileOf(World->GetPackage()->GetName());
    if (FileName.empty())
    {
        OutError = World->GetPathName() + " is not in a /Game package, so it has no level file";
        return false;
    }
    auto Plain = [](const nlohmann::json& Value) { return FJsonFile::Ordered(Value); };
    nlohmann::ordered_json Document;
    Document["format"] = FormatName;
    Document["version"] = FormatVersion;
    const nlohmann::json WorldProperties = FObjectSerializer::SaveProperties(World);
    if (!WorldProperties.empty())
    {
        Document["world"]["properties"] = Plain(WorldProperties);
    }
    Document["actors"] = nlohmann::ordered_json::array();
    const FHeldObjects Held = CollectHeldObjects(World->GetPersistentLevel());
    for (AActor* Actor : World->GetPersistentLevel()->GetActors())
    {
        if (!FWorldPartitionFiles::IsDescriptorActor(World, Actor))
        {
            Document["actors"].push_back(SaveActor(Actor, &Held));
        }
    }
    if (World->GetWorldPartition())
    {
        Document["world_partition"] = FWorldPartitionFiles::SaveSection(World);
    }
    if (!FJsonFile::Write(FileName, Document, OutError))
    {
        return false;
    }
    World->GetPackage()->SetFileName(FileName);
    World->GetPackage()->SetDirtyFlag(false);
    return true;
}
} // namespace FLevelFiles

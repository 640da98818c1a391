#include "assets/LevelFiles.h"

#include "assets/ContentPaths.h"
#include "assets/JsonFile.h"

#include "object/Class.h"
#include "object/ObjectSerializer.h"
#include "object/Package.h"
#include "object/Transaction.h"
#include "world/Actor.h"
#include "world/ActorComponent.h"
#include "world/Level.h"
#include "world/SceneComponent.h"
#include "world/World.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace fs = std::filesystem;
using FJson = nlohmann::json;

namespace
{
    // An object inside a component that is not itself a component (a material instance the component made).
    struct FSubobjectPlan
    {
        std::string Name;
        UClass* Class = nullptr;
        const FJson* Properties = nullptr;
        std::string Path;
    };
    // What the file says about one component or actor, checked before anything is built.
    struct FComponentPlan
    {
        std::string Name;
        UClass* Class = nullptr;
        std::string Parent;   // "" for none; "Comp" or "Actor.Comp"
        const FJson* Properties = nullptr;
        std::vector<FSubobjectPlan> Subobjects;
        std::string Path;     // JSON path of the entry
    };
    struct FActorPlan
    {
        std::string Name;
        UClass* Class = nullptr;
        std::string Root;
        const FJson* Properties = nullptr;
        std::vector<FComponentPlan> Components;
        std::string Path;
    };

    const nlohmann::json& PropertiesOrNone(const FJson* Value)
    {
        static const nlohmann::json None;
        return Value ? *Value : None;
    }

    // Checks a name field: a string that can name an object.
    bool ReadName(const FJson& Entry, const std::string& Path, std::string& Out, std::string& Error)
    {
        const auto It = Entry.find("name");
        if (It == Entry.end() || !It->is_string())
        {
            Error = Path + "/name: expected the object's name (a string)";
            return false;
        }
        std::string Reason;
        if (!IsValidObjectName(It->get<std::string>(), &Reason))
        {
            Error = Path + "/name: \"" + It->get<std::string>() + "\" cannot name an object: " + Reason;
            return false;
        }
        Out = It->get<std::string>();
        return true;
    }

    UClass* ReadClass(const FJson& Entry, const std::string& Path, const UClass* Base, std::string& Error)
    {
        const auto It = Entry.find("class");
        if (It == Entry.end() || !It->is_string())
        {
            Error = Path + "/class: expected a class name (a string)";
            return nullptr;
        }
        UClass* Class = UClass::Find(It->get<std::string>());
        if (!Class)
        {
            Error = Path + "/class: unknown class \"" + It->get<std::string>() + "\"";
            return nullptr;
        }
        if (!Class->IsChildOf(Base) || !Class->CanCreateObject())
        {
            Error = Path + "/class: \"" + It->get<std::string>() + "\" is not a " +
                    (Class->IsChildOf(Base) ? "concrete " : "") + Base->GetName() + " class";
            return nullptr;
        }
        return Class;
    }

    const FJson* ReadProperties(const FJson& Entry, const std::string& Path, std::string& Error)
    {
        const auto It = Entry.find("properties");
        if (It == Entry.end() || It->is_null())
        {
            return nullptr;
        }
        if (!It->is_object())
        {
            Error = Path + "/properties: expected an object of properties";
            return nullptr;
        }
        return &*It;
    }

    bool CheckKeys(const FJson& Entry, const std::string& Path, std::initializer_list<const char*> Known, std::string& Error)
    {
        for (auto It = Entry.begin(); It != Entry.end(); ++It)
        {
            if (std::none_of(Known.begin(), Known.end(), [&](const char* Key) { return It.key() == Key; }))
            {
                Error = Path + "/" + FJsonFile::Segment(It.key()) + ": unknown key";
                return false;
            }
        }
        return true;
    }

    // The component's "subobjects": objects it holds that are neither actors, components nor worlds.
    bool PlanSubobjects(const FJson& Item, FComponentPlan& Component, std::string& Error)
    {
        const auto List = Item.find("subobjects");
        if (List == Item.end() || List->is_null())
        {
            return true;
        }
        if (!List->is_array())
        {
            Error = Component.Path + "/subobjects: expected an array of objects";
            return false;
        }
        std::set<std::string> Names;
        for (size_t Index = 0; Index < List->size(); ++Index)
        {
            const FJson& Entry = (*List)[Index];
            FSubobjectPlan Subobject;
            Subobject.Path = Component.Path + "/subobjects/" + std::to_string(Index);
            if (!Entry.is_object())
            {
                Error = Subobject.Path + ": expected an object";
                return false;
            }
            if (!CheckKeys(Entry, Subobject.Path, {"name", "class", "properties"}, Error) ||
                !ReadName(Entry, Subobject.Path, Subobject.Name, Error) ||
                !(Subobject.Class = ReadClass(Entry, Subobject.Path, UObject::StaticClass(), Error)))
            {
                return false;
            }
            if (Subobject.Class->IsChildOf(AActor::StaticClass()) ||
                Subobject.Class->IsChildOf(UActorComponent::StaticClass()) ||
                Subobject.Class->IsChildOf(UWorld::StaticClass()))
            {
                Error = Subobject.Path + "/class: a " + Subobject.Class->GetName() +
                        " cannot be held inside a component (list components under the actor)";
                return false;
            }
            if (!Names.insert(FName::ToLower(Subobject.Name)).second)
            {
                Error = Subobject.Path + "/name: another object of " + Component.Name + " is already named \"" +
                        Subobject.Name + "\"";
                return false;
            }
            Subobject.Properties = ReadProperties(Entry, Subobject.Path, Error);
            if (!Error.empty())
            {
                return false;
            }
            Component.Subobjects.push_back(std::move(Subobject));
        }
        return true;
    }

    // Reads and checks the whole document: structure, classes, names and attachments.
    bool Plan(const FJson& Document, std::vector<FActorPlan>& Actors, const FJson*& WorldProperties, std::string& Error)
    {
        if (!Document.is_object())
        {
            Error = ": expected an object";
            return false;
        }
        if (!CheckKeys(Document, "", {"$schema", "format", "version", "world", "actors"}, Error))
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
        WorldProperties = nullptr;
        if (const auto World = Document.find("world"); World != Document.end() && !World->is_null())
        {
            if (!World->is_object() || !CheckKeys(*World, "/world", {"properties"}, Error))
            {
                Error = Error.empty() ? "/world: expected an object" : Error;
                return false;
            }
            WorldProperties = ReadProperties(*World, "/world", Error);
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
        std::set<std::string> ActorNames;
        for (size_t Index = 0; Index < List->size(); ++Index)
        {
            const FJson& Entry = (*List)[Index];
            FActorPlan Actor;
            Actor.Path = "/actors/" + std::to_string(Index);
            if (!Entry.is_object())
            {
                Error = Actor.Path + ": expected an actor (an object)";
                return false;
            }
            if (!CheckKeys(Entry, Actor.Path, {"name", "class", "root", "properties", "components"}, Error) ||
                !ReadName(Entry, Actor.Path, Actor.Name, Error) ||
                !(Actor.Class = ReadClass(Entry, Actor.Path, AActor::StaticClass(), Error)))
            {
                return false;
            }
            if (!ActorNames.insert(FName::ToLower(Actor.Name)).second)
            {
                Error = Actor.Path + "/name: another actor of the level is already named \"" + Actor.Name + "\"";
                return false;
            }
            Actor.Properties = ReadProperties(Entry, Actor.Path, Error);
            if (!Error.empty())
            {
                return false;
            }
            if (const auto Root = Entry.find("root"); Root != Entry.end() && !Root->is_null())
            {
                if (!Root->is_string())
                {
                    Error = Actor.Path + "/root: expected the name of one of the actor's components";
                    return false;
                }
                Actor.Root = Root->get<std::string>();
            }
            const auto Components = Entry.find("components");
            if (Components != Entry.end() && !Components->is_array())
            {
                Error = Actor.Path + "/components: expected an array of components";
                return false;
            }
            std::set<std::string> ComponentNames;
            for (size_t C = 0; Components != Entry.end() && C < Components->size(); ++C)
            {
                const FJson& Item = (*Components)[C];
                FComponentPlan Component;
                Component.Path = Actor.Path + "/components/" + std::to_string(C);
                if (!Item.is_object())
                {
                    Error = Component.Path + ": expected a component (an object)";
                    return false;
                }
                if (!CheckKeys(Item, Component.Path, {"name", "class", "parent", "properties", "subobjects"}, Error) ||
                    !ReadName(Item, Component.Path, Component.Name, Error) ||
                    !(Component.Class = ReadClass(Item, Component.Path, UActorComponent::StaticClass(), Error)))
                {
                    return false;
                }
                if (!ComponentNames.insert(FName::ToLower(Component.Name)).second)
                {
                    Error = Component.Path + "/name: another component of " + Actor.Name + " is already named \"" +
                            Component.Name + "\"";
                    return false;
                }
                if (const auto Parent = Item.find("parent"); Parent != Item.end() && !Parent->is_null())
                {
                    if (!Parent->is_string())
                    {
                        Error = Component.Path + "/parent: expected a component name, \"<Actor>.<Component>\" or null";
                        return false;
                    }
                    if (!Component.Class->IsChildOf(USceneComponent::StaticClass()))
                    {
                        Error = Component.Path + "/parent: a " + Component.Class->GetName() +
                                " has no place in the world, so it cannot be attached";
                        return false;
                    }
                    Component.Parent = Parent->get<std::string>();
                }
                Component.Properties = ReadProperties(Item, Component.Path, Error);
                if (!Error.empty() || !PlanSubobjects(Item, Component, Error))
                {
                    return false;
                }
                Actor.Components.push_back(std::move(Component));
            }
            Actors.push_back(std::move(Actor));
        }

        // Parents and roots must name scene components the file declares, and attachments must not loop.
        std::map<std::string, const FComponentPlan*> ByKey;   // "actor.component", lower case
        for (const FActorPlan& Actor : Actors)
        {
            for (const FComponentPlan& Component : Actor.Components)
            {
                ByKey[FName::ToLower(Actor.Name + "." + Component.Name)] = &Component;
            }
        }
        std::map<std::string, std::string> ParentOf;
        for (const FActorPlan& Actor : Actors)
        {
            if (!Actor.Root.empty())
            {
                const auto Root = ByKey.find(FName::ToLower(Actor.Name + "." + Actor.Root));
                if (Root == ByKey.end() || !Root->second->Class->IsChildOf(USceneComponent::StaticClass()))
                {
                    Error = Actor.Path + "/root: \"" + Actor.Root + "\" is not a scene component listed in " +
                            Actor.Path + "/components";
                    return false;
                }
            }
            for (const FComponentPlan& Component : Actor.Components)
            {
                if (Component.Parent.empty())
                {
                    continue;
                }
                const std::string Key = FName::ToLower(Component.Parent.find('.') == std::string::npos
                                                           ? Actor.Name + "." + Component.Parent
                                                           : Component.Parent);
                const auto Parent = ByKey.find(Key);
                if (Parent == ByKey.end() || !Parent->second->Class->IsChildOf(USceneComponent::StaticClass()))
                {
                    Error = Component.Path + "/parent: \"" + Component.Parent + "\" is not a scene component of the level";
                    return false;
                }
                ParentOf[FName::ToLower(Actor.Name + "." + Component.Name)] = Key;
            }
        }
        for (const auto& [Start, First] : ParentOf)
        {
            std::string Chain = Start;
            std::set<std::string> Seen{Start};
            for (auto It = ParentOf.find(Start); It != ParentOf.end(); It = ParentOf.find(It->second))
            {
                Chain += " -> " + It->second;
                if (!Seen.insert(It->second).second)
                {
                    Error = ByKey[Start]->Path + "/parent: the attachment loops: " + Chain;
                    return false;
                }
            }
        }
        return true;
    }

    // Path + the reason ValidateLoadedState gave: a reason that starts with a JSON pointer into the object's
    // properties ("/BoneRotations/Elbow: ...") extends Path.
    std::string WithPath(const std::string& Path, const std::string& Why)
    {
        return Path + (Why.rfind('/', 0) == 0 ? Why : ": " + Why);
    }

    USceneComponent* FindComponentOf(AActor* Actor, const std::string& Name)
    {
        return dynamic_cast<USceneComponent*>(StaticFindObjectFast(Actor, FName(Name)));
    }

    // Builds the planned actors into World; false with an error naming the JSON path.
    bool Build(UWorld* World, const std::vector<FActorPlan>& Plans, const FJson* WorldProperties, std::string& Error)
    {
        if (!FObjectSerializer::LoadProperties(World, PropertiesOrNone(WorldProperties), "/world/properties", Error))
        {
            return false;
        }
        std::map<std::string, AActor*> Actors;   // lower-case name, for parents in other actors
        std::vector<AActor*> Spawned;             // per plan
        std::vector<UObject*> Components;         // per planned component, plan after plan
        std::vector<UObject*> Subobjects;         // per planned subobject, component after component
        Spawned.reserve(Plans.size());
        for (const FActorPlan& Plan : Plans)
        {
            FActorSpawnParameters Parameters;
            Parameters.Name = FName(Plan.Name);
            AActor* Actor = World->SpawnActor(Plan.Class, nullptr, Parameters);
            if (!Actor)
            {
                Error = Plan.Path + ": the actor could not be placed in the level";
                return false;
            }
            Actors.emplace(FName::ToLower(Plan.Name), Actor);
            Spawned.push_back(Actor);
            for (const FComponentPlan& Component : Plan.Components)
            {
                UObject* Existing = StaticFindObjectFast(Actor, FName(Component.Name));
                if (Existing)
                {
                    if (Existing->GetClass() != Component.Class)
                    {
                        Error = Component.Path + "/class: " + Plan.Class->GetName() + " makes its \"" + Component.Name +
                                "\" as a " + Existing->GetClass()->GetName() + ", not a " + Component.Class->GetName();
                        return false;
                    }
                    Components.push_back(Existing);
                }
                else
                {
                    UActorComponent* Created = Cast<UActorComponent>(
                        NewObject(Actor, Component.Class, FName(Component.Name), RF_Transactional));
                    if (!Created || !Actor->AddInstanceComponent(Created))
                    {
                        Error = Component.Path + ": the component could not be created";
                        return false;
                    }
                    Components.push_back(Created);
                }
                for (const FSubobjectPlan& Subobject : Component.Subobjects)
                {
                    UObject* Made = StaticFindObjectFast(Components.back(), FName(Subobject.Name));
                    if (Made && Made->GetClass() != Subobject.Class)
                    {
                        Error = Subobject.Path + "/class: " + Component.Name + " already holds \"" + Subobject.Name +
                                "\" as a " + Made->GetClass()->GetName();
                        return false;
                    }
                    Made = Made ? Made : NewObject(Components.back(), Subobject.Class, FName(Subobject.Name), RF_Transactional);
                    if (!Made)
                    {
                        Error = Subobject.Path + ": the object could not be created";
                        return false;
                    }
                    Subobjects.push_back(Made);
                }
            }
        }
        // Every object exists now, so references between them resolve.
        size_t NextComponent = 0;
        size_t NextSubobject = 0;
        std::vector<std::pair<const UObject*, std::string>> Loaded;   // each object with its properties' path
        for (size_t Index = 0; Index < Plans.size(); ++Index)
        {
            const FActorPlan& Plan = Plans[Index];
            AActor* Actor = Spawned[Index];
            if (!FObjectSerializer::LoadProperties(Actor, PropertiesOrNone(Plan.Properties), Plan.Path + "/properties", Error))
            {
                return false;
            }
            Loaded.emplace_back(Actor, Plan.Path + "/properties");
            for (const FComponentPlan& Component : Plan.Components)
            {
                UObject* Object = Components[NextComponent++];
                if (!FObjectSerializer::LoadProperties(Object, PropertiesOrNone(Component.Properties), Component.Path + "/properties",
                                                       Error))
                {
                    return false;
                }
                Loaded.emplace_back(Object, Component.Path + "/properties");
                for (const FSubobjectPlan& Subobject : Component.Subobjects)
                {
                    UObject* Made = Subobjects[NextSubobject++];
                    if (!FObjectSerializer::LoadProperties(Made, PropertiesOrNone(Subobject.Properties),
                                                           Subobject.Path + "/properties", Error))
                    {
                        return false;
                    }
                    Loaded.emplace_back(Made, Subobject.Path + "/properties");
                }
                if (!Component.Parent.empty())
                {
                    const size_t Dot = Component.Parent.find('.');
                    AActor* Owner = Dot == std::string::npos ? Actor : Actors[FName::ToLower(Component.Parent.substr(0, Dot))];
                    USceneComponent* Parent =
                        FindComponentOf(Owner, Dot == std::string::npos ? Component.Parent : Component.Parent.substr(Dot + 1));
                    USceneComponent* Child = static_cast<USceneComponent*>(Object);
                    if (Child->AttachParent && Child->AttachParent != Parent)
                    {
                        Child->DetachFromComponent(FDetachmentTransformRules::KeepRelativeTransform);
                    }
                    Child->AttachParent = Parent;
                }
                else if (USceneComponent* Child = dynamic_cast<USceneComponent*>(Object); Child && Child->AttachParent)
                {
                    Child->DetachFromComponent(FDetachmentTransformRules::KeepRelativeTransform);
                }
            }
            if (!Plan.Root.empty())
            {
                Actor->SetRootComponent(FindComponentOf(Actor, Plan.Root));
            }
        }
        // The state each object was given must hold together (array sizes, no loops of parents).
        for (const auto& [Object, Path] : Loaded)
        {
            if (std::string Why; !Object->ValidateLoadedState(Why))
            {
                Error = Path + ": " + Why;
                return false;
            }
        }
        for (AActor* Actor : Spawned)
        {
            for (UActorComponent* Component : Actor->GetComponents())
            {
                Component->PostLoad();
            }
            Actor->PostLoad();
            Actor->RegisterAllComponents();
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
}

namespace FLevelFiles
{
    std::string LevelFileOf(const std::string& PackageName)
    {
        return FContentPaths::PackageFile(PackageName, FContentPaths::LevelExtension);
    }

    UWorld* LoadLevel(const std::string& PackageName, std::string& OutError)
    {
        const std::string FileName = LevelFileOf(PackageName);
        if (FileName.empty())
        {
            OutError = "\"" + PackageName + "\" is not the name of a level under /Game";
            return nullptr;
        }
        FJson Document;
        if (!FJsonFile::Read(FileName, Document, OutError))
        {
            return nullptr;
        }
        std::vector<FActorPlan> Plans;
        const FJson* WorldProperties = nullptr;
        std::string Error;
        if (!Plan(Document, Plans, WorldProperties, Error))
        {
            OutError = FileName + ": " + Error;
            return nullptr;
        }

        FLoadScope Loading;
        UPackage* Previous = MoveAside(FindPackage(PackageName), "Replaced");
        UWorld* World = UWorld::CreateWorld(EWorldType::Editor, FContentPaths::ShortName(PackageName), &Error, PackageName);
        if (World && Build(World, Plans, WorldProperties, Error))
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
        // One pass over the level's objects finds what each component holds besides components.
        std::map<const UObject*, std::vector<UObject*>> HeldByComponent;
        for (UObject* Object : GetObjectsWithOuter(World->GetPersistentLevel(), true))
        {
            if (IsValid(Object) && !Object->HasAnyFlags(RF_Transient) && !Object->IsA<UActorComponent>() &&
                !Object->IsA<AActor>() && Object->GetOuter()->IsA<UActorComponent>())
            {
                HeldByComponent[Object->GetOuter()].push_back(Object);
            }
        }
        for (AActor* Actor : World->GetPersistentLevel()->GetActors())
        {
            nlohmann::ordered_json Entry;
            Entry["name"] = Actor->GetName();
            Entry["class"] = Actor->GetClass()->GetName();
            if (USceneComponent* Root = Actor->GetRootComponent())
            {
                Entry["root"] = Root->GetName();
            }
            Entry["properties"] = Plain(FObjectSerializer::SaveProperties(Actor));
            const UObject* ClassDefault = Actor->GetClass()->GetDefaultObject();
            Entry["components"] = nlohmann::ordered_json::array();
            for (UActorComponent* Component : Actor->GetComponents())
            {
                nlohmann::ordered_json Item;
                Item["name"] = Component->GetName();
                Item["class"] = Component->GetClass()->GetName();
                const USceneComponent* Scene = dynamic_cast<USceneComponent*>(Component);
                const USceneComponent* Parent = Scene ? Scene->GetAttachParent() : nullptr;
                if (Parent)
                {
                    Item["parent"] = Parent->GetOwner() == Actor ? Parent->GetName()
                                                                  : Parent->GetOwner()->GetName() + "." + Parent->GetName();
                }
                else
                {
                    Item["parent"] = nullptr;
                }
                // The loader starts a default component from the class's own one, an added one from its class.
                const UObject* Archetype = ClassDefault ? StaticFindObjectFast(const_cast<UObject*>(ClassDefault), FName(Component->GetName())) : nullptr;
                Item["properties"] = Plain(FObjectSerializer::SaveProperties(Component, true, Archetype));
                // Objects the component holds that are saved with it (e.g. a landscape's material instances).
                nlohmann::ordered_json Subobjects = nlohmann::ordered_json::array();
                const auto Held = HeldByComponent.find(Component);
                for (UObject* Object : Held == HeldByComponent.end() ? std::vector<UObject*>() : Held->second)
                {
                    nlohmann::ordered_json Sub;
                    Sub["name"] = Object->GetName();
                    Sub["class"] = Object->GetClass()->GetName();
                    Sub["properties"] = Plain(FObjectSerializer::SaveProperties(Object));
                    Subobjects.push_back(std::move(Sub));
                }
                if (!Subobjects.empty())
                {
                    Item["subobjects"] = std::move(Subobjects);
                }
                Entry["components"].push_back(std::move(Item));
            }
            Document["actors"].push_back(std::move(Entry));
        }
        if (!FJsonFile::Write(FileName, Document, OutError))
        {
            return false;
        }
        World->GetPackage()->SetFileName(FileName);
        World->GetPackage()->SetDirtyFlag(false);
        return true;
    }
}

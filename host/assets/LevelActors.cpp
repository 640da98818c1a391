#include "assets/LevelActors.h"

#include "assets/JsonFile.h"

#include "object/Class.h"
#include "object/ObjectSerializer.h"
#include "object/ScriptDefinedClass.h"
#include "world/Actor.h"
#include "world/ActorComponent.h"
#include "world/Level.h"
#include "world/SceneComponent.h"
#include "world/World.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

using FJson = nlohmann::json;
using namespace FLevelActors;

namespace
{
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

// Engine classes by name; classes a script defined by their path, which says where they come from.
std::string ClassNameForFile(const UClass* Class)
{
    return FScriptDefinedClasses::IsScriptDefined(Class) ? Class->GetPathName() : Class->GetName();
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
        Error = Path + "/class: " +
                (FScriptDefinedClasses::IsScriptClassPath(It->get<std::string>())
                     ? FScriptDefinedClasses::NotDefinedYetMessage(It->get<std::string>())
                     : "unknown class \"" + It->get<std::string>() + "\"");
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

USceneComponent* FindComponentOf(AActor* Actor, const std::string& Name)
{
    return dynamic_cast<USceneComponent*>(StaticFindObjectFast(Actor, FName(Name)));
}
} // namespace

namespace FLevelActors
{
const FJson& PropertiesOrNone(const FJson* Value)
{
    static const FJson None;
    return Value ? *Value : None;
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

bool CheckKeys(const FJson& Entry, const std::string& Path, std::initializer_list<const char*> Known,
               std::string& Error)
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
static bool PlanSubobjects(const FJson& Item, FComponentPlan& Component, std::string& Error)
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

// Path + the reason ValidateLoadedState gave: a reason that starts with a JSON pointer into the object's
// properties ("/BoneRotations/Elbow: ...") extends Path.
static std::string WithPath(const std::string& Path, const std::string& Why)
{
    return Path + (Why.rfind('/', 0) == 0 ? Why : ": " + Why);
}

bool PlanActor(const FJson& Entry, const std::string& Path, FActorPlan& Actor, std::string& Error)
{
    Actor = FActorPlan();
    Actor.Path = Path;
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
        if (!CheckKeys(Item, Component.Path, {"name", "class", "parent", "properties", "subobjects"},
                       Error) ||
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
                Error =
                    Component.Path + "/parent: expected a component name, \"<Actor>.<Component>\" or null";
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
    return true;
}

bool CheckAttachments(const std::vector<FActorPlan>& Actors, std::string& Error)
{
    // Parents and roots must name scene components the file declares, and attachments must not loop.
    std::unordered_map<std::string, const FComponentPlan*> ByKey; // "actor.component", lower case
    ByKey.reserve(Actors.size() * 2);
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
                Error = Component.Path + "/parent: \"" + Component.Parent +
                        "\" is not a scene component of the level";
                return false;
            }
            ParentOf[FName::ToLower(Actor.Name + "." + Component.Name)] = Key;
        }
    }
    // Each component is walked once: a walk stops at a component an earlier walk cleared, so long chains cost
    // time in proportion to their length. Walks start in key order, so a loop is reported from the same
    // component, with the same chain, however the walk is done.
    enum class EWalk : uint8_t
    {
        Unseen,
        OnPath,
        Clear
    };
    std::map<std::string_view, EWalk> State;
    for (const auto& [Start, First] : ParentOf)
    {
        if (State[Start] == EWalk::Clear)
        {
            continue;
        }
        std::vector<std::string_view> Path{Start};
        State[Start] = EWalk::OnPath;
        for (auto It = ParentOf.find(Start); It != ParentOf.end(); It = ParentOf.find(It->second))
        {
            EWalk& Next = State[It->second];
            if (Next == EWalk::OnPath)
            {
                std::string Chain;
                for (const std::string_view Step : Path)
                {
                    Chain += std::string(Step) + " -> ";
                }
                Error = ByKey[Start]->Path + "/parent: the attachment loops: " + Chain + It->second;
                return false;
            }
            if (Next == EWalk::Clear)
            {
                break;
            }
            Next = EWalk::OnPath;
            Path.push_back(It->second);
        }
        for (const std::string_view Step : Path)
        {
            State[Step] = EWalk::Clear;
        }
    }
    return true;
}

bool BuildActors(UWorld* World, const std::vector<FActorPlan>& Plans, std::vector<AActor*>& Spawned,
                 std::string& Error)
{
    std::map<std::string, AActor*> Actors; // lower-case name, for parents in other actors
    Spawned.clear();
    std::vector<UObject*> Components; // per planned component, plan after plan
    std::vector<UObject*> Subobjects; // per planned subobject, component after component
    Spawned.reserve(Plans.size());
    for (const FActorPlan& Plan : Plans)
    {
        FActorSpawnParameters Parameters;
        Parameters.Name = FName(Plan.Name);
        if (World->GetPersistentLevel() && StaticFindObjectFast(World->GetPersistentLevel(), Parameters.Name))
        {
            Error = Plan.Path + "/name: the level already holds an object named \"" + Plan.Name + "\"";
            return false;
        }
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
                    Error = Component.Path + "/class: " + Plan.Class->GetName() + " makes its \"" +
                            Component.Name + "\" as a " + Existing->GetClass()->GetName() + ", not a " +
                            Component.Class->GetName();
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
                    Error = Subobject.Path + "/class: " + Component.Name + " already holds \"" +
                            Subobject.Name + "\" as a " + Made->GetClass()->GetName();
                    return false;
                }
                Made = Made ? Made
                            : NewObject(Components.back(), Subobject.Class, FName(Subobject.Name),
                                        RF_Transactional);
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
    std::vector<std::pair<const UObject*, std::string>> Loaded; // each object with its properties' path
    for (size_t Index = 0; Index < Plans.size(); ++Index)
    {
        const FActorPlan& Plan = Plans[Index];
        AActor* Actor = Spawned[Index];
        if (!FObjectSerializer::LoadProperties(Actor, PropertiesOrNone(Plan.Properties),
                                               Plan.Path + "/properties", Error))
        {
            return false;
        }
        Loaded.emplace_back(Actor, Plan.Path + "/properties");
        for (const FComponentPlan& Component : Plan.Components)
        {
            UObject* Object = Components[NextComponent++];
            if (!FObjectSerializer::LoadProperties(Object, PropertiesOrNone(Component.Properties),
                                                   Component.Path + "/properties", Error))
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
                AActor* Owner = Dot == std::string::npos
                                    ? Actor
                                    : Actors[FName::ToLower(Component.Parent.substr(0, Dot))];
                USceneComponent* Parent = FindComponentOf(
                    Owner, Dot == std::string::npos ? Component.Parent : Component.Parent.substr(Dot + 1));
                USceneComponent* Child = static_cast<USceneComponent*>(Object);
                if (Child->AttachParent && Child->AttachParent != Parent)
                {
                    Child->DetachFromComponent(FDetachmentTransformRules::KeepRelativeTransform);
                }
                Child->AttachParent = Parent;
            }
            else if (USceneComponent* Child = dynamic_cast<USceneComponent*>(Object);
                     Child && Child->AttachParent)
            {
                Child->DetachFromComponent(FDetachmentTransformRules::KeepRelativeTransform);
            }
        }
        if (!Plan.Root.empty())
        {
            Actor->SetRootComponent(FindComponentOf(Actor, Plan.Root));
        }
    }
    // The state each object was given must hold together (array sizes, bones the mesh has, no loops of
    // parents).
    for (const auto& [Object, Path] : Loaded)
    {
        if (std::string Why; !Object->ValidateLoadedState(Why))
        {
            Error = WithPath(Path, Why);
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
    // Each actor's construction step runs once everything it may refer to is in place.
    for (AActor* Actor : Spawned)
    {
        Actor->RerunConstructionScripts();
    }
    return true;
}

FHeldObjects CollectHeldObjects(const UObject* Outer)
{
    FHeldObjects Held;
    for (UObject* Object : GetObjectsWithOuter(Outer, true))
    {
        if (IsValid(Object) && !Object->HasAnyFlags(RF_Transient) && !Object->IsA<UActorComponent>() &&
            !Object->IsA<AActor>() && Object->GetOuter()->IsA<UActorComponent>())
        {
            Held[Object->GetOuter()].push_back(Object);
        }
    }
    return Held;
}

nlohmann::ordered_json SaveActor(const AActor* Actor, const FHeldObjects* Held)
{
    const FHeldObjects OwnHeld = Held ? FHeldObjects() : CollectHeldObjects(Actor);
    const FHeldObjects& HeldByComponent = Held ? *Held : OwnHeld;
    auto Plain = [](const FJson& Value) { return FJsonFile::Ordered(Value); };
    nlohmann::ordered_json Entry;
    Entry["name"] = Actor->GetName();
    Entry["class"] = ClassNameForFile(Actor->GetClass());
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
        Item["class"] = ClassNameForFile(Component->GetClass());
        const USceneComponent* Scene = dynamic_cast<USceneComponent*>(Component);
        const USceneComponent* Parent = Scene ? Scene->GetAttachParent() : nullptr;
        if (Parent)
        {
            Item["parent"] = Parent->GetOwner() == Actor
                                 ? Parent->GetName()
                                 : Parent->GetOwner()->GetName() + "." + Parent->GetName();
        }
        else
        {
            Item["parent"] = nullptr;
        }
        // The loader starts a default component from the class's own one, an added one from its class.
        const UObject* Archetype = ClassDefault ? StaticFindObjectFast(const_cast<UObject*>(ClassDefault),
                                                                       FName(Component->GetName()))
                                                : nullptr;
        Item["properties"] = Plain(FObjectSerializer::SaveProperties(Component, true, Archetype));
        // Objects the component holds that are saved with it (e.g. a landscape's material instances).
        if (const auto Found = HeldByComponent.find(Component); Found != HeldByComponent.end())
        {
            nlohmann::ordered_json Subobjects = nlohmann::ordered_json::array();
            for (const UObject* Object : Found->second)
            {
                nlohmann::ordered_json Sub;
                Sub["name"] = Object->GetName();
                Sub["class"] = ClassNameForFile(Object->GetClass());
                Sub["properties"] = Plain(FObjectSerializer::SaveProperties(Object));
                Subobjects.push_back(std::move(Sub));
            }
            Item["subobjects"] = std::move(Subobjects);
        }
        Entry["components"].push_back(std::move(Item));
    }
    return Entry;
}
} // namespace FLevelActors

// Names, paths, lookup, garbage, reference tracing, weak pointers and registration order.

#include "object/ClassBuilder.h"
#include "object/GarbageCollection.h"
#include "object/ObjectMacros.h"
#include "object/Package.h"
#include "object/StrongObjectPtr.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace
{
class UPart : public UObject
{
    GENERATED_BODY()
};

struct FSlotPair
{
    UPart* First = nullptr;
    int32_t Count = 0;
};

class UHolder : public UObject
{
    GENERATED_BODY()
  public:
    UPart* Single = nullptr;
    std::vector<UPart*> List;
    std::map<int32_t, UPart*> ByNumber;
    FSlotPair Pair;
    TWeakObjectPtr<UPart> Weak;
};

// Registered before its super class exists: the super resolves when it registers.
class ULateBase : public UObject
{
  public:
    static UClass* StaticClass() { return UClass::FindByType(typeid(ULateBase)); }
};
class ULateChild : public ULateBase
{
};
} // namespace

TARVIX_IMPLEMENT_CLASS(UPart, "/Script/HostTests")
{
    Builder.Super<UObject>();
}
TARVIX_IMPLEMENT_CLASS(UHolder, "/Script/HostTests")
{
    RegisterStruct<FSlotPair>("FSlotPair", "/Script/HostTests")
        .Property("First", &FSlotPair::First)
        .Property("Count", &FSlotPair::Count);
    Builder.Super<UObject>()
        .Property("Single", &UHolder::Single)
        .Property("List", &UHolder::List)
        .Property("ByNumber", &UHolder::ByNumber)
        .Property("Pair", &UHolder::Pair)
        .Property("Weak", &UHolder::Weak);
}

TEST(ObjectNames, UniqueWithinTheirOuterAndPathsInTheEditorsForm)
{
    UPackage* Package = CreatePackage("/Game/Maps/NamesTest");
    ASSERT_NE(Package, nullptr);
    UPart* World = NewObject<UPart>(Package, "NamesTest");
    UPart* Level = NewObject<UPart>(World, "PersistentLevel");
    UPart* Actor = NewObject<UPart>(Level);
    UPart* Component = NewObject<UPart>(Actor, "StaticMeshComponent0");
    EXPECT_EQ(Actor->GetName(), "Part_0");
    EXPECT_EQ(NewObject<UPart>(Level)->GetName(), "Part_1");
    EXPECT_EQ(NewObject<UPart>(Actor)->GetName(), "Part_0"); // counters are per outer
    EXPECT_EQ(Component->GetPathName(),
              "/Game/Maps/NamesTest.NamesTest:PersistentLevel.Part_0.StaticMeshComponent0");
    EXPECT_EQ(FindObjectByPath(Component->GetPathName()), Component);
    EXPECT_EQ(FindObjectByPath("/game/maps/namestest.NAMESTEST:persistentlevel.part_0"),
              Actor); // ignoring case
    EXPECT_EQ(FindObjectByPath("/Game/Maps/NamesTest.NamesTest:Nope"), nullptr);
    EXPECT_EQ(StaticFindObjectFast(Level, "part_1")->GetName(), "Part_1");
    EXPECT_EQ(Component->GetTypedOuter<UPart>(), Actor);
    EXPECT_EQ(Component->GetOutermost(), Package);

    // Taken and invalid names give null; Rename moves across outers and refuses clashes and cycles.
    EXPECT_EQ(NewObject<UPart>(Level, "Part_0"), nullptr);
    for (const char* Bad : {"a.b", "a:b", "a/b", "None"})
    {
        EXPECT_FALSE(Component->Rename(Bad, nullptr)) << Bad;
    }
    std::string Error;
    EXPECT_FALSE(Component->Rename("Part_1", Level, &Error));
    EXPECT_NE(Error.find("already exists"), std::string::npos) << Error;
    EXPECT_FALSE(Level->Rename("", Component, &Error));
    EXPECT_TRUE(Component->Rename("Moved", Level));
    EXPECT_EQ(FindObjectByPath("/Game/Maps/NamesTest.NamesTest:PersistentLevel.Moved"), Component);
    EXPECT_EQ(FindObjectByPath("/Game/Maps/NamesTest.NamesTest:PersistentLevel.Part_0.StaticMeshComponent0"),
              nullptr);
    EXPECT_EQ(CreatePackage("NoSlash"), nullptr);
    EXPECT_EQ(CreatePackage("/Game/Maps/NamesTest"), Package);
}

TEST(ObjectGarbage, MarkedObjectsAreInvalidAndCollectedWithTheirInners)
{
    UPart* Outer = NewObject<UPart>();
    UPart* Inner = NewObject<UPart>(Outer);
    TStrongObjectPtr<UPart> Keep(Outer);
    TWeakObjectPtr<UPart> WeakInner(Inner);
    EXPECT_TRUE(IsValid(Outer));
    Outer->MarkAsGarbage();
    EXPECT_FALSE(IsValid(Outer));
    EXPECT_EQ(TWeakObjectPtr<UPart>(Outer).Get(), nullptr);
    EXPECT_TRUE(IsValid(Inner));
    CollectGarbage(); // garbage goes even while strongly held, and its inner with it
    EXPECT_EQ(WeakInner.Get(), nullptr);
    EXPECT_FALSE(IsValid(Inner));
}

TEST(ObjectGarbage, ReflectedReferencesKeepObjectsAliveAndAreClearedWhenTheyGo)
{
    TStrongObjectPtr<UHolder> Holder(NewObject<UHolder>());
    UPart* Single = NewObject<UPart>();
    UPart* InList = NewObject<UPart>();
    UPart* InMap = NewObject<UPart>();
    UPart* InStruct = NewObject<UPart>();
    UPart* OnlyWeak = NewObject<UPart>();
    Holder->Single = Single;
    Holder->List = {InList};
    Holder->ByNumber = {{7, InMap}};
    Holder->Pair.First = InStruct;
    Holder->Weak = OnlyWeak;
    CollectGarbage();
    EXPECT_TRUE(IsValid(Single) && IsValid(InList) && IsValid(InMap) && IsValid(InStruct));
    EXPECT_EQ(Holder->Weak.Get(), nullptr); // weak references keep nothing alive

    InList->MarkAsGarbage();
    Single->MarkAsGarbage();
    CollectGarbage();
    EXPECT_EQ(Holder->Single, nullptr);
    ASSERT_EQ(Holder->List.size(), 1u);
    EXPECT_EQ(Holder->List[0], nullptr);
    EXPECT_EQ(Holder->ByNumber[7], InMap);
    EXPECT_EQ(Holder->Pair.First, InStruct);
}

TEST(ObjectWeak, ResolvesSafelyFromWorkerThreads)
{
    std::vector<UPart*> Parts;
    std::vector<TWeakObjectPtr<UPart>> Weak;
    for (int Index = 0; Index < 64; ++Index)
    {
        Parts.push_back(NewObject<UPart>());
        Weak.emplace_back(Parts.back());
    }
    std::atomic<int> Resolved{0};
    std::vector<std::thread> Workers;
    for (int Thread = 0; Thread < 4; ++Thread)
    {
        Workers.emplace_back(
            [&]
            {
                for (int Round = 0; Round < 200; ++Round)
                {
                    for (const TWeakObjectPtr<UPart>& Each : Weak)
                    {
                        Resolved += Each.Get() != nullptr;
                    }
                }
            });
    }
    for (std::thread& Worker : Workers)
    {
        Worker.join();
    }
    EXPECT_EQ(Resolved.load(), 4 * 200 * 64);
}

TEST(ObjectRegistration, SuperClassesResolveInAnyOrderAndMissingOnesAreReported)
{
    UClass* Child = UClass::Register<ULateChild>("ULateChild", "/Script/HostTests").Super<ULateBase>();
    EXPECT_EQ(Child->GetSuperClass(), nullptr);
    const std::vector<std::string> Missing = UClass::FindUnresolvedSuperClasses();
    EXPECT_NE(std::find(Missing.begin(), Missing.end(), "ULateChild"), Missing.end());
    UClass* Base = UClass::Register<ULateBase>("ULateBase", "/Script/HostTests");
    EXPECT_EQ(Child->GetSuperClass(), Base);
    EXPECT_TRUE(Child->IsChildOf(UObject::StaticClass()));
    UClass::Unregister("LateChild");
    UClass::Unregister("LateBase");
}

TEST(ObjectClass, DefaultObjectsAndAbstractClasses)
{
    UObject* Default = UHolder::StaticClass()->GetDefaultObject();
    ASSERT_NE(Default, nullptr);
    EXPECT_TRUE(Default->HasAnyFlags(RF_ClassDefaultObject));
    EXPECT_EQ(Default->GetPathName(), "/Script/HostTests.Default__Holder");
    EXPECT_EQ(UHolder::StaticClass()->GetDefaultObject(), Default);
    UPart::StaticClass()->SetClassFlags(CLASS_Abstract);
    EXPECT_EQ(NewObject(nullptr, UPart::StaticClass()), nullptr);
    UPart::StaticClass()->ClearClassFlags(CLASS_Abstract);
}

TEST(ObjectCasts, ACheckedCastGivesTheObjectOrStopsNamingBothClasses)
{
    UPart* Part = NewObject<UPart>(GetTransientPackage());
    UObject* AsObject = Part;
    EXPECT_EQ(CastChecked<UPart>(AsObject), Part);
    EXPECT_EQ(CastChecked<UObject>(static_cast<const UObject*>(Part)), Part);
    EXPECT_EQ(Cast<UHolder>(AsObject), nullptr);
    EXPECT_DEATH(CastChecked<UHolder>(AsObject),
                 "Cast of /Script/HostTests.Part to /Script/HostTests.Holder failed");
    EXPECT_DEATH(CastChecked<UHolder>(static_cast<UObject*>(nullptr)),
                 "Cast of nullptr to /Script/HostTests.Holder failed");
}

namespace
{
class UPluginThing : public UObject
{
  public:
    static UClass* StaticClass() { return UClass::FindByType(typeid(UPluginThing)); }
};
class UPluginOther : public UObject
{
  public:
    static UClass* StaticClass() { return UClass::FindByType(typeid(UPluginOther)); }
};
} // namespace

TEST(ObjectRegistration, AModulesScriptPackageLeavesTheRegistryInOneCall)
{
    UClass::Register<UPluginThing>("UPluginThing", "/Script/PluginUnderTest").Super<UObject>();
    UClass::Register<UPluginOther>("UPluginOther", "/Script/PluginUnderTest").Super<UObject>();
    ASSERT_NE(UClass::Find("PluginThing"), nullptr);
    EXPECT_EQ(UClass::UnregisterPackage("/Script/PluginUnderTest"), 2);
    EXPECT_EQ(UClass::Find("PluginThing"), nullptr);
    EXPECT_EQ(UClass::Find("/Script/PluginUnderTest.PluginOther"), nullptr);
    EXPECT_NE(UClass::Find("Part"), nullptr); // other packages stay
    EXPECT_EQ(UClass::UnregisterPackage("/Script/PluginUnderTest"), 0);
}

#include "object/Object.h"

#include <gtest/gtest.h>

namespace
{
    class UTestThing : public UObject
    {
    public:
        ~UTestThing() override { ++Destroyed; }
        void BeginDestroy() override { ++BeginDestroyCalls; }
        void AddReferencedObjects(std::vector<UObject*>& Out) const override
        {
            if (Held)
            {
                Out.push_back(Held);
            }
        }
        UObject* Held = nullptr;
        static inline int Destroyed = 0;
        static inline int BeginDestroyCalls = 0;
    };

    class ObjectTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            UClass::Register<UTestThing>("UTestThing", "/Script/HostTests");
            CollectGarbage();
            UTestThing::Destroyed = 0;
            UTestThing::BeginDestroyCalls = 0;
        }
        void TearDown() override
        {
            CollectGarbage();
            UClass::Unregister("TestThing");
        }
    };
}

TEST_F(ObjectTest, NewObjectLivesInTheTransientPackageWithAUniqueName)
{
    UTestThing* First = NewObject<UTestThing>();
    UTestThing* Second = NewObject<UTestThing>(nullptr, "Named");
    EXPECT_EQ(First->GetOuter(), GetTransientPackage());
    EXPECT_EQ(First->GetClass()->GetName(), "TestThing");
    EXPECT_EQ(First->GetPathName(), "/Engine/Transient." + First->GetName());
    EXPECT_EQ(First->GetName().rfind("TestThing_", 0), 0u);
    EXPECT_NE(First->GetName(), Second->GetName());
    EXPECT_EQ(FindObjectByPath("/Engine/Transient.Named"), Second);

    UTestThing* Inner = NewObject<UTestThing>(Second, "Inner");
    EXPECT_EQ(Inner->GetPathName(), "/Engine/Transient.Named:Inner");
    EXPECT_EQ(Inner->GetPackage(), GetTransientPackage());
}

TEST_F(ObjectTest, CollectorDeletesUnreachableObjectsAndWeakPointersTurnNull)
{
    UTestThing* Loose = NewObject<UTestThing>();
    TWeakObjectPtr<UTestThing> Weak(Loose);
    ASSERT_EQ(Weak.Get(), Loose);

    EXPECT_EQ(CollectGarbage(), 1);
    EXPECT_EQ(Weak.Get(), nullptr);
    EXPECT_TRUE(Weak.IsStale());
    EXPECT_FALSE(Weak);
    EXPECT_EQ(UTestThing::Destroyed, 1);
    EXPECT_EQ(UTestThing::BeginDestroyCalls, 1);

    // A new object reusing the slot is not reachable through the old handle.
    UTestThing* Next = NewObject<UTestThing>();
    EXPECT_EQ(Weak.Get(), nullptr);
    EXPECT_EQ(TWeakObjectPtr<UTestThing>(Next).Get(), Next);
}

TEST_F(ObjectTest, RootSetOuterChainReferencesAndStrongPointersKeepObjectsAlive)
{
    UTestThing* Root = NewObject<UTestThing>();
    Root->AddToRoot();
    UTestThing* HeldByRoot = NewObject<UTestThing>();
    Root->Held = HeldByRoot;
    UTestThing* Outer = NewObject<UTestThing>();
    UTestThing* InnerOfHeld = NewObject<UTestThing>(Outer);   // keeps its outer alive only while it lives
    HeldByRoot->Held = InnerOfHeld;
    UTestThing* Strong = NewObject<UTestThing>();
    TWeakObjectPtr<UTestThing> WeakStrong(Strong);
    auto Holder = std::make_unique<TStrongObjectPtr<UTestThing>>(Strong);

    EXPECT_TRUE(Root->IsRooted());
    EXPECT_EQ(CollectGarbage(), 0);

    Root->RemoveFromRoot();
    EXPECT_FALSE(Root->IsRooted());
    EXPECT_EQ(CollectGarbage(), 4);   // Root, HeldByRoot, InnerOfHeld, Outer
    EXPECT_TRUE(WeakStrong.IsValid());

    Holder.reset();
    EXPECT_EQ(CollectGarbage(), 1);
    EXPECT_FALSE(WeakStrong.IsValid());
}

TEST_F(ObjectTest, ObjectsMadeOutsideNewObjectAreNeverCollected)
{
    UTestThing OnStack;
    TWeakObjectPtr<UTestThing> Weak(&OnStack);
    CollectGarbage();
    EXPECT_EQ(Weak.Get(), &OnStack);
    EXPECT_TRUE(IsValid(&OnStack));
}

TEST_F(ObjectTest, WeakHandlePacksAndResolves)
{
    UTestThing* Thing = NewObject<UTestThing>();
    const FWeakObjectHandle Handle = FWeakObjectHandle::Of(Thing);
    EXPECT_EQ(FWeakObjectHandle::Unpack(Handle.Pack()).Resolve(), Thing);
    EXPECT_EQ(FWeakObjectHandle::Unpack(0).Resolve(), nullptr);
    EXPECT_EQ(FWeakObjectHandle::Of(nullptr).Pack(), 0);
}

TEST_F(ObjectTest, UnregisteredClassDisappearsFromLookupButItsRecordStays)
{
    UClass* Class = UClass::Find("UTestThing");
    ASSERT_NE(Class, nullptr);
    EXPECT_EQ(UClass::Find("TestThing"), Class);
    EXPECT_EQ(UClass::Find("/Script/HostTests.TestThing"), Class);
    EXPECT_TRUE(Class->IsChildOf(UObject::StaticClass()));

    EXPECT_TRUE(UClass::Unregister("TestThing"));
    EXPECT_EQ(UClass::Find("TestThing"), nullptr);
    EXPECT_FALSE(Class->IsRegistered());
    EXPECT_EQ(Class->GetName(), "TestThing");

    // Registering again reuses the record.
    EXPECT_EQ(UClass::Register<UTestThing>("UTestThing", "/Script/HostTests").GetClass(), Class);
}

#include "WorldFixture.h"
#include "world/Actor.h"
#include "world/SceneComponent.h"
#include "world/StaticMeshActor.h"
#include "world/StaticMeshComponent.h"

#include "object/WeakObjectPtr.h"

#include <vector>

namespace
{
// An actor with the chain Root <- Middle <- Leaf, each scaled non-uniformly; only the root rotates, so the
// composed transform is exact (no shear).
class AttachmentTest : public WorldTest
{
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        Actor = World->SpawnActor<AActor>();
        ASSERT_NE(Actor, nullptr);
        Root = NewObject<USceneComponent>(Actor, "Root", RF_Transactional);
        Middle = NewObject<USceneComponent>(Actor, "Middle", RF_Transactional);
        Leaf = NewObject<USceneComponent>(Actor, "Leaf", RF_Transactional);
        Actor->SetRootComponent(Root);
        Middle->SetupAttachment(Root);
        Leaf->SetupAttachment(Middle);
        Root->SetRelativeTransform(FTransform(FRotator(0, 90, 0), FVector(100, 0, 0), FVector(2, 1, 1)));
        Middle->SetRelativeTransform(FTransform(FRotator::ZeroRotator, FVector(10, 0, 0), FVector(1, 3, 1)));
        Leaf->SetRelativeTransform(FTransform(FRotator::ZeroRotator, FVector(0, 5, 0), FVector(1, 1, 2)));
    }

    AActor* Actor = nullptr;
    USceneComponent* Root = nullptr;
    USceneComponent* Middle = nullptr;
    USceneComponent* Leaf = nullptr;
};
} // namespace

TEST_F(AttachmentTest, ComponentToWorldComposesTheChainChildFirst)
{
    // Leaf (0,5,0) -> Middle scales Y by 3 and moves +10 X -> (10,15,0) -> Root scales X by 2 -> (20,15,0),
    // yaw 90 turns X onto Y -> (-15,20,0), then +100 X.
    const FTransform LeafToWorld = Leaf->GetComponentTransform();
    EXPECT_TRUE(LeafToWorld.GetLocation().Equals(FVector(85, 20, 0), 1e-6)) << LeafToWorld.ToString();
    EXPECT_TRUE(LeafToWorld.GetScale3D().Equals(FVector(2, 3, 2), 1e-9));
    EXPECT_NEAR(LeafToWorld.Rotator().Yaw, 90.0, 1e-6);

    const FVector Point(1, 2, 3);
    const FVector Nested =
        Root->GetRelativeTransform().TransformPosition(Middle->GetRelativeTransform().TransformPosition(
            Leaf->GetRelativeTransform().TransformPosition(Point)));
    EXPECT_TRUE(LeafToWorld.TransformPosition(Point).Equals(Nested, 1e-6));
    EXPECT_TRUE(Actor->GetActorLocation().Equals(FVector(100, 0, 0)));
}

TEST_F(AttachmentTest, WorldSettersAndKeepWorldAttachmentPreserveTheWorldPlace)
{
    Leaf->SetWorldLocation(FVector(7, -3, 11));
    EXPECT_TRUE(Leaf->GetComponentLocation().Equals(FVector(7, -3, 11), 1e-6));

    USceneComponent* Other = NewObject<USceneComponent>(Actor, "Other", RF_Transactional);
    Other->SetRelativeTransform(FTransform(FRotator(0, -30, 0), FVector(0, 50, 5), FVector(1, 1, 1)));
    const FVector Before = Leaf->GetComponentLocation();
    ASSERT_TRUE(Leaf->AttachToComponent(Other, FAttachmentTransformRules::KeepWorldTransform));
    EXPECT_TRUE(Leaf->GetComponentLocation().Equals(Before, 1e-6));
    EXPECT_TRUE(Middle->GetAttachChildren().empty());
    ASSERT_EQ(Other->GetAttachChildren().size(), 1u);

    Leaf->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
    EXPECT_EQ(Leaf->GetAttachParent(), nullptr);
    EXPECT_TRUE(Leaf->GetComponentLocation().Equals(Before, 1e-6));
    EXPECT_TRUE(Other->GetAttachChildren().empty());
}

TEST_F(AttachmentTest, AttachingToItselfOrADescendantIsRefusedAndChangesNothing)
{
    const FTransform RootBefore = Root->GetComponentTransform();
    EXPECT_FALSE(Root->AttachToComponent(Root, FAttachmentTransformRules::KeepWorldTransform));
    EXPECT_FALSE(Root->AttachToComponent(Leaf, FAttachmentTransformRules::KeepWorldTransform));
    EXPECT_FALSE(Middle->AttachToComponent(Leaf, FAttachmentTransformRules::KeepRelativeTransform));
    EXPECT_FALSE(Leaf->AttachToComponent(nullptr, FAttachmentTransformRules::KeepRelativeTransform));
    Root->SetupAttachment(Leaf); // constructors are held to the same rule

    EXPECT_EQ(Root->GetAttachParent(), nullptr);
    EXPECT_EQ(Middle->GetAttachParent(), Root);
    EXPECT_TRUE(Leaf->GetAttachChildren().empty());
    EXPECT_TRUE(Root->GetComponentTransform().Equals(RootBefore));
    EXPECT_TRUE(Leaf->IsAttachedTo(Root));
    EXPECT_FALSE(Root->IsAttachedTo(Leaf));
}

TEST_F(AttachmentTest, UndoOfAnAttachRestoresBothEnds)
{
    USceneComponent* Other = NewObject<USceneComponent>(Actor, "Other", RF_Transactional);
    {
        FScopedTransaction Transaction("Attach");
        ASSERT_TRUE(Leaf->AttachToComponent(Other, FAttachmentTransformRules::KeepWorldTransform));
    }
    ASSERT_TRUE(FTransactionBuffer::Get().Undo());
    EXPECT_EQ(Leaf->GetAttachParent(), Middle);
    EXPECT_EQ(Middle->GetAttachChildren(), std::vector<USceneComponent*>{Leaf});
    EXPECT_TRUE(Other->GetAttachChildren().empty());
    EXPECT_TRUE(Leaf->GetComponentLocation().Equals(FVector(85, 20, 0), 1e-6));

    ASSERT_TRUE(FTransactionBuffer::Get().Redo());
    EXPECT_EQ(Leaf->GetAttachParent(), Other);
    EXPECT_TRUE(Middle->GetAttachChildren().empty());
}

TEST_F(AttachmentTest, VisibilityPropagatesOnlyWhenAsked)
{
    Middle->SetVisibility(false);
    EXPECT_FALSE(Middle->IsVisible());
    EXPECT_TRUE(Leaf->IsVisible());
    EXPECT_TRUE(Root->IsVisible());
    EXPECT_FALSE(Leaf->IsVisibleInGame()); // a hidden parent hides the subtree in game
    EXPECT_TRUE(Leaf->IsVisibleInGame(false));

    Root->SetVisibility(false, true);
    EXPECT_FALSE(Root->IsVisible());
    EXPECT_FALSE(Leaf->IsVisible());

    Root->SetVisibility(true, true);
    EXPECT_TRUE(Middle->IsVisible() && Leaf->IsVisible());
    Root->SetHiddenInGame(true, true);
    EXPECT_TRUE(Leaf->bHiddenInGame);
    EXPECT_TRUE(Leaf->IsVisible());
}

TEST_F(AttachmentTest, ActorTransformMovesTheRootAndKeepsChildrenRelative)
{
    AStaticMeshActor* Parent = World->SpawnActor<AStaticMeshActor>(FVector(0, 0, 500));
    ASSERT_NE(Parent, nullptr);
    ASSERT_TRUE(Actor->AttachToActor(Parent, FAttachmentTransformRules::KeepWorldTransform));
    EXPECT_EQ(Actor->GetAttachParentActor(), Parent);
    EXPECT_TRUE(Actor->GetActorLocation().Equals(FVector(100, 0, 0), 1e-6));

    Parent->SetActorLocation(FVector(0, 0, 600));
    EXPECT_TRUE(Actor->GetActorLocation().Equals(FVector(100, 0, 100), 1e-6));
    EXPECT_FALSE(Parent->AttachToActor(Actor, FAttachmentTransformRules::KeepWorldTransform));

    Actor->SetActorScale3D(FVector(4, 4, 4));
    EXPECT_TRUE(Actor->GetActorScale3D().Equals(FVector(4, 4, 4), 1e-9));
}

TEST_F(WorldTest, DestroyingTheWorldTearsDownADeepChainOfAttachedActors)
{
    // Each actor's root hangs from the previous actor's root; a mesh at the bottom makes every link one that
    // moves something drawn.
    constexpr int Depth = 10'000;
    std::vector<TWeakObjectPtr<UObject>> Parts;
    USceneComponent* Above = nullptr;
    for (int Link = 0; Link < Depth; ++Link)
    {
        AActor* Actor = World->SpawnActor<AActor>();
        ASSERT_NE(Actor, nullptr);
        USceneComponent* Root = NewObject<USceneComponent>(Actor, "Root", RF_Transactional);
        Actor->AddInstanceComponent(Root);
        Actor->SetRootComponent(Root);
        if (Above)
        {
            Root->SetupAttachment(Above);
        }
        Root->RegisterComponent();
        Above = Root;
        Parts.emplace_back(Actor);
        Parts.emplace_back(Root);
    }
    AStaticMeshActor* Bottom = World->SpawnActor<AStaticMeshActor>();
    ASSERT_NE(Bottom, nullptr);
    Bottom->GetStaticMeshComponent()->SetupAttachment(Above);
    Parts.emplace_back(Bottom);
    Parts.emplace_back(Bottom->GetStaticMeshComponent());
    ASSERT_EQ(Bottom->GetStaticMeshComponent()->GetComponentLocation(), FVector(0, 0, 0));

    std::vector<UActorComponent*> Components;
    for (const TWeakObjectPtr<UObject>& Part : Parts)
    {
        if (auto* Component = dynamic_cast<UActorComponent*>(Part.Get()))
        {
            ASSERT_TRUE(Component->IsRegistered());
            Components.push_back(Component);
        }
    }
    UWorld* Destroyed = World;
    World = nullptr;
    Destroyed->DestroyWorld();
    for (const UActorComponent* Component : Components)
    {
        EXPECT_FALSE(Component->IsRegistered()) << Component->GetPathName();
    }
    for (const TWeakObjectPtr<UObject>& Part : Parts)
    {
        EXPECT_FALSE(Part.IsValid());
    }
    EXPECT_FALSE(IsValid(Destroyed));
    CollectGarbage();
    for (const TWeakObjectPtr<UObject>& Part : Parts)
    {
        EXPECT_EQ(Part.Get(true), nullptr);
    }
}

#include "WorldFixture.h"
#include "object/ClassBuilder.h"
#include "object/Package.h"
#include "object/PropertyChange.h"
#include "object/PropertyEdit.h"
#include "object/WeakObjectPtr.h"
#include "world/ActorIterator.h"
#include "world/Level.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshActor.h"
#include "world/StaticMeshComponent.h"

#include <algorithm>

// Test-only classes: a component that records the names its edit events carry, and an actor that refers to
// another actor through a reflected pointer.
class UEditProbeComponent : public USceneComponent
{
    GENERATED_BODY()

  public:
    void PostEditChangeProperty(FPropertyChangedEvent& Event) override
    {
        USceneComponent::PostEditChangeProperty(Event);
        PropertyName = Event.GetPropertyName();
        MemberPropertyName = Event.GetMemberPropertyName();
    }
    std::string PropertyName;
    std::string MemberPropertyName;
};
TARVIX_IMPLEMENT_CLASS(UEditProbeComponent, "/Script/WorldTests")
{
    Builder.Super<USceneComponent>();
}

class ATargetHolder : public AActor
{
    GENERATED_BODY()

  public:
    AActor* Target = nullptr;
};
TARVIX_IMPLEMENT_CLASS(ATargetHolder, "/Script/WorldTests")
{
    Builder.Super<AActor>().Property("Target", &ATargetHolder::Target);
}

namespace
{
bool InLevel(const UWorld* World, const AActor* Actor)
{
    const std::vector<AActor*> Actors = World->GetActors();
    return std::find(Actors.begin(), Actors.end(), Actor) != Actors.end();
}
} // namespace

TEST_F(WorldTest, PathsReadPackageWorldLevelActorComponent)
{
    std::string Error;
    UWorld* Example = UWorld::CreateWorld(EWorldType::Editor, "Example", &Error);
    ASSERT_NE(Example, nullptr) << Error;
    AStaticMeshActor* Actor = Example->SpawnActor<AStaticMeshActor>();
    ASSERT_NE(Actor, nullptr);

    EXPECT_EQ(Example->GetPathName(), "/Game/Maps/Example.Example");
    EXPECT_EQ(Example->GetPersistentLevel()->GetPathName(), "/Game/Maps/Example.Example:PersistentLevel");
    EXPECT_EQ(Actor->GetStaticMeshComponent()->GetPathName(),
              "/Game/Maps/Example.Example:PersistentLevel.StaticMeshActor_0.StaticMeshComponent0");
    EXPECT_EQ(
        FindObjectByPath("/Game/Maps/Example.Example:PersistentLevel.StaticMeshActor_0.StaticMeshComponent0"),
        Actor->GetStaticMeshComponent());
    EXPECT_TRUE(Example->GetPackage()->HasAnyPackageFlags(PKG_ContainsMap));
    EXPECT_EQ(Actor->GetStaticMeshComponent()->GetWorld(), Example);
    EXPECT_EQ(Actor->GetLevel(), Example->GetPersistentLevel());
    EXPECT_EQ(Actor->GetRootComponent(), Actor->GetStaticMeshComponent());
    EXPECT_EQ(Actor->GetActorLabel(), "StaticMeshActor_0"); // the name until a label is set

    EXPECT_EQ(UWorld::CreateWorld(EWorldType::Editor, "Example", &Error), nullptr);
    EXPECT_NE(Error.find("already holds"), std::string::npos) << Error;
    EXPECT_EQ(UWorld::CreateWorld(EWorldType::Editor, "Bad.Name", &Error), nullptr);
    Example->DestroyWorld();
}

TEST_F(WorldTest, SpawnNamesPlacesAndIteratesActors)
{
    FActorSpawnParameters Named;
    Named.Name = "Rock";
    const FTransform Place(FRotator(0, 45, 0), FVector(1, 2, 3), FVector(2, 2, 2));
    AStaticMeshActor* Rock =
        dynamic_cast<AStaticMeshActor*>(World->SpawnActor(AStaticMeshActor::StaticClass(), &Place, Named));
    ASSERT_NE(Rock, nullptr);
    EXPECT_EQ(Rock->GetName(), "Rock");
    EXPECT_TRUE(Rock->GetActorTransform().Equals(Place, 1e-6));
    EXPECT_TRUE(Rock->GetStaticMeshComponent()->IsRegistered());

    EXPECT_EQ(World->SpawnActor(AStaticMeshActor::StaticClass(), nullptr, Named), nullptr); // name taken
    Named.bNoFail = true;
    AActor* Second = World->SpawnActor(AStaticMeshActor::StaticClass(), nullptr, Named);
    ASSERT_NE(Second, nullptr);
    EXPECT_NE(Second->GetName(), "Rock");
    EXPECT_EQ(World->SpawnActor(USceneComponent::StaticClass()), nullptr); // not an actor class
    World->SpawnActor<AActor>();

    int Count = 0;
    for (TActorIterator<AStaticMeshActor> It(World); It; ++It)
    {
        ++Count;
        EXPECT_NE(It->GetStaticMeshComponent(), nullptr);
    }
    EXPECT_EQ(Count, 2);
    EXPECT_EQ(World->GetActors().size(), 3u);

    // The class default object carries its default component too, outside any world.
    const AStaticMeshActor* Default = AStaticMeshActor::StaticClass()->GetDefaultObject<AStaticMeshActor>();
    ASSERT_NE(Default, nullptr);
    EXPECT_NE(Default->GetStaticMeshComponent(), nullptr);
    EXPECT_EQ(Default->GetWorld(), nullptr);
}

TEST_F(WorldTest, SpawnAndDestroyAreUndoneAndRedone)
{
    FTransactionBuffer& Buffer = FTransactionBuffer::Get();
    AStaticMeshActor* Actor = nullptr;
    {
        FScopedTransaction Transaction("Spawn");
        Actor = World->SpawnActor<AStaticMeshActor>(FVector(1, 2, 3));
    }
    ASSERT_NE(Actor, nullptr);
    UStaticMeshComponent* Component = Actor->GetStaticMeshComponent();
    ASSERT_TRUE(Buffer.Undo());
    EXPECT_FALSE(InLevel(World, Actor));
    EXPECT_FALSE(IsValid(Actor));
    EXPECT_FALSE(IsValid(Component));
    ASSERT_TRUE(Buffer.Redo());
    EXPECT_TRUE(InLevel(World, Actor));
    EXPECT_TRUE(IsValid(Actor) && IsValid(Component));
    EXPECT_TRUE(Actor->GetActorLocation().Equals(FVector(1, 2, 3)));

    {
        FScopedTransaction Transaction("Destroy");
        ASSERT_TRUE(World->DestroyActor(Actor));
    }
    EXPECT_FALSE(InLevel(World, Actor));
    EXPECT_FALSE(IsValid(Component));
    EXPECT_FALSE(Component->IsRegistered());

    ASSERT_TRUE(Buffer.Undo());
    EXPECT_TRUE(InLevel(World, Actor));
    ASSERT_TRUE(IsValid(Actor));
    EXPECT_EQ(Actor->GetComponents(), std::vector<UActorComponent*>{Component});
    EXPECT_TRUE(IsValid(Component));
    EXPECT_TRUE(Component->IsRegistered());
    EXPECT_EQ(Actor->GetRootComponent(), Component);
    EXPECT_TRUE(Actor->GetActorLocation().Equals(FVector(1, 2, 3)));

    ASSERT_TRUE(Buffer.Redo());
    EXPECT_FALSE(InLevel(World, Actor));
    EXPECT_FALSE(IsValid(Actor));
    EXPECT_FALSE(World->DestroyActor(Actor)); // already gone
}

TEST_F(WorldTest, DestroyingAParentActorDetachesItsChildrenAndUndoReattaches)
{
    AStaticMeshActor* Parent = World->SpawnActor<AStaticMeshActor>(FVector(0, 0, 100));
    AStaticMeshActor* Child = World->SpawnActor<AStaticMeshActor>(FVector(10, 0, 0));
    ASSERT_TRUE(Child->AttachToActor(Parent, FAttachmentTransformRules::KeepWorldTransform));
    {
        FScopedTransaction Transaction("Destroy parent");
        ASSERT_TRUE(Parent->Destroy());
    }
    EXPECT_EQ(Child->GetAttachParentActor(), nullptr);
    EXPECT_TRUE(Child->GetActorLocation().Equals(FVector(10, 0, 0), 1e-6));

    ASSERT_TRUE(FTransactionBuffer::Get().Undo());
    EXPECT_EQ(Child->GetAttachParentActor(), Parent);
    EXPECT_EQ(Parent->GetRootComponent()->GetAttachChildren(),
              std::vector<USceneComponent*>{Child->GetRootComponent()});
}

TEST_F(WorldTest, InstanceComponentsJoinTheActorAndLeaveWithUndo)
{
    AActor* Actor = World->SpawnActor<AActor>();
    UStaticMeshComponent* Added = nullptr;
    {
        FScopedTransaction Transaction("Add component");
        Added = NewObject<UStaticMeshComponent>(Actor, "Added", RF_Transactional);
        ASSERT_TRUE(Actor->AddInstanceComponent(Added));
        Added->RegisterComponent();
    }
    EXPECT_EQ(Actor->GetComponents(), std::vector<UActorComponent*>{Added});
    EXPECT_EQ(Actor->GetInstanceComponents(), std::vector<UActorComponent*>{Added});
    EXPECT_FALSE(Actor->AddInstanceComponent(NewObject<UStaticMeshComponent>())); // not this actor's

    ASSERT_TRUE(FTransactionBuffer::Get().Undo());
    EXPECT_TRUE(Actor->GetComponents().empty());
    EXPECT_TRUE(Actor->OwnedComponents.empty());
    EXPECT_FALSE(IsValid(Added));
}

TEST_F(WorldTest, StructMemberEditNamesTheMemberAndItsProperty)
{
    AActor* Actor = World->SpawnActor<AActor>();
    UEditProbeComponent* Probe = NewObject<UEditProbeComponent>(Actor, "Probe", RF_Transactional);
    Actor->SetRootComponent(Probe);
    {
        FScopedTransaction Transaction("Edit X");
        const FPropertyEditResult Result =
            FPropertyEdit::SetValue(Probe, "RelativeLocation.X", 50.0, EPropertyEditSource::DetailsPanel);
        ASSERT_TRUE(Result) << Result.Error;
    }
    EXPECT_EQ(Probe->PropertyName, "X");
    EXPECT_EQ(Probe->MemberPropertyName, "RelativeLocation");
    EXPECT_TRUE(Actor->GetActorLocation().Equals(FVector(50, 0, 0)));
    EXPECT_TRUE(World->GetPackage()->IsDirty());

    ASSERT_TRUE(FTransactionBuffer::Get().Undo());
    EXPECT_EQ(Probe->RelativeLocation.X, 0.0);

    nlohmann::json Mobility;
    ASSERT_TRUE(FPropertyEdit::SetValue(Probe, "Mobility", "Static"));
    ASSERT_TRUE(FPropertyEdit::GetValue(Probe, "Mobility", Mobility));
    EXPECT_EQ(Mobility, "Static");
    EXPECT_EQ(Probe->GetMobility(), EComponentMobility::Static);
}

TEST_F(WorldTest, CollectorKeepsMeshesOfComponentsAndClearsReferencesToDestroyedActors)
{
    UPackage* Package = CreatePackage("/Game/Meshes/CollectorRock");
    UStaticMesh* Kept = NewObject<UStaticMesh>(Package, "CollectorRock");
    UStaticMesh* Loose = NewObject<UStaticMesh>(Package, "Loose");
    const TWeakObjectPtr<UStaticMesh> WeakKept(Kept);
    const TWeakObjectPtr<UStaticMesh> WeakLoose(Loose);
    AStaticMeshActor* Actor = World->SpawnActor<AStaticMeshActor>();
    ATargetHolder* Holder = World->SpawnActor<ATargetHolder>();
    Actor->GetStaticMeshComponent()->SetStaticMesh(Kept);
    Holder->Target = Actor;

    CollectGarbage();
    EXPECT_TRUE(WeakKept.IsValid());
    EXPECT_FALSE(WeakLoose.IsValid());
    EXPECT_EQ(Holder->Target, Actor);

    const TWeakObjectPtr<UStaticMeshComponent> WeakComponent(Actor->GetStaticMeshComponent());
    ASSERT_TRUE(World->DestroyActor(Actor)); // outside a transaction: nothing keeps it for undo
    CollectGarbage();
    EXPECT_EQ(Holder->Target, nullptr);
    EXPECT_EQ(WeakComponent.Get(true), nullptr);
    EXPECT_FALSE(WeakKept.IsValid()); // its only user went with the actor
    EXPECT_TRUE(IsValid(Holder));
}

TEST(MeshDescriptionTest, BuildsValidatesAndBoundsWithBuildScale)
{
    UStaticMesh* Mesh = NewObject<UStaticMesh>();
    FStaticMeshSourceModel& Model = Mesh->AddSourceModel();
    Model.BuildSettings.BuildScale3D = FVector(2, 1, 1);
    FMeshDescription& Description = *Model.GetMeshDescription();
    Description.SetNumUVChannels(2);
    const int32_t A = Description.AddVertex(FVector3f(0, 0, 0));
    const int32_t B = Description.AddVertex(FVector3f(1, 0, 0));
    const int32_t C = Description.AddVertex(FVector3f(0, 1, 5));
    Description.AddTriangle(Description.AddVertexInstance(A), Description.AddVertexInstance(B),
                            Description.AddVertexInstance(C), 1);
    std::string Error;
    EXPECT_TRUE(Description.Validate(Error)) << Error;
    EXPECT_EQ(Description.VertexInstanceUVs[1].size(), 3u);
    EXPECT_EQ(Description.NumPolygonGroups(), 2);
    EXPECT_EQ(Description.GetTriangleVertices(0), (std::array<int32_t, 3>{A, B, C}));
    const FBox Bounds = Mesh->GetBoundingBox();
    EXPECT_TRUE(Bounds.Max.Equals(FVector(2, 1, 5)));

    // A copy of the source model shares the bulk data (undo records settings, not geometry).
    const std::vector<FStaticMeshSourceModel> Copy = Mesh->SourceModels;
    EXPECT_EQ(Copy[0].GetMeshDescription(), Mesh->GetMeshDescription(0));

    Description.AddTriangle(0, 1, 7);
    EXPECT_FALSE(Description.Validate(Error));
    EXPECT_NE(Error.find("vertex instance 7"), std::string::npos) << Error;
    EXPECT_EQ(Mesh->GetMeshDescription(1), nullptr);
}

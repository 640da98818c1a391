// The editor's world: the open level, selection, moves as the gizmo makes them, undo commands, start-up
// settings.

#include "editor/ConsoleManager.h"
#include "editor/Editor.h"
#include "editor/EditorSubsystems.h"
#include "editor/ProjectSettings.h"
#include "object/ClassBuilder.h"
#include "object/ObjectMacros.h"
#include "object/Package.h"
#include "object/PropertyEdit.h"
#include "object/Transaction.h"
#include "world/Actor.h"
#include "world/SceneComponent.h"
#include "world/SphereComponent.h"
#include "world/World.h"

#include <gtest/gtest.h>

namespace
{
// Records the moves the editor reports.
class AMoveProbe : public AActor
{
    GENERATED_BODY()
  public:
    AMoveProbe()
    {
        USceneComponent* Root = CreateDefaultSubobject<USceneComponent>("Root");
        SetRootComponent(Root);
    }
    void PostEditMove(bool bFinished) override { Moves.push_back(bFinished ? "done" : "moving"); }
    std::vector<std::string> Moves;
};

// Made of default subobjects; counts its construction steps and shows its property in its marker.
class AConstructionProbe : public AActor
{
    GENERATED_BODY()
  public:
    AConstructionProbe()
    {
        Frame = CreateDefaultSubobject<USceneComponent>("Frame");
        SetRootComponent(Frame);
        Marker = CreateDefaultSubobject<USphereComponent>("Marker");
        Marker->SetupAttachment(Frame);
    }
    void OnConstruction(const FTransform& Transform) override
    {
        ++Constructions;
        LastTransform = Transform;
        Marker->SetSphereRadius(static_cast<float>(RadiusCm), false);
    }
    double RadiusCm = 10.0;
    USceneComponent* Frame = nullptr;
    USphereComponent* Marker = nullptr;
    int Constructions = 0;
    FTransform LastTransform;
};
} // namespace

TARVIX_IMPLEMENT_CLASS(AMoveProbe, "/Script/HostTests")
{
    Builder.Super<AActor>();
}

TARVIX_IMPLEMENT_CLASS(AConstructionProbe, "/Script/HostTests")
{
    Builder.Super<AActor>().Property("RadiusCm", &AConstructionProbe::RadiusCm, CPF_DefaultEdit);
}

TEST(EditorWorld, TheConstructionStepRunsWhereTheEditorRunsIt)
{
    CreateEditorEngine();
    UWorld* World = GEditor->NewMap("ConstructionTest");
    ASSERT_NE(World, nullptr);
    AConstructionProbe* Probe = World->SpawnActor<AConstructionProbe>(FVector(5, 0, 0));
    ASSERT_NE(Probe, nullptr);
    EXPECT_EQ(Probe->GetRootComponent(), Probe->Frame);
    EXPECT_EQ(Probe->Marker->GetAttachParent(), Probe->Frame);
    EXPECT_TRUE(Probe->Marker->HasAnyFlags(RF_DefaultSubObject));
    EXPECT_EQ(Probe->Constructions, 1); // spawned
    EXPECT_EQ(Probe->LastTransform.GetLocation(), FVector(5, 0, 0));
    EXPECT_EQ(Probe->Marker->GetUnscaledSphereRadius(), 10.0f);

    {
        FScopedTransaction Transaction("Edit the radius");
        ASSERT_TRUE(FPropertyEdit::SetValue(Probe, "radius_cm", 25.0)); // a script edit
    }
    EXPECT_EQ(Probe->Constructions, 2);
    EXPECT_EQ(Probe->Marker->GetUnscaledSphereRadius(), 25.0f);

    GEditor->SelectNone();
    GEditor->SelectActor(Probe, true);
    IConsoleManager::Get().ExecuteCommandLine("Editor.MoveSelected 0 10 0 2");
    EXPECT_EQ(Probe->Constructions, 4); // each drag step
    EXPECT_EQ(Probe->LastTransform.GetLocation(), FVector(5, 10, 0));

    ASSERT_TRUE(GEditor->UndoTransaction()); // the move
    ASSERT_TRUE(GEditor->UndoTransaction()); // the edit
    EXPECT_EQ(Probe->RadiusCm, 10.0);
    EXPECT_EQ(Probe->Marker->GetUnscaledSphereRadius(), 10.0f);
    EXPECT_EQ(Probe->LastTransform.GetLocation(), FVector(5, 0, 0));
}

TEST(EditorWorld, AGizmoDragMovesInStepsTellsTheActorAndUndoesInOne)
{
    CreateEditorEngine();
    UWorld* World = GEditor->NewMap("MoveTest");
    ASSERT_NE(World, nullptr);
    AMoveProbe* Probe = World->SpawnActor<AMoveProbe>(FVector(10, 0, 0));
    GEditor->SelectActor(Probe, true);
    EXPECT_EQ(GEditor->GetSelectedActors(), std::vector<AActor*>{Probe});

    IConsoleManager::Get().ExecuteCommandLine("Editor.MoveSelected 0 0 90 3");
    EXPECT_EQ(Probe->Moves, (std::vector<std::string>{"moving", "moving", "done"}));
    EXPECT_EQ(Probe->GetActorLocation(), FVector(10, 0, 90));
    IConsoleManager::Get().ExecuteCommandLine("TRANSACTION UNDO");
    EXPECT_EQ(Probe->GetActorLocation(), FVector(10, 0, 0));
    IConsoleManager::Get().ExecuteCommandLine("TRANSACTION REDO");
    EXPECT_EQ(Probe->GetActorLocation(), FVector(10, 0, 90));

    // Subsystems come from their class; other classes give none.
    UEditorActorSubsystem* Actors = GetEditorSubsystem<UEditorActorSubsystem>();
    ASSERT_NE(Actors, nullptr);
    EXPECT_EQ(Actors, GetEditorSubsystemByClass(UEditorActorSubsystem::StaticClass()));
    EXPECT_EQ(GetEditorSubsystemByClass(UWorld::StaticClass()), nullptr);
    EXPECT_EQ(Actors->GetAllLevelActors(), std::vector<AActor*>{Probe});
    DestroyEditorEngine();
}

TEST(EditorWorld, APlayInEditorWorldLivesBesideTheLevelInAFlaggedPackage)
{
    CreateEditorEngine();
    std::string Error;
    EXPECT_EQ(GEditor->CreatePlayInEditorWorld(&Error), nullptr);
    EXPECT_EQ(Error, "no level is open");
    UWorld* Edited = GEditor->NewMap("Playground");
    ASSERT_NE(Edited, nullptr);
    UWorld* Play = GEditor->CreatePlayInEditorWorld(&Error);
    ASSERT_NE(Play, nullptr) << Error;
    EXPECT_EQ(Play->GetPathName(), "/Temp/UEDPIE_0_Playground.UEDPIE_0_Playground");
    EXPECT_TRUE(Play->IsPlayInEditor());
    EXPECT_TRUE(Play->GetPackage()->HasAnyPackageFlags(PKG_PlayInEditor));
    EXPECT_FALSE(Edited->GetPackage()->HasAnyPackageFlags(PKG_PlayInEditor));
    EXPECT_EQ(GEditor->CreatePlayInEditorWorld(&Error), nullptr); // one at a time
    Play->DestroyWorld();
    DestroyEditorEngine();
}

TEST(EditorWorld, TheStartUpLevelIsReadFromIniText)
{
    const char* Text =
        "; comment\n[/Script/Other]\nEditorStartupMap=/Game/Wrong.Wrong\n"
        "[/Script/EngineSettings.GameMapsSettings]\r\n  editorstartupmap = \"/Game/Maps/A.A\"  \r\n"
        "EditorStartupMap=/Game/Maps/B.B\n";
    EXPECT_EQ(
        FProjectSettings::FindIniValue(Text, "/Script/EngineSettings.GameMapsSettings", "EditorStartupMap"),
        "/Game/Maps/B.B");
    EXPECT_EQ(FProjectSettings::FindIniValue(
                  "[/Script/EngineSettings.GameMapsSettings]\nEditorStartupMap=\"/Game/A.A\"",
                  "/Script/EngineSettings.GameMapsSettings", "EditorStartupMap"),
              "/Game/A.A");
    EXPECT_EQ(FProjectSettings::FindIniValue(Text, "/Script/Missing", "EditorStartupMap"), std::nullopt);
}

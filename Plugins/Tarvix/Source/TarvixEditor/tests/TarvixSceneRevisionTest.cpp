// The scene revision tracker: which property-change notifications move the revision. Every test runs in its
// own process (CTest runs each test alone), so the first query of each test is the process's first.

#include "TarvixBridge.h"
#include "TarvixInspectorCrop.h"

#include "core/GameThread.h"
#include "core/Log.h"
#include "object/Class.h"
#include "object/CoreUObjectDelegates.h"
#include "object/GarbageCollection.h"
#include "object/Package.h"
#include "object/PropertyChange.h"
#include "object/PropertyEdit.h"
#include "world/Actor.h"
#include "world/BoxComponent.h"
#include "world/CameraActor.h"
#include "world/CameraComponent.h"
#include "world/Material.h"
#include "world/SceneCapture.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshActor.h"
#include "world/StaticMeshComponent.h"
#include "world/Texture.h"
#include "world/World.h"

#include <gtest/gtest.h>

namespace
{
// Sends the notification the engine sends after an edit of Property (none for an empty name).
void Notify(UObject* Object, const std::string& Property)
{
    const FProperty* Changed = Property.empty() ? nullptr : Object->GetClass()->FindProperty(Property);
    ASSERT_TRUE(Property.empty() || Changed) << Property;
    FPropertyChangedEvent Event(Changed);
    FCoreUObjectDelegates::OnObjectPropertyChanged.Broadcast(Object, Event);
}

struct FRevisionTest : testing::Test
{
    UWorld* Editor = nullptr;
    void SetUp() override
    {
        FGameThread::BindCurrentThread();
        Editor = UWorld::CreateWorld(EWorldType::Editor, "RevisionMap");
    }
    void TearDown() override
    {
        Editor->DestroyWorld();
        CollectGarbage();
    }

    AStaticMeshActor* Spawn(UWorld* World, const std::string& Label)
    {
        AStaticMeshActor* Actor = World->SpawnActor<AStaticMeshActor>();
        Actor->SetActorLabel(Label, false);
        return Actor;
    }

    template <class T> T* Asset(const std::string& Package, const std::string& Name)
    {
        return NewObject<T>(CreatePackage(Package), FName(Name), RF_Public | RF_Standalone);
    }
};
} // namespace

TEST_F(FRevisionTest, StartsAtOneAndCountsNothingBeforeTheFirstQuery)
{
    AStaticMeshActor* Actor = Spawn(Editor, "Crate");
    Notify(Actor->GetStaticMeshComponent(), "RelativeLocation");
    EXPECT_EQ(UTarvixBridge::GetInspectorSceneRevision(), 1);
    EXPECT_EQ(UTarvixBridge::GetInspectorSceneRevision(), 1);
    Notify(Actor->GetStaticMeshComponent(), "RelativeLocation");
    EXPECT_EQ(UTarvixBridge::GetInspectorSceneRevision(), 2);
}

TEST_F(FRevisionTest, CountsSceneAndAssetEditsAndIgnoresBookkeeping)
{
    UWorld* Play = UWorld::CreateWorld(EWorldType::PIE, "UEDPIE_0_RevisionMap");
    Play->GetPackage()->SetPackageFlags(PKG_PlayInEditor);
    UWorld* Game = UWorld::CreateWorld(EWorldType::Game, "GameMap", nullptr, "/Temp/GameMap");
    UWorld* Session =
        UWorld::CreateWorld(EWorldType::Editor, "Session", nullptr, "/Game/__tarvix_rendersession_7");

    AStaticMeshActor* Ordinary = Spawn(Editor, "Crate");
    UStaticMeshComponent* Component = Ordinary->GetStaticMeshComponent();
    UStaticMesh* Mesh = Asset<UStaticMesh>("/Game/Meshes/SM_Rev", "SM_Rev");
    UMaterial* Material = Asset<UMaterial>("/Game/Materials/M_Rev", "M_Rev");
    UTexture2D* Texture = Asset<UTexture2D>("/Game/Textures/T_Rev", "T_Rev");
    UObject* InsideMesh = NewObject<UTexture2D>(Mesh, FName("Thumbnail"));
    ACameraActor* Camera = Editor->SpawnActor<ACameraActor>();
    ASceneCapture2D* Capture = Editor->SpawnActor<ASceneCapture2D>();
    Capture->SetActorLabel("__Tarvix_PanoramaCapture", false);
    ATarvixInspectorCrop* Crop = Editor->SpawnActor<ATarvixInspectorCrop>();
    UObject* Loose = NewObject<UTexture2D>(CreatePackage("/Game/Loose"), FName("Transient"), RF_Transient);

    struct FCase
    {
        const char* Name;
        UObject* Object;
        std::string Property;
        int64_t Delta;
    };
    const std::vector<FCase> Cases = {
        {"null object", nullptr, "", 0},
        {"ordinary actor", Ordinary, "Tags", 1},
        {"ordinary component", Component, "RelativeLocation", 1},
        {"component without a property", Component, "", 1},
        {"capture setting ForcedLodModel", Component, "ForcedLodModel", 0},
        {"capture setting bDisallowNanite", Component, "bDisallowNanite", 0},
        {"capture setting MinLOD", Component, "MinLOD", 0},
        {"generated label, lower case", Spawn(Editor, "tarvix_inspector_Marker"), "Tags", 0},
        {"generated volume label", Spawn(Editor, "Tarvix_Vol_3"), "Tags", 0},
        {"generated helper label", Spawn(Editor, "__TARVIX_Helper"), "Tags", 0},
        {"label that only contains a prefix", Spawn(Editor, "My__Tarvix_Crate"), "Tags", 1},
        {"camera actor", Camera, "Tags", 0},
        {"camera component", Camera->GetCameraComponent(), "RelativeLocation", 0},
        {"panorama capture actor", Capture, "Tags", 0},
        {"inspector crop", Crop, "Tags", 0},
        {"inspector crop category", Crop, "CameraCategory", 0},
        {"inspector crop outline", Crop->Box, "BoxExtent", 0},
        {"play-in-editor world", Spawn(Play, "Crate"), "Tags", 0},
        {"game world", Spawn(Game, "Crate"), "Tags", 0},
        {"render-session package", Spawn(Session, "Crate"), "Tags", 0},
        {"static mesh asset", Mesh, "StaticMaterials", 1},
        {"static mesh asset, capture-setting name", Mesh, "", 1},
        {"sub-object of a mesh", InsideMesh, "LODBias", 1},
        {"material asset", Material, "BlendMode", 1},
        {"texture without a property", Texture, "", 0},
        {"texture property", Texture, "LODBias", 1},
        {"transient loose object", Loose, "LODBias", 0},
    };
    for (const FCase& Case : Cases)
    {
        const int64_t Before = UTarvixBridge::GetInspectorSceneRevision();
        if (Case.Object)
        {
            Notify(Case.Object, Case.Property);
        }
        else
        {
            FPropertyChangedEvent Event(nullptr);
            FCoreUObjectDelegates::OnObjectPropertyChanged.Broadcast(nullptr, Event);
        }
        EXPECT_EQ(UTarvixBridge::GetInspectorSceneRevision() - Before, Case.Delta) << Case.Name;
    }
    Play->DestroyWorld();
    Game->DestroyWorld();
    Session->DestroyWorld();
}

TEST_F(FRevisionTest, EditsThroughThePipelineCountAndLogWhenVerbose)
{
    AStaticMeshActor* Actor = Spawn(Editor, "Crate");
    const int64_t Start = UTarvixBridge::GetInspectorSceneRevision();
    std::vector<std::string> Lines;
    const int Sink = FLog::AddSink(
        [&](const FLogCategory& Category, ELogVerbosity, const std::string& Message)
        {
            if (Category.GetName() == "LogTemp")
            {
                Lines.push_back(Message);
            }
        });
    const FPropertyEditResult First =
        FPropertyEdit::SetValue(Actor->GetStaticMeshComponent(), "bCastShadow", false);
    ASSERT_TRUE(First) << First.Error;
    EXPECT_EQ(UTarvixBridge::GetInspectorSceneRevision(), Start + 1);
    EXPECT_TRUE(Lines.empty()); // LogTemp is at Log by default

    LogTemp.SetVerbosity(ELogVerbosity::Verbose);
    ASSERT_TRUE(FPropertyEdit::SetValue(Actor->GetStaticMeshComponent(), "bCastShadow", true));
    LogTemp.SetVerbosity(ELogVerbosity::Log);
    FLog::RemoveSink(Sink);
    ASSERT_EQ(Lines.size(), 1u);
    EXPECT_EQ(Lines[0], "Tarvix Inspector source revision " + std::to_string(Start + 2) + ": " +
                            Actor->GetStaticMeshComponent()->GetPathName() + " property bCastShadow");
}

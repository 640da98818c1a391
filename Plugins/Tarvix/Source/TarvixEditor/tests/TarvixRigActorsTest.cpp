// The rig helper actors in an editor world: the crop's components, outlines per category and lens linking
// through the edit pipeline, the volume camera handles' commits with their lock and undo, and both actors
// through a level file.

#include "TarvixInspectorCrop.h"
#include "TarvixVolumeCameraHandle.h"

#include "assets/AssetFiles.h"
#include "assets/LevelFiles.h"
#include "core/Paths.h"
#include "editor/ConsoleManager.h"
#include "editor/Editor.h"
#include "object/Class.h"
#include "object/CoreUObjectDelegates.h"
#include "object/GarbageCollection.h"
#include "object/Package.h"
#include "object/PropertyEdit.h"
#include "object/Transaction.h"
#include "world/BoxComponent.h"
#include "world/SphereComponent.h"
#include "world/SplineComponent.h"
#include "world/World.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{
class RigActorsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        CreateEditorEngine();
        World = GEditor->NewMap("RigTest");
        ASSERT_NE(World, nullptr);
    }
    void TearDown() override
    {
        FTransactionBuffer::Get().Reset("test finished");
        CollectGarbage();
    }

    ATarvixInspectorCrop* SpawnCrop(const FVector& Location = FVector::ZeroVector)
    {
        return World->SpawnActor<ATarvixInspectorCrop>(Location);
    }
    static void Set(UObject* Object, const char* Property, const nlohmann::json& Value)
    {
        const FPropertyEditResult Result = FPropertyEdit::SetValue(Object, Property, Value);
        ASSERT_TRUE(Result) << Property << ": " << Result.Error;
    }
    static std::vector<FVector> PathPoints(const ATarvixInspectorCrop* Crop)
    {
        std::vector<FVector> Points;
        for (int32_t Index = 0; Index < Crop->GuidePath->GetNumberOfSplinePoints(); ++Index)
        {
            Points.push_back(Crop->GuidePath->GetLocationAtSplinePoint(Index, ESplineCoordinateSpace::Local));
        }
        return Points;
    }
    // An unlocked category-11 carrier with a 2 m cube at the origin and one handle for camera 7.
    ATarvixVolumeCameraHandle* SpawnHandle(ATarvixInspectorCrop* Carrier)
    {
        ATarvixVolumeCameraHandle* Handle = World->SpawnActor<ATarvixVolumeCameraHandle>();
        Handle->Carrier = Carrier;
        Handle->CameraIndex = 7;
        return Handle;
    }
    ATarvixInspectorCrop* SpawnVolumeCarrier()
    {
        ATarvixInspectorCrop* Carrier = SpawnCrop();
        Carrier->CameraCategory = 11;
        Carrier->EditIndividualCameraPositions = true;
        Carrier->SetActorLabel("Carrier");
        World->GetPackage()->SetDirtyFlag(false);
        return Carrier;
    }
    void MoveHandle(ATarvixVolumeCameraHandle* Handle, const FVector& Location)
    {
        Handle->SetActorLocation(Location);
        Handle->PostEditMove(true);
    }
    // How often Object was modified (recorded for undo, its package dirtied) while Run ran.
    static int CountModifies(const UObject* Object, const std::function<void()>& Run)
    {
        int Count = 0;
        const FDelegateHandle Watch = FCoreUObjectDelegates::OnObjectModified.AddLambda(
            [&](UObject* Modified) { Count += Modified == Object ? 1 : 0; });
        Run();
        FCoreUObjectDelegates::OnObjectModified.Remove(Watch);
        return Count;
    }

    UWorld* World = nullptr;
};
} // namespace

TEST_F(RigActorsTest, ANewCropIsATwoMetreCubeOutlineWithTheHelperTag)
{
    ATarvixInspectorCrop* Crop = SpawnCrop();
    ASSERT_NE(Crop, nullptr);
    EXPECT_EQ(Crop->GetRootComponent()->GetName(), "CropFrame");
    EXPECT_EQ(Crop->Box->GetName(), "BoxOutline");
    EXPECT_EQ(Crop->Ball->GetName(), "SphereOutline");
    EXPECT_EQ(Crop->GuidePath->GetName(), "ManualPath");
    for (USceneComponent* Component : std::vector<USceneComponent*>{Crop->Box, Crop->Ball, Crop->GuidePath})
    {
        EXPECT_EQ(Component->GetAttachParent(), Crop->GetRootComponent()) << Component->GetName();
        EXPECT_TRUE(Component->bHiddenInGame) << Component->GetName();
    }
    EXPECT_EQ(Crop->Box->GetUnscaledBoxExtent(), FVector(100, 100, 100));
    EXPECT_TRUE(Crop->Box->IsVisible());
    EXPECT_EQ(Crop->Ball->GetUnscaledSphereRadius(), 100.0f);
    EXPECT_FALSE(Crop->Ball->IsVisible());
    EXPECT_EQ(Crop->GuidePath->GetNumberOfSplinePoints(), 0);
    EXPECT_FALSE(Crop->GuidePath->IsVisible());
    EXPECT_TRUE(Crop->ActorHasTag("TarvixInspectorHelper"));
    for (UShapeComponent* Outline : std::vector<UShapeComponent*>{Crop->Box, Crop->Ball})
    {
        EXPECT_EQ(Outline->ShapeColor, FColor(64, 220, 180, 255));
        EXPECT_EQ(Outline->LineThickness, 2.0f);
        EXPECT_FALSE(Outline->GetGenerateOverlapEvents());
        EXPECT_FALSE(Outline->CanEverAffectNavigation());
        EXPECT_EQ(Outline->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
    }
    EXPECT_TRUE(Crop->GuidePath->bDrawDebug);
    EXPECT_EQ(Crop->GuidePath->EditorUnselectedSplineSegmentColor, FLinearColor(0.25f, 0.85f, 0.7f, 1.0f));
    EXPECT_EQ(Crop->LensFocalMm, 31.176914536);
    EXPECT_EQ(Crop->EnabledFaces, std::vector<bool>(6, true));
    EXPECT_EQ(Crop->FaceSamples, std::vector<int32_t>(6, -1));

    const UClass* Class = ATarvixInspectorCrop::StaticClass();
    EXPECT_EQ(Class->GetMetadata("ToolTip"),
              "Non-rendering placement-domain editor helper. Never part of inspected geometry.");
    EXPECT_EQ(Class->FindProperty("PanoramaWidth")->GetMetadata("ClampMax"), "16384");
    EXPECT_EQ(Class->FindProperty("CameraCategory")->GetMetadata("Category"), "Manual camera carrier");
    EXPECT_TRUE(Class->FindProperty("LensSensorWidthMm")->Flags & CPF_AdvancedDisplay);
    EXPECT_FALSE(Class->FindProperty("Box")->IsEditable());
}

TEST_F(RigActorsTest, CategoryEditsForceTheShapeAndTheLowCategoriesKeepIt)
{
    ATarvixInspectorCrop* Crop = SpawnCrop();
    Set(Crop, "camera_category", 5);
    EXPECT_TRUE(Crop->Sphere);
    EXPECT_FALSE(Crop->Box->IsVisible());
    EXPECT_TRUE(Crop->Ball->IsVisible());
    Set(Crop, "camera_category", 2);
    EXPECT_TRUE(Crop->Sphere); // categories 0 to 3 leave it as it is
    EXPECT_TRUE(Crop->Ball->IsVisible());

    Set(Crop, "box_size_meters", {{"X", 4}, {"Y", 2}, {"Z", 1}});
    Set(Crop, "camera_category", 8);
    EXPECT_FALSE(Crop->Sphere);
    const std::vector<FVector> Ring = PathPoints(Crop);
    ASSERT_EQ(Ring.size(), 64u);
    EXPECT_TRUE(Crop->GuidePath->IsClosedLoop());
    EXPECT_TRUE(Crop->GuidePath->IsVisible());
    EXPECT_FALSE(Crop->Box->IsVisible());
    EXPECT_EQ(Crop->Box->GetUnscaledBoxExtent(), FVector(200, 100, 0.5));
    EXPECT_NEAR(Ring[0].X, 200.0, 1e-9);
    EXPECT_NEAR(Ring[16].X, 0.0, 1e-9);
    EXPECT_NEAR(Ring[16].Y, -100.0, 1e-9);

    Set(Crop, "azimuth_span_deg", 90.0);
    EXPECT_FALSE(Crop->GuidePath->IsClosedLoop());
    EXPECT_EQ(Crop->GuidePath->GetNumberOfSplinePoints(), 64);

    Set(Crop, "camera_category", 9);
    EXPECT_EQ(PathPoints(Crop), (std::vector<FVector>{FVector(-200, 0, 0), FVector(200, 0, 0)}));
    EXPECT_FALSE(Crop->Box->IsVisible());
    EXPECT_FALSE(Crop->GuidePath->IsClosedLoop());

    Set(Crop, "camera_category", 11);
    EXPECT_TRUE(Crop->Box->IsVisible());
    EXPECT_EQ(Crop->GuidePath->GetNumberOfSplinePoints(), 0);
    EXPECT_FALSE(Crop->GuidePath->IsVisible());
}

TEST_F(RigActorsTest, TheLensLinksFieldOfViewAndFocalLengthButNotTheSensor)
{
    ATarvixInspectorCrop* Crop = SpawnCrop();
    Set(Crop, "lens_fov_deg", 90.0);
    EXPECT_NEAR(Crop->LensFocalMm, 18.0, 1e-9);
    EXPECT_TRUE(Crop->LensInitialized);
    Set(Crop, "lens_fov_deg", 60.0);
    Set(Crop, "lens_focal_mm", 18.0);
    EXPECT_NEAR(Crop->LensFovDeg, 90.0, 1e-9);
    Set(Crop, "lens_sensor_width_mm", 24.0);
    EXPECT_NEAR(Crop->LensFovDeg, 90.0, 1e-9);
    EXPECT_NEAR(Crop->LensFocalMm, 18.0, 1e-9);
}

TEST_F(RigActorsTest, ScriptsAndTheDetailsPanelAreClampedAndConditioned)
{
    ATarvixInspectorCrop* Crop = SpawnCrop();
    const struct
    {
        const char* Property;
        nlohmann::json Value;
        nlohmann::json Expected;
    } Clamps[] = {
        {"PanoramaWidth", 99999, 16384},
        {"PanoramaWidth", 2, 128},
        {"CameraCategory", 42, 11},
        {"CameraCategory", -1, 0},
        {"BevelSteps", 0, 1},
        {"LensFovDeg", 200.0, 178.99},
        {"RadiusMeters", -1.0, 0.000001},
        {"AzimuthSpanDeg", 720.0, 360.0},
        {"VolumeSamples", 300000, 200000},
    };
    for (const auto& Clamp : Clamps)
    {
        Set(Crop, Clamp.Property, Clamp.Value);
        nlohmann::json Value;
        ASSERT_TRUE(FPropertyEdit::GetValue(Crop, Clamp.Property, Value));
        EXPECT_EQ(Value, Clamp.Expected) << Clamp.Property;
    }
    Set(Crop, "BoxSizeMeters.X", -5.0);
    EXPECT_EQ(Crop->BoxSizeMeters.X, 0.000001);

    const auto Details = [&](const char* Property, const nlohmann::json& Value)
    { return FPropertyEdit::SetValue(Crop, Property, Value, EPropertyEditSource::DetailsPanel); };
    Set(Crop, "CameraCategory", 10);
    EXPECT_FALSE(Details("EditIndividualCameraPositions", true));
    EXPECT_FALSE(Details("FirstCameraToEdit", 3)); // locked
    Set(Crop, "CameraCategory", 11);
    EXPECT_TRUE(Details("EditIndividualCameraPositions", true));
    EXPECT_TRUE(Details("FirstCameraToEdit", 3));
    const FProperty* Overrides = ATarvixInspectorCrop::StaticClass()->FindProperty("CameraPositionOverrides");
    EXPECT_FALSE(FPropertyEdit::GetDetailsRowState(Crop, *Overrides).bVisible);
    EXPECT_FALSE(Details("CameraPositionOverrides", nlohmann::json::object()));
    for (UClass* Class : {ATarvixInspectorCrop::StaticClass(), ATarvixVolumeCameraHandle::StaticClass()})
    {
        UObject* Defaults = Class->GetDefaultObject();
        for (const FProperty* Property : Class->GetProperties())
        {
            const FDetailsRowState Row = FPropertyEdit::GetDetailsRowState(Defaults, *Property);
            EXPECT_EQ(Row.Error.find("cannot be evaluated"), std::string::npos) << Row.Error;
        }
    }
}

TEST_F(RigActorsTest, AHandleStoresItsNormalizedPositionOnAnUnlockedVolumeCarrier)
{
    ATarvixInspectorCrop* Carrier = SpawnVolumeCarrier();
    ATarvixVolumeCameraHandle* Handle = SpawnHandle(Carrier);
    EXPECT_TRUE(Handle->ActorHasTag("TarvixInspectorHelper"));
    EXPECT_TRUE(Handle->ActorHasTag("TarvixC8PositionHandle"));
    EXPECT_TRUE(Handle->IsHidden());
    EXPECT_EQ(Handle->GetRootComponent(), Handle->Marker);
    EXPECT_EQ(Handle->Marker->GetName(), "CameraPosition");
    EXPECT_EQ(Handle->Marker->GetUnscaledSphereRadius(), 4.0f);
    EXPECT_EQ(Handle->Marker->ShapeColor, FColor(80, 210, 255, 255));

    MoveHandle(Handle, FVector(50, -100, 0));
    EXPECT_EQ(Carrier->CameraPositionOverrides, (std::map<int32_t, FVector>{{7, FVector(0.25, -0.5, 0.0)}}));
    EXPECT_EQ(Handle->ReferencePosition, FVector(0.25, -0.5, 0.0));
    EXPECT_TRUE(World->GetPackage()->IsDirty());

    // Committing again for the same camera replaces its entry.
    MoveHandle(Handle, FVector(-100, 0, 50));
    EXPECT_EQ(Carrier->CameraPositionOverrides, (std::map<int32_t, FVector>{{7, FVector(-0.5, 0.0, 0.25)}}));

    // A move below 1e-8 of the normalized range is no move: the carrier is left alone.
    EXPECT_EQ(CountModifies(Carrier, [&] { MoveHandle(Handle, FVector(-100 + 1e-7, 0, 50)); }), 0);
    EXPECT_EQ(CountModifies(Carrier, [&] { MoveHandle(Handle, FVector(-100 + 1e-5, 0, 50)); }), 1);

    // Scaled by 2 on X: the local X halves before normalization.
    Carrier->GetRootComponent()->SetRelativeScale3D(FVector(2, 1, 1));
    MoveHandle(Handle, FVector(50, -100, 0));
    EXPECT_EQ(Carrier->CameraPositionOverrides.at(7), FVector(0.125, -0.5, 0.0));

    // Turned 90 degrees about Z and moved, unscaled.
    Carrier->GetRootComponent()->SetRelativeScale3D(FVector(1, 1, 1));
    Carrier->SetActorLocationAndRotation(FVector(1000, 0, 0), FRotator(0, 90, 0));
    MoveHandle(Handle, FVector(1000, 50, 100));
    const FVector Turned = Carrier->CameraPositionOverrides.at(7);
    EXPECT_NEAR(Turned.X, 0.25, 1e-12);
    EXPECT_NEAR(Turned.Y, 0.0, 1e-12);
    EXPECT_NEAR(Turned.Z, 0.5, 1e-12);
}

TEST_F(RigActorsTest, LockedWrongAndDegenerateCarriersReceiveNothing)
{
    const struct
    {
        const char* Name;
        bool bUnlocked;
        int32_t Category;
        FVector BoxSize;
        bool bCarrier;
    } Cases[] = {
        {"locked", false, 11, FVector(2, 2, 2), true},
        {"category 10", true, 10, FVector(2, 2, 2), true},
        {"zero box size", true, 11, FVector(2, 0, 2), true},
        {"no carrier", true, 11, FVector(2, 2, 2), false},
    };
    for (const auto& Case : Cases)
    {
        ATarvixInspectorCrop* Carrier = SpawnVolumeCarrier();
        Carrier->EditIndividualCameraPositions = Case.bUnlocked;
        Carrier->CameraCategory = Case.Category;
        Carrier->BoxSizeMeters = Case.BoxSize;
        ATarvixVolumeCameraHandle* Handle = SpawnHandle(Case.bCarrier ? Carrier : nullptr);
        const int Modifies = CountModifies(Carrier,
                                           [&]
                                           {
                                               MoveHandle(Handle, FVector(50, -100, 0));
                                               Handle->CommitPosition();
                                           });
        EXPECT_TRUE(Carrier->CameraPositionOverrides.empty()) << Case.Name;
        EXPECT_EQ(Modifies, 0) << Case.Name;
        EXPECT_EQ(Handle->ReferencePosition, FVector::ZeroVector) << Case.Name;
    }
    // A carrier being destroyed is no carrier.
    ATarvixInspectorCrop* Carrier = SpawnVolumeCarrier();
    ATarvixVolumeCameraHandle* Handle = SpawnHandle(Carrier);
    Carrier->Destroy();
    MoveHandle(Handle, FVector(50, -100, 0));
    EXPECT_TRUE(Carrier->CameraPositionOverrides.empty());
}

TEST_F(RigActorsTest, OneUndoRestoresADragOfAHandle)
{
    ATarvixInspectorCrop* Carrier = SpawnVolumeCarrier();
    ATarvixVolumeCameraHandle* Handle = SpawnHandle(Carrier);
    Handle->SetActorLabel("Tarvix_Vol_Handle 7");
    FTransactionBuffer::Get().Reset("spawned");

    IConsoleManager::Get().ExecuteCommandLine("Editor.DragActor \"Tarvix_Vol_Handle 7\" 50 -100 0 3");
    EXPECT_EQ(Handle->GetActorLocation(), FVector(50, -100, 0));
    EXPECT_EQ(Carrier->CameraPositionOverrides.at(7), FVector(0.25, -0.5, 0.0));

    ASSERT_TRUE(GEditor->UndoTransaction());
    EXPECT_EQ(Handle->GetActorLocation(), FVector::ZeroVector);
    EXPECT_TRUE(Carrier->CameraPositionOverrides.empty());
    EXPECT_EQ(Handle->ReferencePosition, FVector::ZeroVector);
    EXPECT_FALSE(GEditor->UndoTransaction()); // one transaction for the whole drag

    // Dragged to the same place again after the undo, the position is stored again.
    IConsoleManager::Get().ExecuteCommandLine("Editor.DragActor \"Tarvix_Vol_Handle 7\" 50 -100 0");
    EXPECT_EQ(Carrier->CameraPositionOverrides.at(7), FVector(0.25, -0.5, 0.0));
    EXPECT_FALSE(GEditor->RedoTransaction());

    // A label no actor has, or a line without a location, moves nothing and says so.
    EXPECT_FALSE(IConsoleManager::Get().ExecuteCommandLine("Editor.DragActor Nobody 1 2 3"));
    EXPECT_FALSE(IConsoleManager::Get().ExecuteCommandLine("Editor.DragActor \"Tarvix_Vol_Handle 7\" 1 2"));
    EXPECT_EQ(Handle->GetActorLocation(), FVector(50, -100, 0));
}

TEST_F(RigActorsTest, AnEditedCropAndHandleComeBackFromALevelFile)
{
    const fs::path Project = fs::temp_directory_path() / ("tarvix_rig_" + std::to_string(::getpid()));
    fs::remove_all(Project);
    fs::create_directories(Project / "Content");
    FPaths::SetProjectDir(Project.string());
    FAssetFiles::InstallLoader();
    std::string Error;
    UWorld* Level = UWorld::CreateWorld(EWorldType::Editor, "Rig", &Error);
    ASSERT_NE(Level, nullptr) << Error;
    auto* Carrier = Level->SpawnActor<ATarvixInspectorCrop>(FVector(10, 20, 30));
    Carrier->SetActorLabel("Carrier");
    Set(Carrier, "box_size_meters", {{"X", 4}, {"Y", 2}, {"Z", 1}});
    Set(Carrier, "camera_category", 8);
    Set(Carrier, "azimuth_span_deg", 90.0);
    Set(Carrier, "lens_fov_deg", 90.0);
    Set(Carrier, "carrier_id", "ring-a");
    Set(Carrier, "enabled_faces", {true, false, true, true, false, true});
    Carrier->CameraPositionOverrides = {{3, FVector(0.1, -0.2, 0.3)}};
    auto* Handle = Level->SpawnActor<ATarvixVolumeCameraHandle>(FVector(5, 6, 7));
    Handle->SetActorLabel("Handle");
    Handle->Carrier = Carrier;
    Handle->CameraIndex = 3;
    Handle->ReferencePosition = FVector(0.1, -0.2, 0.3);
    ASSERT_TRUE(FLevelFiles::SaveLevel(Level, Error)) << Error;

    UWorld* Loaded = FLevelFiles::LoadLevel("/Game/Maps/Rig", Error);
    fs::remove_all(Project);
    ASSERT_NE(Loaded, nullptr) << Error;
    ATarvixInspectorCrop* LoadedCarrier = nullptr;
    ATarvixVolumeCameraHandle* LoadedHandle = nullptr;
    for (AActor* Actor : Loaded->GetActors())
    {
        LoadedCarrier = LoadedCarrier ? LoadedCarrier : Cast<ATarvixInspectorCrop>(Actor);
        LoadedHandle = LoadedHandle ? LoadedHandle : Cast<ATarvixVolumeCameraHandle>(Actor);
    }
    ASSERT_TRUE(LoadedCarrier && LoadedHandle);
    EXPECT_EQ(LoadedCarrier->GetActorLocation(), FVector(10, 20, 30));
    EXPECT_EQ(LoadedCarrier->BoxSizeMeters, FVector(4, 2, 1));
    EXPECT_EQ(LoadedCarrier->CarrierId, "ring-a");
    EXPECT_NEAR(LoadedCarrier->LensFocalMm, 18.0, 1e-12);
    EXPECT_TRUE(LoadedCarrier->LensInitialized);
    EXPECT_EQ(LoadedCarrier->EnabledFaces, (std::vector<bool>{true, false, true, true, false, true}));
    EXPECT_EQ(LoadedCarrier->CameraPositionOverrides,
              (std::map<int32_t, FVector>{{3, FVector(0.1, -0.2, 0.3)}}));
    EXPECT_EQ(LoadedCarrier->GetComponents().size(), 4u); // the class's own, not doubled by the file
    // The outline is the construction step's, from the loaded settings.
    EXPECT_EQ(PathPoints(LoadedCarrier), PathPoints(Carrier));
    EXPECT_FALSE(LoadedCarrier->GuidePath->IsClosedLoop());
    EXPECT_FALSE(LoadedCarrier->Box->IsVisible());
    EXPECT_EQ(LoadedHandle->Carrier, LoadedCarrier);
    EXPECT_EQ(LoadedHandle->CameraIndex, 3);
    EXPECT_EQ(LoadedHandle->ReferencePosition, FVector(0.1, -0.2, 0.3));
    EXPECT_EQ(LoadedHandle->GetActorLocation(), FVector(5, 6, 7));
    EXPECT_FALSE(Loaded->GetPackage()->IsDirty());
    Loaded->DestroyWorld();
}

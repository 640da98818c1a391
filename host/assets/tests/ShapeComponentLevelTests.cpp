// Box, sphere and spline components in level files: what a script or the editor set on them comes back
// from disk unchanged, and a file can set them by their engine names.

#include "assets/AssetFiles.h"
#include "assets/LevelFiles.h"

#include "core/Paths.h"
#include "world/Actor.h"
#include "world/BoxComponent.h"
#include "world/SphereComponent.h"
#include "world/SplineComponent.h"
#include "world/World.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
class ShapeComponentLevelTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FAssetFiles::UnloadGamePackages();
        Project =
            fs::temp_directory_path() / ("tarvix_shapes_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Project);
        fs::create_directories(Project / "Content/Maps");
        FPaths::SetProjectDir(Project.string());
        FAssetFiles::InstallLoader();
    }
    void TearDown() override { fs::remove_all(Project); }

    template <class T> T* AddComponent(AActor* Actor, const char* Name, USceneComponent* Parent)
    {
        T* Component = NewObject<T>(Actor, Name, RF_Transactional);
        Actor->AddInstanceComponent(Component);
        if (Parent)
        {
            Component->AttachToComponent(Parent, FAttachmentTransformRules::KeepRelativeTransform);
        }
        else
        {
            Actor->SetRootComponent(Component);
        }
        return Component;
    }

    fs::path Project;
};
} // namespace

TEST_F(ShapeComponentLevelTest, ShapesAndPathsComeBackFromDisk)
{
    std::string Error;
    UWorld* World = UWorld::CreateWorld(EWorldType::Editor, "Shapes", &Error);
    ASSERT_NE(World, nullptr) << Error;
    AActor* Rig = World->SpawnActor(AActor::StaticClass());
    Rig->SetActorLabel("Rig");
    UBoxComponent* Box = AddComponent<UBoxComponent>(Rig, "Box", nullptr);
    USphereComponent* Ball = AddComponent<USphereComponent>(Rig, "Ball", Box);
    USplineComponent* Path = AddComponent<USplineComponent>(Rig, "Path", Box);
    Box->SetBoxExtent(FVector(200, 100, 0.5), false);
    Box->ShapeColor = FColor(64, 220, 180, 255);
    Box->SetLineThickness(2.0f);
    Box->SetGenerateOverlapEvents(false);
    Box->SetCanEverAffectNavigation(false);
    Box->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Ball->SetSphereRadius(12.5f, false);
    Ball->SetVisibility(false);
    Path->ClearSplinePoints(false);
    Path->AddSplinePoint(FVector(-50, 0, 0), ESplineCoordinateSpace::Local, false);
    Path->AddSplinePoint(FVector(50, 0, 0), ESplineCoordinateSpace::Local, false);
    Path->AddSplinePoint(FVector(0, -25, 0), ESplineCoordinateSpace::Local, false);
    Path->SetClosedLoop(true, false);
    Path->UpdateSpline();
    Path->SetDrawDebug(false);
    Path->SetUnselectedSplineSegmentColor(FLinearColor(0.25f, 0.85f, 0.7f, 1.0f));
    ASSERT_TRUE(FLevelFiles::SaveLevel(World, Error)) << Error;

    UWorld* Loaded = FLevelFiles::LoadLevel("/Game/Maps/Shapes", Error);
    ASSERT_NE(Loaded, nullptr) << Error;
    const std::string Prefix = "/Game/Maps/Shapes.Shapes:PersistentLevel." + Rig->GetName() + ".";
    auto* LoadedBox = Cast<UBoxComponent>(FindObjectByPath(Prefix + "Box"));
    auto* LoadedBall = Cast<USphereComponent>(FindObjectByPath(Prefix + "Ball"));
    auto* LoadedPath = Cast<USplineComponent>(FindObjectByPath(Prefix + "Path"));
    ASSERT_TRUE(LoadedBox && LoadedBall && LoadedPath);
    EXPECT_EQ(LoadedBox->GetUnscaledBoxExtent(), FVector(200, 100, 0.5));
    EXPECT_EQ(LoadedBox->ShapeColor, FColor(64, 220, 180, 255));
    EXPECT_EQ(LoadedBox->LineThickness, 2.0f);
    EXPECT_FALSE(LoadedBox->GetGenerateOverlapEvents());
    EXPECT_FALSE(LoadedBox->CanEverAffectNavigation());
    EXPECT_EQ(LoadedBox->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
    EXPECT_EQ(LoadedBall->GetUnscaledSphereRadius(), 12.5f);
    EXPECT_FALSE(LoadedBall->IsVisible());
    EXPECT_EQ(LoadedBall->GetAttachParent(), LoadedBox);
    ASSERT_EQ(LoadedPath->GetNumberOfSplinePoints(), 3);
    EXPECT_EQ(LoadedPath->GetLocationAtSplinePoint(2, ESplineCoordinateSpace::Local), FVector(0, -25, 0));
    EXPECT_TRUE(LoadedPath->IsClosedLoop());
    EXPECT_FALSE(LoadedPath->bDrawDebug);
    EXPECT_EQ(LoadedPath->EditorUnselectedSplineSegmentColor, FLinearColor(0.25f, 0.85f, 0.7f, 1.0f));
    // A loaded path is built from its points: 100 + 2 * sqrt(50² + 25²) with the closing segment.
    EXPECT_NEAR(LoadedPath->GetSplineLength(), 100.0 + 2.0 * std::sqrt(50.0 * 50.0 + 25.0 * 25.0), 1e-3);
}

TEST_F(ShapeComponentLevelTest, FilesSetShapesByTheirEngineNames)
{
    std::ofstream(Project / "Content/Maps/Written.level.json") << R"({
      "format": "tarvix.level", "version": 1,
      "actors": [{"name": "Marker", "class": "Actor", "root": "Ball", "components": [
        {"name": "Ball", "class": "SphereComponent",
         "properties": {"SphereRadius": 4, "ShapeColor": {"R": 80, "G": 210, "B": 255, "A": 255}}},
        {"name": "Box", "class": "BoxComponent", "parent": "Ball",
         "properties": {"BoxExtent": {"X": 1, "Y": 2, "Z": 3}, "LineThickness": 1.5,
                        "RelativeScale3D": {"X": 2, "Y": 2, "Z": 2}}},
        {"name": "Line", "class": "SplineComponent", "parent": "Ball",
         "properties": {"SplinePoints": [{"X": 0, "Y": 0, "Z": 0}, {"X": 0, "Y": 0, "Z": 30}]}}]}]
    })";
    std::string Error;
    UWorld* Loaded = FLevelFiles::LoadLevel("/Game/Maps/Written", Error);
    ASSERT_NE(Loaded, nullptr) << Error;
    const std::string Prefix = "/Game/Maps/Written.Written:PersistentLevel.Marker.";
    auto* Ball = Cast<USphereComponent>(FindObjectByPath(Prefix + "Ball"));
    auto* Box = Cast<UBoxComponent>(FindObjectByPath(Prefix + "Box"));
    auto* Line = Cast<USplineComponent>(FindObjectByPath(Prefix + "Line"));
    ASSERT_TRUE(Ball && Box && Line);
    EXPECT_EQ(Ball->GetUnscaledSphereRadius(), 4.0f);
    EXPECT_EQ(Ball->ShapeColor, FColor(80, 210, 255, 255));
    EXPECT_EQ(Box->GetScaledBoxExtent(), FVector(2, 4, 6));
    EXPECT_EQ(Box->LineThickness, 1.5f);
    EXPECT_EQ(Line->GetNumberOfSplinePoints(), 2);
    EXPECT_NEAR(Line->GetSplineLength(), 30.0f, 1e-4);
}

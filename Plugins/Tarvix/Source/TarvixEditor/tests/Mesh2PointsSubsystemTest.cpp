// UMesh2PointsSubsystem::BatchVerifyLineOfSight on small editor worlds of boxes: walls in front of and behind
// targets, agreement with an independent segment-box test over many random pairs, the pairing rules, no
// editor world, calls off the game thread; its reflection and its lifetime with the editor engine.

#include "Mesh2PointsSubsystem.h"

#include "RenderFixture.h"

#include "core/GameThread.h"
#include "core/ModuleManager.h"
#include "editor/Editor.h"
#include "object/Class.h"
#include "object/Function.h"
#include "object/Property.h"
#include "world/HitResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <thread>

namespace
{
// An axis-aligned box, as the cube of side 1 placed with a scale and no rotation makes it.
struct FBox3
{
    FVector Min, Max;
};

// The first crossing of a box surface along the segment (distance from its start), by the slab method in
// double precision; from inside a box that is where the segment leaves it.
std::optional<double> FirstSurface(const FVector& Start, const FVector& End, const std::vector<FBox3>& Boxes)
{
    const FVector Delta = End - Start;
    const double Length = Delta.Size();
    std::optional<double> Nearest;
    for (const FBox3& Box : Boxes)
    {
        double Enter = -INFINITY, Leave = INFINITY;
        bool bMissed = false;
        for (int Axis = 0; Axis < 3 && !bMissed; ++Axis)
        {
            const double S = Start[Axis], D = Delta[Axis], Lo = Box.Min[Axis], Hi = Box.Max[Axis];
            if (std::abs(D) < 1e-12)
            {
                bMissed = S < Lo || S > Hi;
                continue;
            }
            double T0 = (Lo - S) / D, T1 = (Hi - S) / D;
            if (T0 > T1)
            {
                std::swap(T0, T1);
            }
            Enter = std::max(Enter, T0);
            Leave = std::min(Leave, T1);
        }
        if (bMissed || Enter > Leave)
        {
            continue;
        }
        const double T = Enter >= 0.0 ? Enter : Leave;
        if (T >= 0.0 && T <= 1.0 && (!Nearest || T * Length < *Nearest))
        {
            Nearest = T * Length;
        }
    }
    return Nearest;
}

class Mesh2PointsTest : public RenderTest
{
  protected:
    void SetUp() override
    {
        FGameThread::BindCurrentThread();
        RenderTest::SetUp();
        CreateEditorEngine();
        GEditor->GetEditorWorldContext().ThisCurrentWorld = World;
        Subsystem = GEditor->GetEditorSubsystem<UMesh2PointsSubsystem>();
        ASSERT_NE(Subsystem, nullptr);
    }
    void TearDown() override
    {
        GEditor->GetEditorWorldContext().ThisCurrentWorld = nullptr; // the fixture destroys its world itself
        DestroyEditorEngine();
        RenderTest::TearDown();
    }

    FBox3 AddBox(const FVector& Center, const FVector& Size)
    {
        Place(Cube(), FTransform(FQuat::Identity, Center, Size));
        return {Center - Size * 0.5, Center + Size * 0.5};
    }
    // A wall across the X axis whose face towards the origin is at x = 295.
    void AddWall() { AddBox(FVector(300, 0, 0), FVector(10, 400, 400)); }

    UMesh2PointsSubsystem* Subsystem = nullptr;
};
} // namespace

TEST_F(Mesh2PointsTest, TargetsOnBehindAndBesideAWall)
{
    AddWall();
    const FVector Camera(0, 0, 0);
    const FVector OnWall(295, 0, 0), Behind(305, 0, 0), Open(0, 0, 300);
    EXPECT_EQ(Subsystem->BatchVerifyLineOfSight({Camera, Camera, Camera}, {OnWall, Behind, Open}),
              (std::vector<bool>{true, false, true}));
    EXPECT_EQ(Subsystem->BatchVerifyLineOfSight({Camera, Camera, Camera}, {OnWall, Behind, Open}, 10.0f),
              (std::vector<bool>{true, true, true}));

    // Zero tolerance: visible exactly when the trace's hit distance equals the length in single precision.
    const FVector OnWallOffAxis(295, 37.3, -11.9);
    FHitResult Hit;
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, Camera, OnWallOffAxis, ECC_Visibility));
    const bool bExact = Hit.Distance == static_cast<float>(FVector::Dist(Camera, OnWallOffAxis));
    EXPECT_EQ(Subsystem->BatchVerifyLineOfSight({Camera, Camera}, {OnWall, OnWallOffAxis}, 0.0f),
              (std::vector<bool>{true, bExact}));
    // A target 1 cm in front of the wall is visible with any tolerance: nothing blocks it.
    EXPECT_EQ(Subsystem->BatchVerifyLineOfSight({Camera}, {FVector(294, 0, 0)}, 0.0f),
              std::vector<bool>{true});

    // A negative tolerance turns every blocked pair false and leaves the open one true.
    EXPECT_EQ(Subsystem->BatchVerifyLineOfSight({Camera, Camera, Camera}, {OnWall, Behind, Open}, -1.0f),
              (std::vector<bool>{false, false, true}));
}

TEST_F(Mesh2PointsTest, ResultsFollowTheShorterInputPairByPair)
{
    AddWall();
    const FVector Camera(0, 0, 0), Elsewhere(0, 0, -50);
    EXPECT_EQ(Subsystem->BatchVerifyLineOfSight(
                  {Camera, Elsewhere}, {FVector(305, 0, 0), FVector(0, 0, -350), FVector(305, 0, 0)}),
              (std::vector<bool>{false, true}));
    EXPECT_EQ(Subsystem->BatchVerifyLineOfSight({Camera, Camera, Camera}, {FVector(0, 0, 300)}),
              std::vector<bool>{true});
    EXPECT_TRUE(Subsystem->BatchVerifyLineOfSight({}, {FVector(0, 0, 300)}).empty());
    EXPECT_TRUE(Subsystem->BatchVerifyLineOfSight({}, {}).empty());
}

TEST_F(Mesh2PointsTest, AgreesWithAnIndependentSegmentTestOverRandomPairs)
{
    std::mt19937 Random(6);
    std::uniform_real_distribution<double> Place(-400.0, 400.0), Size(5.0, 120.0);
    std::vector<FBox3> Boxes;
    for (int Index = 0; Index < 40; ++Index)
    {
        Boxes.push_back(AddBox(FVector(Place(Random), Place(Random), Place(Random)),
                               FVector(Size(Random), Size(Random), Size(Random))));
    }
    constexpr size_t Count = 20000;
    const float Tolerance = 1.5f;
    std::vector<FVector> Origins, Targets;
    for (size_t Index = 0; Index < Count; ++Index)
    {
        Origins.push_back(FVector(Place(Random), Place(Random), Place(Random)) * 1.2);
        if (Index % 2 == 0)
        {
            Targets.push_back(FVector(Place(Random), Place(Random), Place(Random)) * 1.2);
            continue;
        }
        // Every other target on a box's surface, where the tolerance decides.
        const FBox3& Box = Boxes[Index % Boxes.size()];
        FVector Target((Box.Min.X + Box.Max.X) / 2, (Box.Min.Y + Box.Max.Y) / 2, Box.Min.Z);
        Targets.push_back(Target);
    }
    const std::vector<bool> Visible = Subsystem->BatchVerifyLineOfSight(Origins, Targets, Tolerance);
    ASSERT_EQ(Visible.size(), Count);
    size_t Compared = 0, Blocked = 0, Hidden = 0;
    for (size_t Index = 0; Index < Count; ++Index)
    {
        const double Length = FVector::Dist(Origins[Index], Targets[Index]);
        const std::optional<double> Surface = FirstSurface(Origins[Index], Targets[Index], Boxes);
        // Pairs within a hair of the tolerance's edge are left out: single and double precision may differ.
        if (Surface && std::abs(std::abs(*Surface - Length) - Tolerance) < 1e-2)
        {
            continue;
        }
        const bool bExpected = !Surface || std::abs(*Surface - Length) <= Tolerance;
        ++Compared;
        Blocked += Surface.has_value();
        Hidden += !bExpected;
        EXPECT_EQ(Visible[Index], bExpected) << "pair " << Index;
    }
    EXPECT_GT(Compared, Count * 9 / 10);
    EXPECT_GT(Hidden, Count / 10);
    EXPECT_GT(Blocked - Hidden, Count / 20) << "targets on surfaces, seen within the tolerance";
}

TEST_F(Mesh2PointsTest, CallsOffTheGameThreadAndFromManyThreadsAgree)
{
    AddWall();
    std::vector<FVector> Origins, Targets;
    for (int Index = 0; Index < 2000; ++Index)
    {
        Origins.push_back(FVector(0, Index % 100, 0));
        Targets.push_back(FVector(290 + Index % 20, Index % 100, 10));
    }
    const std::vector<bool> OnGameThread = Subsystem->BatchVerifyLineOfSight(Origins, Targets);
    EXPECT_EQ(std::count(OnGameThread.begin(), OnGameThread.end(), true), 700) << "x <= 296 of 290..309";
    std::vector<std::vector<bool>> Answers(3);
    std::vector<std::thread> Callers;
    for (std::vector<bool>& Answer : Answers)
    {
        Callers.emplace_back([&] { Answer = Subsystem->BatchVerifyLineOfSight(Origins, Targets); });
    }
    for (std::thread& Caller : Callers)
    {
        Caller.join();
    }
    for (const std::vector<bool>& Answer : Answers)
    {
        EXPECT_EQ(Answer, OnGameThread);
    }
}

TEST_F(Mesh2PointsTest, WithoutAnEditorWorldEveryEntryIsFalse)
{
    AddWall();
    const std::vector<FVector> Origins(3, FVector(0, 0, 0));
    const std::vector<FVector> Targets(3, FVector(0, 0, 300));
    GEditor->GetEditorWorldContext().ThisCurrentWorld = nullptr;
    EXPECT_EQ(Subsystem->BatchVerifyLineOfSight(Origins, Targets), std::vector<bool>(3, false));
    GEditor->GetEditorWorldContext().ThisCurrentWorld = World;
    EXPECT_EQ(Subsystem->BatchVerifyLineOfSight(Origins, Targets), std::vector<bool>(3, true));

    // Without an editor engine at all.
    const UMesh2PointsSubsystem* Detached = NewObject<UMesh2PointsSubsystem>();
    GEditor->GetEditorWorldContext().ThisCurrentWorld = nullptr;
    DestroyEditorEngine();
    EXPECT_EQ(Detached->BatchVerifyLineOfSight(Origins, Targets), std::vector<bool>(3, false));
    CreateEditorEngine();
}

TEST_F(Mesh2PointsTest, ReflectedAsAConstScriptFunctionWithItsTextsAndDefault)
{
    const UFunction* Function = UMesh2PointsSubsystem::StaticClass()->FindFunction("BatchVerifyLineOfSight");
    ASSERT_NE(Function, nullptr);
    for (const uint32_t Flag : {FUNC_Native, FUNC_Final, FUNC_Public, FUNC_Const, FUNC_BlueprintCallable})
    {
        EXPECT_TRUE(Function->Flags & Flag) << Flag;
    }
    EXPECT_FALSE(Function->IsStatic());
    EXPECT_EQ(Function->GetMetadata("Category"), "Tarvix|Mesh2Points");
    EXPECT_EQ(Function->GetMetadata("ToolTip"),
              "Multi-threaded batch occlusion raycast across N (CameraOriginCm -> TargetPointCm) pairs.\n"
              "Returns a boolean array where true = unoccluded line of sight within ToleranceCm.");
    const FProperty* Tolerance = Function->FindParameter("ToleranceCm");
    ASSERT_NE(Tolerance, nullptr);
    ASSERT_TRUE(Tolerance->Default.has_value());
    EXPECT_DOUBLE_EQ(Tolerance->Default->get<double>(), 1.5);

    // A script call without the tolerance takes 1.5: a target 1.4 cm behind the wall's face is visible.
    AddWall();
    const FInvokeResult Result = Function->Call(
        Subsystem,
        {{"CameraOriginsCm", {{{"X", 0}, {"Y", 0}, {"Z", 0}}, {{"X", 0}, {"Y", 0}, {"Z", 0}}}},
         {"TargetPointsCm", {{{"X", 296.4}, {"Y", 0}, {"Z", 0}}, {{"X", 296.6}, {"Y", 0}, {"Z", 0}}}}});
    ASSERT_TRUE(Result.bOk) << Result.Error;
    EXPECT_EQ(Result.Value, nlohmann::json::array({true, false}));
}

TEST_F(Mesh2PointsTest, MadeWithTheEngineAndDeinitializedBeforeItsModuleShutsDown)
{
    // The subsystem's class lives in /Script/TarvixEditor: the module of that name loses it before its
    // ShutdownModule runs. A stand-in module of that name tells what it found when it shut down.
    static const UObject* Watched = nullptr;
    static std::optional<bool> bAliveAtShutdown;
    struct FProbeModule : IModuleInterface
    {
        void ShutdownModule() override { bAliveAtShutdown = IsValid(Watched); }
    };
    FireOnPostEngineInit();
    EXPECT_EQ(GEditor->GetEditorSubsystem<UMesh2PointsSubsystem>(), Subsystem) << "one per engine";
    FModuleManager::Get().RegisterModule("TarvixEditor", [] { return std::make_unique<FProbeModule>(); });
    ASSERT_NE(FModuleManager::Get().LoadModule("TarvixEditor"), nullptr);
    Watched = Subsystem;
    ASSERT_TRUE(FModuleManager::Get().UnloadModule("TarvixEditor"));
    ASSERT_TRUE(bAliveAtShutdown.has_value());
    EXPECT_FALSE(*bAliveAtShutdown);
    EXPECT_FALSE(IsValid(Subsystem));
    Subsystem = GEditor->GetEditorSubsystem<UMesh2PointsSubsystem>();
    EXPECT_TRUE(IsValid(Subsystem)) << "asked again, it comes anew";
}

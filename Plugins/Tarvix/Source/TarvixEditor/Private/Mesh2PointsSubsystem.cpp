#include "Mesh2PointsSubsystem.h"

#include "Mesh2PointsLineOfSight.h"
#include "Mesh2PointsTexts.h"
#include "core/ParallelFor.h"
#include "core/Stats.h"
#include "editor/Editor.h"
#include "object/ClassBuilder.h"
#include "world/HitResult.h"
#include "world/World.h"

#include <algorithm>
#include <string>

namespace Texts = Mesh2PointsTexts;

TARVIX_IMPLEMENT_CLASS(UMesh2PointsSubsystem, "/Script/TarvixEditor")
{
    Builder.Super<UEditorSubsystem>().Function(
        "BatchVerifyLineOfSight", &UMesh2PointsSubsystem::BatchVerifyLineOfSight,
        {Param("CameraOriginsCm"), Param("TargetPointsCm"), Param("ToleranceCm", 1.5f)},
        FUNC_Final | FUNC_BlueprintCallable,
        {{"Category", std::string(Texts::Category)},
         {"ToolTip", std::string(Texts::BatchVerifyLineOfSightTooltip)}});
}

namespace
{
// The scene-query statistic the line-of-sight traces are counted in: made once per process, on first use,
// whichever thread comes first.
TStatId LineOfSightStat()
{
    static const TStatId Stat = FStats::CreateCycleStat(std::string(Texts::LineOfSightTraceTag),
                                                        {std::string(Texts::CollisionTagsGroup),
                                                         std::string(Texts::CollisionTagsDescription),
                                                         std::string(Texts::CollisionTagsCategory)});
    return Stat;
}

// The class leaves the registry before the module's code unloads.
struct FUnregisterMesh2PointsSubsystem
{
    ~FUnregisterMesh2PointsSubsystem() { UClass::Unregister("Mesh2PointsSubsystem"); }
};
const FUnregisterMesh2PointsSubsystem UnregisterMesh2PointsSubsystem;
} // namespace

std::vector<bool> UMesh2PointsSubsystem::BatchVerifyLineOfSight(const std::vector<FVector>& CameraOriginsCm,
                                                                const std::vector<FVector>& TargetPointsCm,
                                                                float ToleranceCm) const
{
    const size_t Count = std::min(CameraOriginsCm.size(), TargetPointsCm.size());
    std::vector<bool> Result(Count, false);
    UWorld* World = GEditor ? GEditor->GetEditorWorldContext(false).World() : nullptr;
    if (!World || Count == 0)
    {
        return Result;
    }
    // One byte per pair while the bodies write, so that neighbouring pairs never share a bit.
    std::vector<uint8_t> Visible(Count, 0);
    const FCollisionQueryParams Params(FName(std::string(Texts::LineOfSightTraceTag)), LineOfSightStat(),
                                       true);
    const UWorld& Traced = *World;
    ParallelFor(Texts::ParallelForName.data(), static_cast<int32_t>(Count), 1,
                [&](int32_t Index)
                {
                    const FVector& Start = CameraOriginsCm[static_cast<size_t>(Index)];
                    const FVector& End = TargetPointsCm[static_cast<size_t>(Index)];
                    const float Length = static_cast<float>(FVector::Dist(Start, End));
                    FHitResult Hit;
                    const bool bBlocked =
                        Traced.LineTraceSingleByChannel(Hit, Start, End, ECC_Visibility, Params,
                                                        FCollisionResponseParams::DefaultResponseParam);
                    Visible[static_cast<size_t>(Index)] =
                        Mesh2PointsLineOfSight::IsVisible(Length, ToleranceCm, bBlocked, Hit.Distance);
                });
    for (size_t Index = 0; Index < Count; ++Index)
    {
        Result[Index] = Visible[Index] != 0;
    }
    return Result;
}

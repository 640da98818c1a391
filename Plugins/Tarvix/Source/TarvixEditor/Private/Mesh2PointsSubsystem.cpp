#include "Mesh2PointsSubsystem.h"

#include "Mesh2PointsDataTexts.h"
#include "Mesh2PointsGeometry.h"
#include "Mesh2PointsLineOfSight.h"
#include "Mesh2PointsTexts.h"
#include "Mesh2PointsTextures.h"
#include "TarvixScriptPackage.h"
#include "core/ParallelFor.h"
#include "core/Stats.h"
#include "editor/Editor.h"
#include "object/ClassBuilder.h"
#include "world/HitResult.h"
#include "world/SkeletalMeshComponent.h"
#include "world/StaticMeshComponent.h"
#include "world/Texture.h"
#include "world/World.h"

#include <algorithm>
#include <string>

namespace Texts = Mesh2PointsTexts;
namespace DataTexts = Mesh2PointsDataTexts;

TARVIX_IMPLEMENT_CLASS(UMesh2PointsSubsystem, TarvixScriptPackage)
{
    auto Meta = [](std::string_view ToolTip) -> FMetadataMap {
        return {{"Category", std::string(Texts::Category)}, {"ToolTip", std::string(ToolTip)}};
    };
    constexpr uint32_t Flags = FUNC_Final | FUNC_BlueprintCallable;
    Builder.Super<UEditorSubsystem>()
        .Function("BatchVerifyLineOfSight", &UMesh2PointsSubsystem::BatchVerifyLineOfSight,
                  {Param("CameraOriginsCm"), Param("TargetPointsCm"), Param("ToleranceCm", 1.5f)}, Flags,
                  Meta(Texts::BatchVerifyLineOfSightTooltip))
        .Function("ExtractSkeletalMeshWorldGeometry",
                  &UMesh2PointsSubsystem::ExtractSkeletalMeshWorldGeometry,
                  {Param("SkeletalMeshComp"), Param("LODIndex"), Param("OutWorldVerticesCm"),
                   Param("OutTriangleIndices"), Param("OutWorldNormals"), Param("OutUVs")},
                  Flags, Meta(DataTexts::ExtractSkeletalMeshWorldGeometryTooltip))
        .Function("ExtractStaticMeshWorldGeometry", &UMesh2PointsSubsystem::ExtractStaticMeshWorldGeometry,
                  {Param("StaticMeshComp"), Param("LODIndex"), Param("OutWorldVerticesCm"),
                   Param("OutTriangleIndices"), Param("OutWorldNormals"), Param("OutUVs")},
                  Flags, Meta(DataTexts::ExtractStaticMeshWorldGeometryTooltip))
        .Function(
            "CreateNiagaraPositionColorTextures", &UMesh2PointsSubsystem::CreateNiagaraPositionColorTextures,
            {Param("WorldPointsCm"), Param("Colors"), Param("OutPositionTexture"), Param("OutColorTexture")},
            Flags, Meta(DataTexts::CreateNiagaraPositionColorTexturesTooltip))
        .Function("LockLidarPointCloudZeroOffset", &UMesh2PointsSubsystem::LockLidarPointCloudZeroOffset,
                  {Param("LidarPointCloudAssetOrActor")}, Flags,
                  Meta(DataTexts::LockLidarPointCloudZeroOffsetTooltip));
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

bool UMesh2PointsSubsystem::ExtractSkeletalMeshWorldGeometry(USkeletalMeshComponent* SkeletalMeshComp,
                                                             int32_t LODIndex,
                                                             std::vector<FVector>& OutWorldVerticesCm,
                                                             std::vector<int32_t>& OutTriangleIndices,
                                                             std::vector<FVector>& OutWorldNormals,
                                                             std::vector<FVector2D>& OutUVs) const
{
    return Mesh2PointsGeometry::ExtractSkeletalMeshWorldGeometry(
        SkeletalMeshComp, LODIndex, OutWorldVerticesCm, OutTriangleIndices, OutWorldNormals, OutUVs);
}

bool UMesh2PointsSubsystem::ExtractStaticMeshWorldGeometry(UStaticMeshComponent* StaticMeshComp,
                                                           int32_t LODIndex,
                                                           std::vector<FVector>& OutWorldVerticesCm,
                                                           std::vector<int32_t>& OutTriangleIndices,
                                                           std::vector<FVector>& OutWorldNormals,
                                                           std::vector<FVector2D>& OutUVs) const
{
    return Mesh2PointsGeometry::ExtractStaticMeshWorldGeometry(StaticMeshComp, LODIndex, OutWorldVerticesCm,
                                                               OutTriangleIndices, OutWorldNormals, OutUVs);
}

bool UMesh2PointsSubsystem::CreateNiagaraPositionColorTextures(const std::vector<FVector>& WorldPointsCm,
                                                               const std::vector<FColor>& Colors,
                                                               UTexture2D*& OutPositionTexture,
                                                               UTexture2D*& OutColorTexture) const
{
    return Mesh2PointsTextures::CreateNiagaraPositionColorTextures(WorldPointsCm, Colors, OutPositionTexture,
                                                                   OutColorTexture);
}

bool UMesh2PointsSubsystem::LockLidarPointCloudZeroOffset(UObject* LidarPointCloudAssetOrActor) const
{
    return Mesh2PointsTextures::LockLidarPointCloudZeroOffset(LidarPointCloudAssetOrActor);
}

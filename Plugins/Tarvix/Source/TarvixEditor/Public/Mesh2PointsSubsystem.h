#pragma once
// UMesh2PointsSubsystem: the editor module's native point-cloud services, one editor subsystem created and
// destroyed with the editor engine and reached from scripts with
// unreal.get_editor_subsystem(unreal.Mesh2PointsSubsystem). It holds no state; every service is a const,
// reflected function.

#include "core/Math/Color.h"
#include "core/Math/Vector.h"
#include "core/Math/Vector2D.h"
#include "editor/EditorSubsystems.h"

#include <cstdint>
#include <vector>

class USkeletalMeshComponent;
class UStaticMeshComponent;
class UTexture2D;

class UMesh2PointsSubsystem : public UEditorSubsystem
{
    GENERATED_BODY()
  public:
    // For each pair i (the shorter input's length), whether TargetPointsCm[i] is visible from
    // CameraOriginsCm[i] in the editor world: nothing blocks the sight line before it comes within
    // ToleranceCm of the target. All false when there is no editor world. Traces every pair in parallel and
    // returns when all are done.
    std::vector<bool> BatchVerifyLineOfSight(const std::vector<FVector>& CameraOriginsCm,
                                             const std::vector<FVector>& TargetPointsCm,
                                             float ToleranceCm = 1.5f) const;

    // The world-space vertices (cm), triangle indices, normals and first UVs of one LOD (clamped) of the
    // component's current pose (CPU skinning) or of its static mesh's render data. True when the index list
    // holds at least one triangle; a LOD without CPU data is refused.
    bool ExtractSkeletalMeshWorldGeometry(USkeletalMeshComponent* SkeletalMeshComp, int32_t LODIndex,
                                          std::vector<FVector>& OutWorldVerticesCm,
                                          std::vector<int32_t>& OutTriangleIndices,
                                          std::vector<FVector>& OutWorldNormals,
                                          std::vector<FVector2D>& OutUVs) const;
    bool ExtractStaticMeshWorldGeometry(UStaticMeshComponent* StaticMeshComp, int32_t LODIndex,
                                        std::vector<FVector>& OutWorldVerticesCm,
                                        std::vector<int32_t>& OutTriangleIndices,
                                        std::vector<FVector>& OutWorldNormals,
                                        std::vector<FVector2D>& OutUVs) const;

    // Two transient square textures, one texel per point: positions (cm) as four floats and colours as sRGB
    // bytes (white past Colors). False for no points or more than the largest side holds.
    bool CreateNiagaraPositionColorTextures(const std::vector<FVector>& WorldPointsCm,
                                            const std::vector<FColor>& Colors,
                                            UTexture2D*& OutPositionTexture,
                                            UTexture2D*& OutColorTexture) const;
    // Calls the object's own "SetLocationOffset" with the zero vector; false for null, no such function, or
    // one that takes anything but a single vector.
    bool LockLidarPointCloudZeroOffset(UObject* LidarPointCloudAssetOrActor) const;
};

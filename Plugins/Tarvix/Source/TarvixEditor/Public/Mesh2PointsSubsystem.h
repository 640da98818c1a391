#pragma once
// UMesh2PointsSubsystem: the editor module's native point-cloud services, one editor subsystem created and
// destroyed with the editor engine and reached from scripts with
// unreal.get_editor_subsystem(unreal.Mesh2PointsSubsystem). It holds no state; every service is a const,
// reflected function.

#include "core/Math/Vector.h"
#include "editor/EditorSubsystems.h"

#include <vector>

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
};

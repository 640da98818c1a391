#pragma once
// ATarvixInspectorCrop: the editor-only helper that bounds the Mesh Inspector's region (a box or a sphere)
// and carries a manual camera rig (category, samples, faces, angular limits, lens). It shows outlines that
// follow its settings and renders nothing in game. The Python layer reads the carrier properties; the
// module gives meaning only to the outline settings and the lens linking. Its edits are the rig's own
// bookkeeping, so the scene revision tracker never counts them.

#include "core/Math/Vector.h"
#include "object/ObjectMacros.h"
#include "world/Actor.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class UBoxComponent;
class USceneComponent;
class USphereComponent;
class USplineComponent;

class ATarvixInspectorCrop : public AActor
{
    GENERATED_BODY()

  public:
    ATarvixInspectorCrop();

    void OnConstruction(const FTransform& Transform) override;
    void PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent) override;

    // Brings the sphere flag, the box and sphere outlines, their visibility and the guide path in line
    // with the settings.
    void UpdateOutline();

    FVector BoxSizeMeters = FVector(2.0, 2.0, 2.0);
    double RadiusMeters = 1.0;
    bool Sphere = false;
    bool ContainEnvelope = false;
    double InsetMeters = 0.0;
    bool InvertCrop = false;
    int32_t CropBehavior = 0;
    int32_t CameraCategory = 0;
    int32_t PanoramaWidth = 2048;
    std::string CarrierId;
    bool CarrierEnabled = true;
    int32_t SurfaceSamples = 9;
    int32_t VolumeSamples = 27;
    bool EditIndividualCameraPositions = false;
    int32_t FirstCameraToEdit = 1;
    std::map<int32_t, FVector> CameraPositionOverrides;
    bool CameraOutward = true;
    bool CameraInward = false;
    double OffsetMeters = 0.02;
    std::vector<bool> EnabledFaces = std::vector<bool>(6, true);
    std::vector<int32_t> FaceSamples = std::vector<int32_t>(6, -1);
    bool UseGlobalFaces = true;
    double BevelMeters = 0.0;
    int32_t BevelSteps = 3;
    double AzimuthCenterDeg = 0.0;
    double AzimuthSpanDeg = 360.0;
    double ElevationMinDeg = -90.0;
    double ElevationMaxDeg = 90.0;
    bool LensInitialized = false;
    double LensFovDeg = 60.0;
    double LensFocalMm = 31.176914536;
    double LensSensorWidthMm = 36.0;
    double LensSensorHeightMm = 24.0;
    double LensFyRatio = 1.0;
    UBoxComponent* Box = nullptr;
    USphereComponent* Ball = nullptr;
    USplineComponent* GuidePath = nullptr;

  private:
    // Links the lens's field of view and focal length after one of them was edited.
    void LinkLens(const std::string& ChangedProperty);
};

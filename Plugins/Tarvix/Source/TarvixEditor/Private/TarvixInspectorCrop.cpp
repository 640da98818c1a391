#include "TarvixInspectorCrop.h"

#include "TarvixCropOutline.h"
#include "TarvixLensMath.h"
#include "TarvixRigMetadata.h"
#include "TarvixRigTexts.h"
#include "TarvixScriptPackage.h"

#include "object/ClassBuilder.h"
#include "object/PropertyChange.h"
#include "world/BoxComponent.h"
#include "world/SceneComponent.h"
#include "world/SphereComponent.h"
#include "world/SplineComponent.h"

namespace Texts = TarvixRigTexts;

namespace
{
const FColor OutlineColor(64, 220, 180, 255);
const FLinearColor PathColor(0.25f, 0.85f, 0.7f, 1.0f);
constexpr float OutlineThickness = 2.0f;

// The settings every outline component shares: no collision, no overlaps, no navigation, hidden in game.
void MakeEditorOnlyOutline(UShapeComponent* Outline)
{
    Outline->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Outline->SetGenerateOverlapEvents(false);
    Outline->SetCanEverAffectNavigation(false);
    Outline->SetHiddenInGame(true, true);
    Outline->ShapeColor = OutlineColor;
    Outline->SetLineThickness(OutlineThickness);
}
} // namespace

TARVIX_IMPLEMENT_CLASS(ATarvixInspectorCrop, TarvixScriptPackage)
{
    using namespace TarvixRigMetadata;
    using Self = ATarvixInspectorCrop;
    const auto Inspector = Meta(Texts::CategoryMeshInspector);
    const auto Crop = Meta(Texts::CategoryCameraCrop);
    const auto Carrier = Meta(Texts::CategoryCarrier);
    const auto Limits = Meta(Texts::CategoryAngularLimits);
    const auto Lens = Meta(Texts::CategoryLens);
    constexpr EPropertyFlags Advanced = CPF_DefaultEdit | CPF_AdvancedDisplay;
    Builder.Super<AActor>()
        .Meta("ToolTip", std::string(Texts::CropClassTooltip))
        .Property("BoxSizeMeters", &Self::BoxSizeMeters, CPF_DefaultEdit, Clamped(Inspector, "0.000001"))
        .Property("RadiusMeters", &Self::RadiusMeters, CPF_DefaultEdit, Clamped(Inspector, "0.000001"))
        .Property("Sphere", &Self::Sphere, CPF_DefaultEdit, Inspector)
        .Property("ContainEnvelope", &Self::ContainEnvelope, CPF_DefaultEdit, Inspector)
        .Property("InsetMeters", &Self::InsetMeters, CPF_DefaultEdit, Clamped(Inspector, "0.0"))
        .Property("InvertCrop", &Self::InvertCrop, CPF_DefaultEdit, Crop)
        .Property("CropBehavior", &Self::CropBehavior, CPF_DefaultEdit, Clamped(Crop, "0", "1"))
        .Property("CameraCategory", &Self::CameraCategory, CPF_DefaultEdit, Clamped(Carrier, "0", "11"))
        .Property("PanoramaWidth", &Self::PanoramaWidth, CPF_DefaultEdit,
                  Clamped(Meta(Texts::CategoryPanorama, Texts::PanoramaWidthTooltip), "128", "16384"))
        .Property("CarrierId", &Self::CarrierId, CPF_DefaultEdit, Carrier)
        .Property("CarrierEnabled", &Self::CarrierEnabled, CPF_DefaultEdit, Carrier)
        .Property("SurfaceSamples", &Self::SurfaceSamples, CPF_DefaultEdit, Clamped(Carrier, "0", "16384"))
        .Property("VolumeSamples", &Self::VolumeSamples, CPF_DefaultEdit,
                  Clamped(Meta(Texts::CategoryPanoramaVolume, Texts::VolumeSamplesTooltip), "0", "200000"))
        .Property("EditIndividualCameraPositions", &Self::EditIndividualCameraPositions, CPF_DefaultEdit,
                  EditWhen(Meta(Texts::CategoryPanoramaVolume, Texts::EditIndividualCameraPositionsTooltip),
                           Texts::VolumeCameraCondition))
        .Property("FirstCameraToEdit", &Self::FirstCameraToEdit, CPF_DefaultEdit,
                  Clamped(EditWhen(Meta(Texts::CategoryPanoramaVolume, Texts::FirstCameraToEditTooltip),
                                   Texts::UnlockedCondition),
                          "1", "200000"))
        .Property("CameraPositionOverrides", &Self::CameraPositionOverrides, CPF_DefaultEdit,
                  NeverByHand(Meta(Texts::CategoryPanoramaVolume, Texts::CameraPositionOverridesTooltip),
                              Texts::NeverEditedCondition))
        .Property("CameraOutward", &Self::CameraOutward, CPF_DefaultEdit, Carrier)
        .Property("CameraInward", &Self::CameraInward, CPF_DefaultEdit, Carrier)
        .Property("OffsetMeters", &Self::OffsetMeters, CPF_DefaultEdit, Clamped(Carrier, "0.0"))
        .Property("EnabledFaces", &Self::EnabledFaces, CPF_DefaultEdit, Carrier)
        .Property("FaceSamples", &Self::FaceSamples, CPF_DefaultEdit, Carrier)
        .Property("UseGlobalFaces", &Self::UseGlobalFaces, CPF_DefaultEdit, Carrier)
        .Property("BevelMeters", &Self::BevelMeters, CPF_DefaultEdit, Clamped(Carrier, "0.0"))
        .Property("BevelSteps", &Self::BevelSteps, CPF_DefaultEdit, Clamped(Carrier, "1", "16"))
        .Property("AzimuthCenterDeg", &Self::AzimuthCenterDeg, CPF_DefaultEdit,
                  Clamped(Meta(Texts::CategoryAngularLimits, Texts::AzimuthCenterTooltip), "-360", "360"))
        .Property("AzimuthSpanDeg", &Self::AzimuthSpanDeg, CPF_DefaultEdit,
                  Clamped(Meta(Texts::CategoryAngularLimits, Texts::AzimuthSpanTooltip), "0", "360"))
        .Property("ElevationMinDeg", &Self::ElevationMinDeg, CPF_DefaultEdit, Clamped(Limits, "-90", "90"))
        .Property("ElevationMaxDeg", &Self::ElevationMaxDeg, CPF_DefaultEdit, Clamped(Limits, "-90", "90"))
        .Property("LensInitialized", &Self::LensInitialized, Advanced, Lens)
        .Property("LensFovDeg", &Self::LensFovDeg, CPF_DefaultEdit,
                  Clamped(Meta(Texts::CategoryLens, Texts::LensFovTooltip), "0.01", "178.99"))
        .Property("LensFocalMm", &Self::LensFocalMm, CPF_DefaultEdit,
                  Clamped(Meta(Texts::CategoryLens, Texts::LensFocalTooltip), "0.2", "100000"))
        .Property("LensSensorWidthMm", &Self::LensSensorWidthMm, Advanced, Lens)
        .Property("LensSensorHeightMm", &Self::LensSensorHeightMm, Advanced, Lens)
        .Property("LensFyRatio", &Self::LensFyRatio, Advanced, Lens)
        .Property("Box", &Self::Box, VisibleInline, Inline(Inspector))
        .Property("Ball", &Self::Ball, VisibleInline, Inline(Inspector))
        .Property("GuidePath", &Self::GuidePath, VisibleInline, Inline(Carrier));
}

ATarvixInspectorCrop::ATarvixInspectorCrop()
{
    USceneComponent* Frame =
        CreateDefaultSubobject<USceneComponent>(FName(std::string(Texts::CropFrameName)));
    SetRootComponent(Frame);

    Box = CreateDefaultSubobject<UBoxComponent>(FName(std::string(Texts::BoxOutlineName)));
    Box->SetupAttachment(Frame);
    MakeEditorOnlyOutline(Box);

    Ball = CreateDefaultSubobject<USphereComponent>(FName(std::string(Texts::SphereOutlineName)));
    Ball->SetupAttachment(Frame);
    MakeEditorOnlyOutline(Ball);

    GuidePath = CreateDefaultSubobject<USplineComponent>(FName(std::string(Texts::ManualPathName)));
    GuidePath->SetupAttachment(Frame);
    GuidePath->SetHiddenInGame(true, true);
    GuidePath->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    GuidePath->SetDrawDebug(true);
    GuidePath->SetUnselectedSplineSegmentColor(PathColor);

    Tags.emplace_back(std::string(Texts::HelperTag));
    UpdateOutline();
}

void ATarvixInspectorCrop::OnConstruction(const FTransform& Transform)
{
    AActor::OnConstruction(Transform);
    UpdateOutline();
}

void ATarvixInspectorCrop::PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent)
{
    LinkLens(PropertyChangedEvent.GetPropertyName());
    AActor::PostEditChangeProperty(PropertyChangedEvent);
    UpdateOutline();
}

void ATarvixInspectorCrop::LinkLens(const std::string& ChangedProperty)
{
    if (ChangedProperty == Texts::LensFovProperty)
    {
        LensFocalMm = TarvixLens::FocalFromFov(LensSensorWidthMm, LensFovDeg);
        LensInitialized = true;
    }
    else if (ChangedProperty == Texts::LensFocalProperty)
    {
        LensFovDeg = TarvixLens::FovFromFocal(LensSensorWidthMm, LensFocalMm);
        LensInitialized = true;
    }
}

void ATarvixInspectorCrop::UpdateOutline()
{
    TarvixCropOutline::FSettings Settings;
    Settings.CameraCategory = CameraCategory;
    Settings.bSphere = Sphere;
    Settings.BoxSizeMeters = BoxSizeMeters;
    Settings.RadiusMeters = RadiusMeters;
    Settings.AzimuthCenterDeg = AzimuthCenterDeg;
    Settings.AzimuthSpanDeg = AzimuthSpanDeg;
    const TarvixCropOutline::FOutline Outline = TarvixCropOutline::Compute(Settings);

    Sphere = Outline.bSphere; // the details panel shows the forced value
    if (Box)
    {
        Box->SetBoxExtent(Outline.BoxExtentCm, false);
        Box->SetVisibility(Outline.bBoxVisible, true);
    }
    if (Ball)
    {
        Ball->SetSphereRadius(Outline.SphereRadiusCm, false);
        Ball->SetVisibility(Outline.bSphereVisible, true);
    }
    if (GuidePath)
    {
        GuidePath->ClearSplinePoints(false);
        for (const FVector& Point : Outline.PathPoints)
        {
            GuidePath->AddSplinePoint(Point, ESplineCoordinateSpace::Local, false);
        }
        GuidePath->SetClosedLoop(Outline.bClosedLoop, false);
        GuidePath->UpdateSpline();
        GuidePath->SetVisibility(Outline.bPathVisible, true);
    }
}

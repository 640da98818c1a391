#include "TarvixVolumeCameraHandle.h"

#include "TarvixCarrierCoordinates.h"
#include "TarvixInspectorCrop.h"
#include "TarvixRigMetadata.h"
#include "TarvixRigTexts.h"
#include "TarvixScriptPackage.h"

#include "object/ClassBuilder.h"
#include "world/SphereComponent.h"

namespace Texts = TarvixRigTexts;

namespace
{
const FColor MarkerColor(80, 210, 255, 255);
constexpr float MarkerRadiusCm = 4.0f;
constexpr int32_t VolumeCategory = 11;
} // namespace

TARVIX_IMPLEMENT_CLASS(ATarvixVolumeCameraHandle, TarvixScriptPackage)
{
    using namespace TarvixRigMetadata;
    using Self = ATarvixVolumeCameraHandle;
    const auto Camera = NeverByHand(Meta(Texts::CategoryC8Camera), Texts::NeverEditedCondition);
    Builder.Super<AActor>()
        .Meta("ToolTip", std::string(Texts::HandleClassTooltip))
        .Property("Carrier", &Self::Carrier, CPF_DefaultEdit, Camera)
        .Property("CameraIndex", &Self::CameraIndex, CPF_DefaultEdit, Camera)
        .Property("ReferencePosition", &Self::ReferencePosition, CPF_DefaultEdit, Camera)
        .Property("Marker", &Self::Marker, VisibleInline, Inline(Meta(Texts::CategoryC8Camera)))
        .Function("CommitPosition", &Self::CommitPosition, {}, FUNC_BlueprintCallable,
                  With(Meta(Texts::CategoryC8Camera, Texts::CommitPositionTooltip), "CallInEditor", "true"));
}

ATarvixVolumeCameraHandle::ATarvixVolumeCameraHandle()
{
    Marker = CreateDefaultSubobject<USphereComponent>(FName(std::string(Texts::CameraPositionName)));
    SetRootComponent(Marker);
    Marker->SetSphereRadius(MarkerRadiusCm, true);
    Marker->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Marker->SetCanEverAffectNavigation(false);
    Marker->SetHiddenInGame(true, true);
    Marker->ShapeColor = MarkerColor;
    Tags.emplace_back(std::string(Texts::HelperTag));
    Tags.emplace_back(std::string(Texts::HandleTag));
    SetActorHiddenInGame(true);
}

void ATarvixVolumeCameraHandle::PostEditMove(bool bFinished)
{
    AActor::PostEditMove(bFinished);
    CommitPosition();
}

void ATarvixVolumeCameraHandle::CommitPosition()
{
    ATarvixInspectorCrop* Crop = Carrier;
    if (!IsValid(Crop) || !Crop->EditIndividualCameraPositions || Crop->CameraCategory != VolumeCategory)
    {
        return;
    }
    const USceneComponent* CarrierRoot = Crop->GetRootComponent();
    const FTransform CarrierTransform =
        CarrierRoot ? CarrierRoot->GetComponentTransform() : FTransform::Identity;
    const FVector Position =
        GetRootComponent() ? GetRootComponent()->GetComponentLocation() : FVector::ZeroVector;
    const std::optional<FVector> Normalized =
        TarvixCarrier::Normalize(CarrierTransform, Position, Crop->BoxSizeMeters);
    if (!Normalized || TarvixCarrier::IsSamePosition(*Normalized, ReferencePosition))
    {
        return;
    }
    ReferencePosition = *Normalized;
    Crop->Modify(true);
    Crop->CameraPositionOverrides[CameraIndex] = *Normalized;
    Crop->MarkPackageDirty();
}

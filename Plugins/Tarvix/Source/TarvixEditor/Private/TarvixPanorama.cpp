// The bridge's equirectangular panorama: a temporary cube capture at the reference capture's place, turned so
// that its forward is the reference's right, unwrapped into one opaque 2:1 PNG. Everything made here is gone,
// and the global near plane restored, before the call returns.

#include "TarvixBridge.h"

#include "TarvixCalibrationMath.h"
#include "TarvixCalibrationTexts.h"

#include "core/FileHelper.h"
#include "core/FileManager.h"
#include "core/Math/IntPoint.h"
#include "core/Math/Rotator.h"
#include "core/Paths.h"
#include "world/CubemapUnwrapUtils.h"
#include "world/EngineGlobals.h"
#include "world/ImageUtils.h"
#include "world/SceneCapture.h"
#include "world/SceneCaptureComponent2D.h"
#include "world/SceneCaptureComponentCube.h"
#include "world/TextureRenderTarget.h"
#include "world/World.h"

namespace
{
namespace Texts = TarvixCalibrationTexts;

// The cube capture's source: value 2 of the scene-capture-source enumeration (the final colour for display).
constexpr auto CubeCaptureSource = static_cast<ESceneCaptureSource::Type>(2);

// Undoes what the capture made, on every way out: the target released, the actor destroyed, the near plane
// restored.
struct FPanoramaCleanup
{
    UWorld* World = nullptr;
    ASceneCaptureCube* Actor = nullptr;
    UTextureRenderTargetCube* Target = nullptr;
    bool bNearPlaneChanged = false;
    float SavedNearPlane = 0.0f;

    ~FPanoramaCleanup()
    {
        if (Actor && Actor->GetCaptureComponentCube())
        {
            Actor->GetCaptureComponentCube()->TextureTarget = nullptr;
        }
        if (Target)
        {
            Target->ReleaseResource();
        }
        if (Actor)
        {
            World->DestroyActor(Actor);
        }
        if (bNearPlaneChanged)
        {
            GNearClippingPlane = SavedNearPlane;
        }
    }
};
} // namespace

bool UTarvixBridge::CaptureEquirectangular(USceneCaptureComponent2D* Reference, int32_t Width,
                                           const std::string& Filename)
{
    UWorld* World = Reference ? Reference->GetWorld() : nullptr;
    if (!Reference || !TarvixCalibration::IsValidPanoramaWidth(Width) ||
        !TarvixCalibration::HasPngExtension(Filename) || !World)
    {
        return false;
    }

    FActorSpawnParameters Parameters;
    Parameters.ObjectFlags = RF_Transient;
    Parameters.bNoFail = true;
    ASceneCaptureCube* CubeActor = World->SpawnActor<ASceneCaptureCube>(nullptr, Parameters);
    if (!CubeActor)
    {
        return false;
    }
    FPanoramaCleanup Cleanup;
    Cleanup.World = World;
    Cleanup.Actor = CubeActor;
    CubeActor->SetActorLabel(std::string(Texts::PanoramaCaptureLabel));
    CubeActor->Tags.push_back(FName(std::string(Texts::HelperTag)));

    USceneCaptureComponentCube* Cube = CubeActor->GetCaptureComponentCube();
    Cube->bCaptureEveryFrame = false;
    Cube->bCaptureOnMovement = false;
    Cube->bCaptureRotation = true;
    Cube->CaptureSource = CubeCaptureSource;

    // The quarter turn about the local up axis first, then the reference's rotation: the cube looks along the
    // reference's right.
    const FQuat Rotation = Reference->GetComponentQuat() * FRotator(0.0, 90.0, 0.0).Quaternion();
    CubeActor->SetActorLocationAndRotation(Reference->GetComponentLocation(), Rotation.Rotator());

    Cube->PostProcessSettings = Reference->PostProcessSettings;
    Cube->PostProcessBlendWeight = Reference->PostProcessBlendWeight;
    Cube->SetShowFlagSettings(Reference->GetShowFlagSettings());
    Cube->MaxViewDistanceOverride = Reference->MaxViewDistanceOverride;
    Cube->HiddenActors = Reference->HiddenActors;
    Cube->ShowOnlyActors = Reference->ShowOnlyActors;
    // The show-only list draws only under the show-only render mode, so the mode comes along with it.
    Cube->PrimitiveRenderMode = Reference->PrimitiveRenderMode;

    UTextureRenderTargetCube* Target =
        NewObject<UTextureRenderTargetCube>(CubeActor, NAME_None, RF_Transient);
    Cleanup.Target = Target;
    Target->ClearColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    Target->Init(static_cast<uint32_t>(Width / 2), PF_B8G8R8A8);
    Target->UpdateResourceImmediate(true);
    Cube->TextureTarget = Target;

    Cleanup.SavedNearPlane = GNearClippingPlane;
    Cleanup.bNearPlaneChanged = true;
    GNearClippingPlane = TarvixCalibration::PanoramaNearPlane(Reference->CustomNearClippingPlane);

    Cube->CaptureScene();

    std::vector<uint8_t> Bits;
    FIntPoint Size;
    EPixelFormat Format = PF_Unknown;
    const size_t Height = static_cast<size_t>(Width / 2);
    if (!CubemapHelpers::GenerateLongLatUnwrap(Target, Bits, Size, Format) || Format != PF_B8G8R8A8 ||
        Size.X != Width || Size.Y != static_cast<int32_t>(Height) ||
        Bits.size() != static_cast<size_t>(Width) * Height * 4)
    {
        return false;
    }

    // Opaque everywhere, whatever the scene's colour carried in alpha.
    std::vector<FColor> Pixels(static_cast<size_t>(Width) * Height);
    for (size_t Index = 0; Index < Pixels.size(); ++Index)
    {
        const uint8_t* Texel = Bits.data() + Index * 4;
        Pixels[Index] = FColor(Texel[2], Texel[1], Texel[0], 255);
    }
    std::vector<uint8_t>().swap(Bits);
    std::vector<uint8_t> Png;
    if (!FImageUtils::PNGCompressImageArray(Width, static_cast<int32_t>(Height), Pixels, Png))
    {
        return false;
    }
    std::vector<FColor>().swap(Pixels);

    IFileManager::Get().MakeDirectory(FPaths::GetPath(Filename), true);
    return FFileHelper::SaveArrayToFile(Png, Filename);
}

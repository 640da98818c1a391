#pragma once

// USceneCaptureComponent: the settings every scene capture shares (what it writes, what it draws, its show
// flags and post-process settings, when it captures); USceneCaptureComponent2D renders through a pinhole or
// parallel projection into a 2D render target; USceneCaptureComponentCube renders six faces into a cube
// target.

#include "core/Math/Matrix.h"
#include "world/CameraTypes.h"
#include "world/SceneCaptureTypes.h"
#include "world/SceneComponent.h"

#include <string>
#include <vector>

class AActor;
class UTextureRenderTarget2D;
class UTextureRenderTargetCube;
struct FSceneRenderView;

class USceneCaptureComponent : public USceneComponent
{
    GENERATED_BODY()

  public:
    const std::vector<FEngineShowFlagsSetting>& GetShowFlagSettings() const { return ShowFlagSettings; }
    void SetShowFlagSettings(const std::vector<FEngineShowFlagsSetting>& InShowFlagSettings)
    {
        ShowFlagSettings = InShowFlagSettings;
    }
    // Whether the capture draws with Name on: its own setting for it, else the default (every flag on).
    bool IsShowFlagEnabled(const std::string& Name) const;

    void HideActorComponents(AActor* InActor);
    void ShowOnlyActorComponents(AActor* InActor);
    void ClearHiddenComponents() { HiddenActors.clear(); }
    void ClearShowOnlyComponents() { ShowOnlyActors.clear(); }

    ESceneCaptureSource::Type CaptureSource = ESceneCaptureSource::SCS_SceneColorHDR;
    ESceneCapturePrimitiveRenderMode PrimitiveRenderMode =
        ESceneCapturePrimitiveRenderMode::PRM_RenderScenePrimitives;
    std::vector<AActor*> HiddenActors;
    std::vector<AActor*> ShowOnlyActors;
    std::vector<FEngineShowFlagsSetting> ShowFlagSettings;
    // Beyond this distance (centimetres) nothing is drawn; 0 or less: no limit.
    float MaxViewDistanceOverride = -1.0f;
    bool bCaptureEveryFrame = true;
    bool bCaptureOnMovement = true;

  protected:
    // The view settings every capture passes to the renderer (world, lists, flags, distance).
    void FillCommonView(FSceneRenderView& View) const;
};

class USceneCaptureComponent2D : public USceneCaptureComponent
{
    GENERATED_BODY()

  public:
    // Renders the scene from the component's place into TextureTarget; false (logged) when there is no
    // target, no world, or no renderer.
    bool CaptureScene();
    // The projection the renderer uses for this capture at the target's size: the custom matrix when set,
    // else the reversed-depth perspective (or orthographic) projection of FOVAngle.
    FMatrix GetRendererProjectionMatrix() const;
    // The near plane the capture renders with: its own when overridden, else GNearClippingPlane.
    float GetNearClippingPlane() const;
    // The view the capture renders now (pose, projection, target size, filters); false with the reason when
    // it has no target or no world.
    bool BuildRenderView(FSceneRenderView& OutView, std::string& OutError) const;

    ECameraProjectionMode::Type ProjectionType = ECameraProjectionMode::Perspective;
    // Horizontal field of view in degrees.
    float FOVAngle = 90.0f;
    float OrthoWidth = 512.0f;
    // Extra border rendered around the view, as a fraction of it.
    float Overscan = 0.0f;
    UTextureRenderTarget2D* TextureTarget = nullptr;
    bool bUseCustomProjectionMatrix = false;
    FMatrix CustomProjectionMatrix;
    bool bOverride_CustomNearClippingPlane = false;
    float CustomNearClippingPlane = 0.0f;
    FPostProcessSettings PostProcessSettings;
    float PostProcessBlendWeight = 1.0f;
};

class USceneCaptureComponentCube : public USceneCaptureComponent
{
    GENERATED_BODY()

  public:
    // Renders the six faces from the component's place into TextureTarget: along the component's own axes
    // when bCaptureRotation, else along the world's.
    bool CaptureScene();

    UTextureRenderTargetCube* TextureTarget = nullptr;
    bool bCaptureRotation = false;
    FPostProcessSettings PostProcessSettings;
    float PostProcessBlendWeight = 1.0f;
};

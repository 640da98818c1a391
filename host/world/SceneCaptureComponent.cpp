#include "world/SceneCaptureComponent.h"

#include "core/Log.h"
#include "core/Math/Rotator.h"
#include "object/ClassBuilder.h"
#include "world/Actor.h"
#include "world/CubeFaces.h"
#include "world/EngineGlobals.h"
#include "world/MinimalViewInfo.h"
#include "world/ParallelRange.h"
#include "world/SRGBEncode.h"
#include "world/SceneRenderer.h"
#include "world/ScriptMetadata.h"
#include "world/TextureRenderTarget.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogSceneCapture, Log, All);

namespace
{
// The passes a capture source needs: the colour or value pass, and the depth pass for the source that packs
// depth into alpha.
ESceneRenderPass PassOfSource(ESceneCaptureSource::Type Source)
{
    switch (Source)
    {
    case ESceneCaptureSource::SCS_SceneDepth:
        return ESceneRenderPass::SceneDepth;
    case ESceneCaptureSource::SCS_DeviceDepth:
        return ESceneRenderPass::DeviceDepth;
    case ESceneCaptureSource::SCS_Normal:
        return ESceneRenderPass::WorldNormal;
    case ESceneCaptureSource::SCS_BaseColor:
        return ESceneRenderPass::BaseColor;
    default:
        return ESceneRenderPass::FinalColor;
    }
}

// One view of the capture rendered in the values its source stores: linear for the scene-colour sources,
// display encoded for the final LDR colour, depth in alpha for colour-and-depth.
bool RenderSource(const FSceneRenderView& View, ESceneCaptureSource::Type Source,
                  std::vector<FLinearColor>& Out, std::string& Error)
{
    ISceneRenderer* Renderer = FSceneRendererRegistry::Get();
    if (!Renderer)
    {
        Error = "no renderer is loaded";
        return false;
    }
    FSceneRenderImage Image;
    Image.Pixels = std::move(Out); // the renderer may draw into the caller's storage
    if (!Renderer->Render(View, PassOfSource(Source), Image, Error))
    {
        return false;
    }
    Out = std::move(Image.Pixels);
    FSceneRenderImage Depth;
    if (Source == ESceneCaptureSource::SCS_SceneColorSceneDepth &&
        !Renderer->Render(View, ESceneRenderPass::SceneDepth, Depth, Error))
    {
        return false;
    }
    if (Source != ESceneCaptureSource::SCS_SceneColorHDR &&
        Source != ESceneCaptureSource::SCS_SceneColorHDRNoAlpha &&
        Source != ESceneCaptureSource::SCS_FinalColorLDR &&
        Source != ESceneCaptureSource::SCS_SceneColorSceneDepth)
    {
        return true; // stored as rendered
    }
    // Per pixel, on every core: image-sized loops would otherwise cost as much as the render.
    const float* Display = SRGBEncode::GetTable();
    ParallelRange(Out.size(), 1 << 13,
                  [&](size_t Begin, size_t End)
                  {
                      for (size_t Index = Begin; Index < End; ++Index)
                      {
                          FLinearColor& C = Out[Index];
                          switch (Source)
                          {
                          case ESceneCaptureSource::SCS_SceneColorHDR:
                              C.A = 1.0f - C.A;
                              break; // alpha holds what is not covered
                          case ESceneCaptureSource::SCS_SceneColorHDRNoAlpha:
                              C.A = 0.0f;
                              break;
                          case ESceneCaptureSource::SCS_FinalColorLDR:
                              C = FLinearColor(SRGBEncode::LinearToSRGB(C.R, Display),
                                               SRGBEncode::LinearToSRGB(C.G, Display),
                                               SRGBEncode::LinearToSRGB(C.B, Display), 1.0f);
                              break;
                          case ESceneCaptureSource::SCS_SceneColorSceneDepth:
                              C.A = Depth.Pixels[Index].R;
                              break;
                          default:
                              break;
                          }
                      }
                  });
    return true;
}

// Exposure bias and tint, blended in by the weight.
FLinearColor ColorScaleOf(const FPostProcessSettings& Settings, float Weight)
{
    const float W = std::clamp(std::isfinite(Weight) ? Weight : 0.0f, 0.0f, 1.0f);
    FLinearColor Scale = FLinearColor::White;
    if (Settings.bOverride_AutoExposureBias)
    {
        const float Factor = std::exp2(Settings.AutoExposureBias * W);
        Scale = FLinearColor(Factor, Factor, Factor, 1.0f);
    }
    if (Settings.bOverride_SceneColorTint)
    {
        Scale.R *= 1.0f + (Settings.SceneColorTint.R - 1.0f) * W;
        Scale.G *= 1.0f + (Settings.SceneColorTint.G - 1.0f) * W;
        Scale.B *= 1.0f + (Settings.SceneColorTint.B - 1.0f) * W;
    }
    return Scale;
}
} // namespace

// --- the settings every capture shares ---------------------------------------------------------------------

TARVIX_IMPLEMENT_CLASS(USceneCaptureComponent, "/Script/Engine")
{
    using namespace WorldScript;
    Builder.Super<USceneComponent>()
        .Flags(CLASS_Abstract)
        .Property("CaptureSource", &USceneCaptureComponent::CaptureSource, CPF_DefaultEdit,
                  {{"Category", "SceneCapture"}, {"ToolTip", "What the capture writes into its target."}})
        .Property("PrimitiveRenderMode", &USceneCaptureComponent::PrimitiveRenderMode, CPF_DefaultEdit,
                  {{"Category", "SceneCapture"},
                   {"ToolTip", "Draw the scene's primitives, or only the show-only list."}})
        .Property(
            "HiddenActors", &USceneCaptureComponent::HiddenActors, CPF_DefaultEdit,
            {{"Category", "SceneCapture"}, {"ToolTip", "Actors whose components the capture leaves out."}})
        .Property(
            "ShowOnlyActors", &USceneCaptureComponent::ShowOnlyActors, CPF_DefaultEdit,
            {{"Category", "SceneCapture"},
             {"ToolTip", "The only actors drawn when the primitive render mode uses the show-only list."}})
        .Property(
            "ShowFlagSettings", &USceneCaptureComponent::ShowFlagSettings, CPF_DefaultEdit,
            {{"Category", "SceneCapture"}, {"ToolTip", "Show flags switched on or off for this capture."}})
        .Property("MaxViewDistanceOverride", &USceneCaptureComponent::MaxViewDistanceOverride,
                  CPF_DefaultEdit,
                  {{"Category", "SceneCapture"},
                   {"ToolTip", "Nothing farther is drawn (centimetres); 0 or less: no limit."}})
        .Property("bCaptureEveryFrame", &USceneCaptureComponent::bCaptureEveryFrame, CPF_DefaultEdit,
                  {{"Category", "SceneCapture"}, {"ToolTip", "Capture on every frame."}})
        .Property("bCaptureOnMovement", &USceneCaptureComponent::bCaptureOnMovement, CPF_DefaultEdit,
                  {{"Category", "SceneCapture"}, {"ToolTip", "Capture whenever the component moves."}})
        .Function("HideActorComponents", &USceneCaptureComponent::HideActorComponents, {Param("InActor")},
                  Callable,
                  Meta("Rendering|SceneCapture", "Leaves the actor's components out of the capture."))
        .Function("ShowOnlyActorComponents", &USceneCaptureComponent::ShowOnlyActorComponents,
                  {Param("InActor")}, Callable,
                  Meta("Rendering|SceneCapture", "Adds the actor to the show-only list."))
        .Function("ClearHiddenComponents", &USceneCaptureComponent::ClearHiddenComponents, {}, Callable,
                  Meta("Rendering|SceneCapture", "Empties the hidden list."))
        .Function("ClearShowOnlyComponents", &USceneCaptureComponent::ClearShowOnlyComponents, {}, Callable,
                  Meta("Rendering|SceneCapture", "Empties the show-only list."));
}

bool USceneCaptureComponent::IsShowFlagEnabled(const std::string& Name) const
{
    for (const FEngineShowFlagsSetting& Setting : ShowFlagSettings)
    {
        if (Setting.ShowFlagName == Name)
        {
            return Setting.Enabled;
        }
    }
    return true;
}

void USceneCaptureComponent::HideActorComponents(AActor* InActor)
{
    if (InActor && std::find(HiddenActors.begin(), HiddenActors.end(), InActor) == HiddenActors.end())
    {
        HiddenActors.push_back(InActor);
    }
}

void USceneCaptureComponent::ShowOnlyActorComponents(AActor* InActor)
{
    if (InActor && std::find(ShowOnlyActors.begin(), ShowOnlyActors.end(), InActor) == ShowOnlyActors.end())
    {
        ShowOnlyActors.push_back(InActor);
    }
}

void USceneCaptureComponent::FillCommonView(FSceneRenderView& View) const
{
    View.World = GetWorld();
    View.Location = GetComponentLocation();
    View.Rotation = GetComponentQuat();
    View.MaxViewDistance = MaxViewDistanceOverride > 0.0f ? MaxViewDistanceOverride : 0.0f;
    for (const AActor* Actor : HiddenActors)
    {
        if (IsValid(Actor))
        {
            View.HiddenActors.push_back(Actor);
        }
    }
    View.bUseShowOnlyList = PrimitiveRenderMode == ESceneCapturePrimitiveRenderMode::PRM_UseShowOnlyList;
    for (const AActor* Actor : ShowOnlyActors)
    {
        if (IsValid(Actor))
        {
            View.ShowOnlyActors.push_back(Actor);
        }
    }
    for (const FEngineShowFlagsSetting& Setting : ShowFlagSettings)
    {
        if (!Setting.Enabled)
        {
            View.DisabledShowFlags.push_back(Setting.ShowFlagName);
        }
    }
}

// --- 2D captures -------------------------------------------------------------------------------------------

TARVIX_IMPLEMENT_CLASS(USceneCaptureComponent2D, "/Script/Engine")
{
    using namespace WorldScript;
    Builder.Super<USceneCaptureComponent>()
        .Property("ProjectionType", &USceneCaptureComponent2D::ProjectionType, CPF_DefaultEdit,
                  {{"Category", "Projection"}, {"ToolTip", "Perspective or orthographic."}})
        .Property("FOVAngle", &USceneCaptureComponent2D::FOVAngle, CPF_DefaultEdit,
                  {{"Category", "Projection"},
                   {"ToolTip", "Horizontal field of view in degrees."},
                   {"ClampMin", "0.001"},
                   {"ClampMax", "360"}})
        .Property("OrthoWidth", &USceneCaptureComponent2D::OrthoWidth, CPF_DefaultEdit,
                  {{"Category", "Projection"}, {"ToolTip", "Width of an orthographic view in centimetres."}})
        .Property("Overscan", &USceneCaptureComponent2D::Overscan, CPF_DefaultEdit,
                  {{"Category", "Projection"},
                   {"ToolTip", "Extra border rendered around the view, as a fraction."}})
        .Property("TextureTarget", &USceneCaptureComponent2D::TextureTarget, CPF_DefaultEdit,
                  {{"Category", "SceneCapture"}, {"ToolTip", "The render target the capture draws into."}})
        .Property("bUseCustomProjectionMatrix", &USceneCaptureComponent2D::bUseCustomProjectionMatrix,
                  CPF_DefaultEdit,
                  {{"Category", "Projection"}, {"ToolTip", "Render with the custom projection matrix."}})
        .Property(
            "CustomProjectionMatrix", &USceneCaptureComponent2D::CustomProjectionMatrix, CPF_DefaultEdit,
            {{"Category", "Projection"}, {"ToolTip", "The projection used when the custom flag is set."}})
        .Property("bOverride_CustomNearClippingPlane",
                  &USceneCaptureComponent2D::bOverride_CustomNearClippingPlane, CPF_DefaultEdit,
                  {{"Category", "Projection"}, {"ToolTip", "Use the custom near clipping plane."}})
        .Property("CustomNearClippingPlane", &USceneCaptureComponent2D::CustomNearClippingPlane,
                  CPF_DefaultEdit,
                  {{"Category", "Projection"},
                   {"ToolTip", "The near plane in centimetres, when overridden."},
                   {"EditCondition", "bOverride_CustomNearClippingPlane"}})
        .Property("PostProcessSettings", &USceneCaptureComponent2D::PostProcessSettings, CPF_DefaultEdit,
                  {{"Category", "PostProcessVolume"}, {"ToolTip", "Post-process settings of the capture."}})
        .Property("PostProcessBlendWeight", &USceneCaptureComponent2D::PostProcessBlendWeight,
                  CPF_DefaultEdit,
                  {{"Category", "PostProcessVolume"},
                   {"ToolTip", "How much the settings apply (0 to 1)."},
                   {"ClampMin", "0"},
                   {"ClampMax", "1"}})
        .Function("CaptureScene", &USceneCaptureComponent2D::CaptureScene, {}, Callable,
                  Meta("Rendering|SceneCapture", "Renders the scene into the render target now."));
}

float USceneCaptureComponent2D::GetNearClippingPlane() const
{
    return bOverride_CustomNearClippingPlane ? CustomNearClippingPlane : GNearClippingPlane;
}

FMatrix USceneCaptureComponent2D::GetRendererProjectionMatrix() const
{
    if (bUseCustomProjectionMatrix)
    {
        return CustomProjectionMatrix;
    }
    const float Width = TextureTarget ? static_cast<float>(TextureTarget->SizeX) : 1.0f;
    const float Height = TextureTarget ? static_cast<float>(TextureTarget->SizeY) : 1.0f;
    if (ProjectionType == ECameraProjectionMode::Orthographic)
    {
        const double HalfWidth = OrthoWidth / 2.0;
        return MakeReversedZOrthoMatrix(HalfWidth, HalfWidth * Height / std::max(Width, 1.0f),
                                        1.0 / 2097152.0, 0.0);
    }
    // In single precision, as the renderer computes it.
    const float Theta = std::atan(std::tan(FOVAngle * 3.1415927f / 360.0f));
    const float YMultiplier = Width / Height;
    const double Near = std::max(0.001, static_cast<double>(GetNearClippingPlane()));
    return MakeReversedZPerspectiveMatrix(Theta, Theta, 1.0, YMultiplier, Near, Near);
}

bool USceneCaptureComponent2D::BuildRenderView(FSceneRenderView& OutView, std::string& OutError) const
{
    if (!IsValid(TextureTarget) || TextureTarget->SizeX <= 0 || TextureTarget->SizeY <= 0)
    {
        OutError = "no render target to capture into";
        return false;
    }
    OutView = FSceneRenderView();
    FillCommonView(OutView);
    if (!OutView.World)
    {
        OutError = "the capture is not in a world";
        return false;
    }
    OutView.ProjectionMatrix = GetRendererProjectionMatrix();
    OutView.Width = TextureTarget->SizeX;
    OutView.Height = TextureTarget->SizeY;
    OutView.NearClippingPlane = std::max(0.001f, GetNearClippingPlane());
    OutView.ColorScale = ColorScaleOf(PostProcessSettings, PostProcessBlendWeight);
    return true;
}

bool USceneCaptureComponent2D::CaptureScene()
{
    FSceneRenderView View;
    std::string Error;
    if (!BuildRenderView(View, Error))
    {
        UE_LOG(LogSceneCapture, Warning, "%s: %s", GetPathName().c_str(), Error.c_str());
        return false;
    }
    std::vector<FLinearColor> Pixels;
    if (!RenderSource(View, CaptureSource, Pixels, Error) || !TextureTarget->WriteLinearColorPixels(Pixels))
    {
        UE_LOG(LogSceneCapture, Warning, "%s: capture failed: %s", GetPathName().c_str(),
               Error.empty() ? "the target cannot hold the pass" : Error.c_str());
        return false;
    }
    return true;
}

// --- cube captures -----------------------------------------------------------------------------------------

TARVIX_IMPLEMENT_CLASS(USceneCaptureComponentCube, "/Script/Engine")
{
    using namespace WorldScript;
    Builder.Super<USceneCaptureComponent>()
        .Property(
            "TextureTarget", &USceneCaptureComponentCube::TextureTarget, CPF_DefaultEdit,
            {{"Category", "SceneCapture"}, {"ToolTip", "The cube render target the capture draws into."}})
        .Property("bCaptureRotation", &USceneCaptureComponentCube::bCaptureRotation, CPF_DefaultEdit,
                  {{"Category", "SceneCapture"},
                   {"ToolTip", "Face along the component's own axes, not the world's."}})
        .Property("PostProcessSettings", &USceneCaptureComponentCube::PostProcessSettings, CPF_DefaultEdit,
                  {{"Category", "PostProcessVolume"}, {"ToolTip", "Post-process settings of the capture."}})
        .Property("PostProcessBlendWeight", &USceneCaptureComponentCube::PostProcessBlendWeight,
                  CPF_DefaultEdit,
                  {{"Category", "PostProcessVolume"},
                   {"ToolTip", "How much the settings apply (0 to 1)."},
                   {"ClampMin", "0"},
                   {"ClampMax", "1"}})
        .Function("CaptureScene", &USceneCaptureComponentCube::CaptureScene, {}, Callable,
                  Meta("Rendering|SceneCapture", "Renders the six faces into the cube target now."));
}

bool USceneCaptureComponentCube::CaptureScene()
{
    if (!IsValid(TextureTarget) || TextureTarget->SizeX <= 0)
    {
        UE_LOG(LogSceneCapture, Warning, "%s: no cube render target to capture into", GetPathName().c_str());
        return false;
    }
    FSceneRenderView View;
    FillCommonView(View);
    if (!View.World)
    {
        UE_LOG(LogSceneCapture, Warning, "%s: the capture is not in a world", GetPathName().c_str());
        return false;
    }
    const FQuat Frame = bCaptureRotation ? GetComponentQuat() : FQuat::Identity;
    View.Width = TextureTarget->SizeX;
    View.Height = TextureTarget->SizeX;
    View.NearClippingPlane = std::max(0.00001f, GNearClippingPlane);
    View.ProjectionMatrix = MakeReversedZPerspectiveMatrix(UE_PI / 4, UE_PI / 4, 1.0, 1.0,
                                                           View.NearClippingPlane, View.NearClippingPlane);
    View.ColorScale = ColorScaleOf(PostProcessSettings, PostProcessBlendWeight);
    if (TextureTarget->GetFaces()[0].Bytes.empty())
    {
        TextureTarget->UpdateResourceImmediate(true);
    }
    std::vector<FLinearColor> Pixels; // one face at a time, the same storage for all six
    for (int32_t Face = 0; Face < 6; ++Face)
    {
        View.Rotation = Frame * CubeFaces::GetFaceRotation(Face).Quaternion();
        std::string Error;
        if (!RenderSource(View, CaptureSource, Pixels, Error) || !TextureTarget->WriteFace(Face, Pixels))
        {
            UE_LOG(LogSceneCapture, Warning, "%s: capture of face %d failed: %s", GetPathName().c_str(), Face,
                   Error.empty() ? "the target cannot hold the pass" : Error.c_str());
            return false;
        }
    }
    return true;
}

// --- the renderer registry ---------------------------------------------------------------------------------

namespace
{
ISceneRenderer* GSceneRenderer = nullptr;
}

void FSceneRendererRegistry::Register(ISceneRenderer* Renderer)
{
    GSceneRenderer = Renderer;
}

void FSceneRendererRegistry::Unregister(ISceneRenderer* Renderer)
{
    if (GSceneRenderer == Renderer)
    {
        GSceneRenderer = nullptr;
    }
}

ISceneRenderer* FSceneRendererRegistry::Get()
{
    return GSceneRenderer;
}

#include "object/ClassBuilder.h"
#include "world/CameraActor.h"
#include "world/CameraComponent.h"
#include "world/MinimalViewInfo.h"
#include "world/SceneCapture.h"
#include "world/SceneCaptureComponent2D.h"
#include "world/SceneCaptureComponentCube.h"
#include "world/ScriptMetadata.h"
#include "world/Texture.h"

TARVIX_IMPLEMENT_CLASS(UCameraComponent, "/Script/Engine")
{
    using namespace WorldScript;
    Builder.Super<USceneComponent>()
        .Property("FieldOfView", &UCameraComponent::FieldOfView, CPF_DefaultEdit,
                  {{"Category", "CameraSettings"},
                   {"ToolTip", "Horizontal field of view in degrees."},
                   {"ClampMin", "0.001"},
                   {"ClampMax", "360"}})
        .Property("AspectRatio", &UCameraComponent::AspectRatio, CPF_DefaultEdit,
                  {{"Category", "CameraSettings"},
                   {"ToolTip", "Width / height of the view."},
                   {"ClampMin", "0.1"},
                   {"ClampMax", "100"}})
        .Property("bConstrainAspectRatio", &UCameraComponent::bConstrainAspectRatio, CPF_DefaultEdit,
                  {{"Category", "CameraSettings"},
                   {"ToolTip", "Render at this aspect ratio, whatever the viewport."}})
        .Property("ProjectionMode", &UCameraComponent::ProjectionMode, CPF_DefaultEdit,
                  {{"Category", "CameraSettings"}, {"ToolTip", "Perspective or orthographic."}})
        .Property(
            "OrthoWidth", &UCameraComponent::OrthoWidth, CPF_DefaultEdit,
            {{"Category", "CameraSettings"}, {"ToolTip", "Width of an orthographic view in centimetres."}})
        .Property("OrthoNearClipPlane", &UCameraComponent::OrthoNearClipPlane, CPF_DefaultEdit,
                  {{"Category", "CameraSettings"}, {"ToolTip", "Near plane of an orthographic view."}})
        .Property("OrthoFarClipPlane", &UCameraComponent::OrthoFarClipPlane, CPF_DefaultEdit,
                  {{"Category", "CameraSettings"}, {"ToolTip", "Far plane of an orthographic view."}})
        .Function("SetFieldOfView", &UCameraComponent::SetFieldOfView, {Param("InFieldOfView")}, Callable,
                  Meta("Camera", "Sets the horizontal field of view in degrees."))
        .Function("SetAspectRatio", &UCameraComponent::SetAspectRatio, {Param("InAspectRatio")}, Callable,
                  Meta("Camera", "Sets the aspect ratio (width / height)."))
        .Function("SetConstraintAspectRatio", &UCameraComponent::SetConstraintAspectRatio,
                  {Param("bInConstrainAspectRatio")}, Callable,
                  Meta("Camera", "Constrains the view to the aspect ratio."))
        .Function("SetProjectionMode", &UCameraComponent::SetProjectionMode, {Param("InProjectionMode")},
                  Callable, Meta("Camera", "Sets perspective or orthographic projection."))
        .Function("SetOrthoWidth", &UCameraComponent::SetOrthoWidth, {Param("InOrthoWidth")}, Callable,
                  Meta("Camera", "Sets the width of an orthographic view."));
}

void UCameraComponent::GetCameraView(float DeltaTime, FMinimalViewInfo& DesiredView)
{
    (void)DeltaTime;
    DesiredView.Location = GetComponentLocation();
    DesiredView.Rotation = GetComponentRotation();
    DesiredView.FOV = FieldOfView;
    DesiredView.DesiredFOV = FieldOfView;
    DesiredView.AspectRatio = AspectRatio;
    DesiredView.bConstrainAspectRatio = bConstrainAspectRatio;
    DesiredView.ProjectionMode = ProjectionMode;
    DesiredView.OrthoWidth = OrthoWidth;
    DesiredView.OrthoNearClipPlane = OrthoNearClipPlane;
    DesiredView.OrthoFarClipPlane = OrthoFarClipPlane;
}

TARVIX_IMPLEMENT_CLASS(ACameraActor, "/Script/Engine")
{
    Builder.Super<AActor>().Property("CameraComponent", &ACameraActor::CameraComponent,
                                     CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_SkipSerialization,
                                     {{"Category", "CameraActor"}, {"ToolTip", "The camera's view."}});
}

ACameraActor::ACameraActor()
{
    CameraComponent = CreateDefaultSubobject<UCameraComponent>("CameraComponent");
    RootComponent = CameraComponent;
}

TARVIX_IMPLEMENT_CLASS(ASceneCapture, "/Script/Engine")
{
    Builder.Super<AActor>().Flags(CLASS_Abstract);
}

TARVIX_IMPLEMENT_CLASS(ASceneCapture2D, "/Script/Engine")
{
    Builder.Super<ASceneCapture>().Property(
        "CaptureComponent2D", &ASceneCapture2D::CaptureComponent2D,
        CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_SkipSerialization,
        {{"Category", "SceneCapture"}, {"ToolTip", "The component that renders the capture."}});
}

ASceneCapture2D::ASceneCapture2D()
{
    CaptureComponent2D = CreateDefaultSubobject<USceneCaptureComponent2D>("CaptureComponent2D");
    RootComponent = CaptureComponent2D;
}

TARVIX_IMPLEMENT_CLASS(ASceneCaptureCube, "/Script/Engine")
{
    Builder.Super<ASceneCapture>().Property(
        "CaptureComponentCube", &ASceneCaptureCube::CaptureComponentCube,
        CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_SkipSerialization,
        {{"Category", "SceneCapture"}, {"ToolTip", "The component that renders the six faces."}});
}

ASceneCaptureCube::ASceneCaptureCube()
{
    CaptureComponentCube = CreateDefaultSubobject<USceneCaptureComponentCube>("CaptureComponentCube");
    RootComponent = CaptureComponentCube;
}

TARVIX_IMPLEMENT_CLASS(UTexture, "/Script/Engine")
{
    Builder.Super<UObject>()
        .Flags(CLASS_Abstract)
        .Property("SRGB", &UTexture::SRGB, CPF_DefaultEdit,
                  {{"Category", "Texture"}, {"ToolTip", "The texels hold sRGB-encoded colour."}})
        .Property("LODBias", &UTexture::LODBias, CPF_DefaultEdit,
                  {{"Category", "LevelOfDetail"}, {"ToolTip", "Mip levels left out when drawn."}})
        .Property("Filter", &UTexture::Filter, CPF_DefaultEdit,
                  {{"Category", "Texture"}, {"ToolTip", "How the texture is filtered when sampled."}});
}

TARVIX_IMPLEMENT_CLASS(UTexture2D, "/Script/Engine")
{
    Builder.Super<UTexture>()
        .Property("SizeX", &UTexture2D::SizeX,
                  CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_SkipSerialization,
                  {{"Category", "Texture"}})
        .Property("SizeY", &UTexture2D::SizeY,
                  CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_SkipSerialization,
                  {{"Category", "Texture"}});
}

#include "object/ClassBuilder.h"
#include "world/CameraComponent.h"
#include "world/SceneCaptureComponent2D.h"
#include "world/CameraActor.h"
#include "world/SceneCapture.h"
#include "world/Texture.h"

TARVIX_IMPLEMENT_CLASS(UCameraComponent, "/Script/Engine")
{
    Builder.Super<USceneComponent>();
}
TARVIX_IMPLEMENT_CLASS(USceneCaptureComponent2D, "/Script/Engine")
{
    Builder.Super<USceneComponent>();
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

TARVIX_IMPLEMENT_CLASS(UTexture, "/Script/Engine")
{
    Builder.Super<UObject>()
        .Flags(CLASS_Abstract)
        .Property("SRGB", &UTexture::SRGB, CPF_DefaultEdit,
                  {{"Category", "Texture"}, {"ToolTip", "The texels hold sRGB-encoded colour."}})
        .Property("LODBias", &UTexture::LODBias, CPF_DefaultEdit,
                  {{"Category", "LevelOfDetail"}, {"ToolTip", "Mip levels left out when drawn."}});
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

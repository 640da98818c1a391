#include "object/ClassBuilder.h"
#include "world/CameraComponent.h"
#include "world/SceneCaptureComponent2D.h"

TARVIX_IMPLEMENT_CLASS(UCameraComponent, "/Script/Engine")
{
    Builder.Super<USceneComponent>();
}
TARVIX_IMPLEMENT_CLASS(USceneCaptureComponent2D, "/Script/Engine")
{
    Builder.Super<USceneComponent>();
}

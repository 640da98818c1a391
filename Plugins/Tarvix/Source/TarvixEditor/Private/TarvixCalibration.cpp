// The bridge's calibration and capture services: a camera's intrinsics from the renderer's own projection, a
// scene capture's pose and projection, matching a capture to given intrinsics, and the equirectangular
// panorama. The mathematics is in TarvixCalibrationMath.h; this unit reads and writes the engine's objects.

#include "TarvixBridge.h"

#include "TarvixCalibrationMath.h"
#include "TarvixCalibrationTexts.h"

#include "core/GameThread.h"
#include "core/JsonSerializer.h"
#include "core/Math/Rotator.h"
#include "world/CameraComponent.h"
#include "world/EngineGlobals.h"
#include "world/MinimalViewInfo.h"
#include "world/SceneCaptureComponent2D.h"
#include "world/TextureRenderTarget.h"
#include "world/World.h"

#include <cmath>

namespace
{
namespace Texts = TarvixCalibrationTexts;
using namespace TarvixCalibration;

std::string ErrorDocument(std::string_view Message)
{
    FJsonValue Result = FJsonValue::object();
    Result["error"] = std::string(Message);
    return FJsonSerializer::Serialize(Result, EJsonPrintPolicy::Pretty);
}

FJsonValue Triple(double A, double B, double C)
{
    FJsonValue Array = FJsonValue::array();
    Array.push_back(A);
    Array.push_back(B);
    Array.push_back(C);
    return Array;
}
} // namespace

std::string UTarvixBridge::GetCameraCalibration(UCameraComponent* Camera, int32_t Width, int32_t Height)
{
    if (!Camera || !IsInGameThread() || Width <= 0 || Height <= 0)
    {
        return ErrorDocument(Texts::CameraNeedsArguments);
    }
    FMinimalViewInfo View;
    Camera->GetCameraView(0.0f, View);
    const double Aspect = View.AspectRatio;
    const double Requested = static_cast<double>(Width) / static_cast<double>(Height);
    if (View.ProjectionMode != ECameraProjectionMode::Perspective || !View.bConstrainAspectRatio ||
        !std::isfinite(Aspect) || !(Aspect > 0.0) || !(std::abs(Aspect - Requested) <= 1e-5))
    {
        return ErrorDocument(Texts::CameraNotConstrained);
    }
    const FMatrix Projection = View.CalculateProjectionMatrix();
    if (!IsPinholeProjection(Projection))
    {
        return ErrorDocument(Texts::CameraNotPinhole);
    }
    const FIntrinsics K = IntrinsicsFromProjection(Projection, Width, Height);
    FJsonValue Result = FJsonValue::object();
    Result["fx"] = K.Fx;
    Result["fy"] = K.Fy;
    Result["cx"] = K.Cx;
    Result["cy"] = K.Cy;
    Result["width"] = static_cast<double>(Width);
    Result["height"] = static_cast<double>(Height);
    Result["horizontal_fov_degrees"] = static_cast<double>(View.FOV);
    Result["projection_source"] = std::string(Texts::ProjectionSource);
    return FJsonSerializer::Serialize(Result, EJsonPrintPolicy::Pretty);
}

std::string UTarvixBridge::GetSceneCaptureCalibration(USceneCaptureComponent2D* Capture)
{
    if (!Capture || !Capture->TextureTarget ||
        Capture->ProjectionType != ECameraProjectionMode::Perspective || !(Capture->Overscan == 0.0f))
    {
        return ErrorDocument(Texts::CaptureNotAlignable);
    }
    const int32_t Width = Capture->TextureTarget->SizeX;
    const int32_t Height = Capture->TextureTarget->SizeY;
    const FMatrix Projection =
        Capture->bUseCustomProjectionMatrix
            ? Capture->CustomProjectionMatrix
            : (Width >= 1 && Height >= 1 ? DefaultCaptureProjection(Capture->FOVAngle, Width, Height)
                                         : FMatrix());
    if (Width < 1 || Height < 1 || !IsPinholeProjection(Projection))
    {
        return ErrorDocument(Texts::CaptureNotPinhole);
    }

    const FTransform Pose = Capture->GetComponentToWorld();
    const FQuat Q = Pose.GetRotation();
    const FVector T = Pose.GetLocation();
    const UWorld* World = Capture->GetWorld();
    const FIntVector Origin = World ? World->OriginLocation : FIntVector();
    const FRotator Rotation = Q.Rotator();
    const auto Rows = WorldToCameraRows(AxesOf(Q));
    const FIntrinsics K = IntrinsicsFromProjection(Projection, Width, Height);

    FJsonValue Result = FJsonValue::object();
    Result["location_cm"] = Triple(T.X + Origin.X, T.Y + Origin.Y, T.Z + Origin.Z);
    Result["world_origin_cm"] = Triple(Origin.X, Origin.Y, Origin.Z);
    Result["rotation_deg"] = Triple(Rotation.Pitch, Rotation.Yaw, Rotation.Roll);
    FJsonValue RowsJson = FJsonValue::array();
    for (const auto& Row : Rows)
    {
        RowsJson.push_back(Triple(Row[0], Row[1], Row[2]));
    }
    Result["r_w2c"] = RowsJson;
    Result["fx"] = K.Fx;
    Result["fy"] = K.Fy;
    Result["cx"] = K.Cx;
    Result["cy"] = K.Cy;
    Result["custom_projection"] = Capture->bUseCustomProjectionMatrix;
    Result["width"] = static_cast<double>(Width);
    Result["height"] = static_cast<double>(Height);
    Result["horizontal_fov_degrees"] = static_cast<double>(Capture->FOVAngle);
    return FJsonSerializer::Serialize(Result, EJsonPrintPolicy::Pretty);
}

std::string UTarvixBridge::ConfigureSceneCaptureProjection(USceneCaptureComponent2D* Capture, double FX,
                                                           double FY, double CX, double CY)
{
    if (!Capture || !Capture->TextureTarget || !IsInGameThread() || !std::isfinite(FX) ||
        !std::isfinite(FY) || !std::isfinite(CX) || !std::isfinite(CY) || FX <= 0.0 || FY <= 0.0)
    {
        return ErrorDocument(Texts::ConfigureNeedsArguments);
    }
    const int32_t Width = Capture->TextureTarget->SizeX;
    const int32_t Height = Capture->TextureTarget->SizeY;
    if (Width <= 0 || Height <= 0 || CX < 0.0 || CX > Width || CY < 0.0 || CY > Height)
    {
        return ErrorDocument(Texts::ConfigureBadPrincipalPoint);
    }
    const double Near = ConfiguredNearPlane(
        Capture->bOverride_CustomNearClippingPlane ? Capture->CustomNearClippingPlane : GNearClippingPlane);
    Capture->ProjectionType = ECameraProjectionMode::Perspective;
    Capture->Overscan = 0.0f;
    Capture->FOVAngle = ConfiguredFieldOfView(Width, FX);
    Capture->CustomProjectionMatrix = ConfiguredProjection(FIntrinsics{FX, FY, CX, CY}, Width, Height, Near);
    Capture->bUseCustomProjectionMatrix = true;
    return GetSceneCaptureCalibration(Capture);
}

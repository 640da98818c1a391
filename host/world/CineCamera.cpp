// The cinematic camera: its settings' types, its component and its actor.

#include "object/ClassBuilder.h"
#include "object/PropertyChange.h"
#include "world/CameraLensMath.h"
#include "world/CineCameraActor.h"
#include "world/CineCameraComponent.h"
#include "world/MinimalViewInfo.h"
#include "world/ScriptMetadata.h"

#include <algorithm>

namespace
{
constexpr const char* CinematicCameraPackage = "/Script/CinematicCamera";
constexpr const char* Category = "Cine Camera";
// Sensors and focal lengths are kept at least this large (mm), so that a view always has a field of view.
constexpr float SmallestLength = 0.001f;

bool RegisterCineCameraTypes()
{
    RegisterEnum<ECameraFocusMethod>("ECameraFocusMethod", CinematicCameraPackage)
        .Value("DoNotOverride", ECameraFocusMethod::DoNotOverride)
        .Value("Manual", ECameraFocusMethod::Manual)
        .Value("Tracking", ECameraFocusMethod::Tracking)
        .Value("Disable", ECameraFocusMethod::Disable);
    RegisterStruct<FCameraFilmbackSettings>("FCameraFilmbackSettings", CinematicCameraPackage)
        .Property("SensorWidth", &FCameraFilmbackSettings::SensorWidth, CPF_DefaultEdit,
                  {{"ToolTip", "Horizontal size of the sensor, in mm."}, {"ClampMin", "0.001"}})
        .Property("SensorHeight", &FCameraFilmbackSettings::SensorHeight, CPF_DefaultEdit,
                  {{"ToolTip", "Vertical size of the sensor, in mm."}, {"ClampMin", "0.001"}})
        .Property("SensorAspectRatio", &FCameraFilmbackSettings::SensorAspectRatio,
                  CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly |
                      CPF_SkipSerialization,
                  {{"ToolTip", "Width / height of the sensor; computed from its size."}});
    RegisterStruct<FCameraLensSettings>("FCameraLensSettings", CinematicCameraPackage)
        .Property("MinFocalLength", &FCameraLensSettings::MinFocalLength, CPF_DefaultEdit,
                  {{"ToolTip", "Shortest focal length of the lens, in mm."}, {"ClampMin", "0.001"}})
        .Property("MaxFocalLength", &FCameraLensSettings::MaxFocalLength, CPF_DefaultEdit,
                  {{"ToolTip", "Longest focal length of the lens, in mm."}, {"ClampMin", "0.001"}})
        .Property("MinFStop", &FCameraLensSettings::MinFStop, CPF_DefaultEdit,
                  {{"ToolTip", "Widest aperture of the lens (2.8 for f/2.8)."}})
        .Property("MaxFStop", &FCameraLensSettings::MaxFStop, CPF_DefaultEdit,
                  {{"ToolTip", "Narrowest aperture of the lens."}})
        .Property("MinimumFocusDistance", &FCameraLensSettings::MinimumFocusDistance, CPF_DefaultEdit,
                  {{"ToolTip", "Shortest distance the lens focuses at, in cm."}})
        .Property("SqueezeFactor", &FCameraLensSettings::SqueezeFactor, CPF_DefaultEdit,
                  {{"ToolTip", "Squeeze of an anamorphic lens (1 for a spherical lens)."}})
        .Property("DiaphragmBladeCount", &FCameraLensSettings::DiaphragmBladeCount, CPF_DefaultEdit,
                  {{"ToolTip", "Number of blades of the diaphragm."}});
    RegisterStruct<FCameraFocusSettings>("FCameraFocusSettings", CinematicCameraPackage)
        .Property("FocusMethod", &FCameraFocusSettings::FocusMethod, CPF_DefaultEdit,
                  {{"ToolTip", "How the camera chooses its focus distance."}})
        .Property("ManualFocusDistance", &FCameraFocusSettings::ManualFocusDistance, CPF_DefaultEdit,
                  {{"ToolTip", "The focus distance in Manual mode, in cm."}})
        .Property("bSmoothFocusChanges", &FCameraFocusSettings::bSmoothFocusChanges, CPF_DefaultEdit,
                  {{"ToolTip", "Changes of focus distance are eased rather than instant."}})
        .Property("FocusSmoothingInterpSpeed", &FCameraFocusSettings::FocusSmoothingInterpSpeed,
                  CPF_DefaultEdit, {{"ToolTip", "How fast smoothed focus changes ease in."}})
        .Property("FocusOffset", &FCameraFocusSettings::FocusOffset, CPF_DefaultEdit,
                  {{"ToolTip", "Added to the focus distance the method gives, in cm."}})
        .Property("bDrawDebugFocusPlane", &FCameraFocusSettings::bDrawDebugFocusPlane, CPF_DefaultEdit,
                  {{"ToolTip", "Draws a plane at the focus distance."}})
        .Property("DebugFocusPlaneColor", &FCameraFocusSettings::DebugFocusPlaneColor, CPF_DefaultEdit,
                  {{"ToolTip", "Colour of the focus plane."}});
    return true;
}
[[maybe_unused]] const bool GCineCameraTypesRegistered = RegisterCineCameraTypes();
} // namespace

TARVIX_IMPLEMENT_CLASS(UCineCameraComponent, "/Script/CinematicCamera")
{
    using namespace WorldScript;
    RegisterCineCameraTypes();
    Builder.Super<UCameraComponent>()
        .Property("Filmback", &UCineCameraComponent::Filmback, CPF_DefaultEdit,
                  {{"Category", "Current Camera Settings"}, {"ToolTip", "The camera's sensor."}})
        .Property("LensSettings", &UCineCameraComponent::LensSettings, CPF_DefaultEdit,
                  {{"Category", "Current Camera Settings"},
                   {"ToolTip", "The lens: its focal lengths and f-stops."}})
        .Property("FocusSettings", &UCineCameraComponent::FocusSettings, CPF_DefaultEdit,
                  {{"Category", "Current Camera Settings"}, {"ToolTip", "How the camera focuses."}})
        .Property("CurrentFocalLength", &UCineCameraComponent::CurrentFocalLength, CPF_DefaultEdit,
                  {{"Category", "Current Camera Settings"},
                   {"ToolTip", "Focal length in mm: with the filmback, it gives the field of view."}})
        .Property("CurrentAperture", &UCineCameraComponent::CurrentAperture, CPF_DefaultEdit,
                  {{"Category", "Current Camera Settings"},
                   {"ToolTip", "Aperture as an f-number (2.8 for f/2.8)."}})
        .Property("CurrentFocusDistance", &UCineCameraComponent::CurrentFocusDistance,
                  CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly |
                      CPF_SkipSerialization,
                  {{"Category", "Current Camera Settings"},
                   {"ToolTip", "Distance in focus, in cm; set by FocusSettings."}})
        .Function("GetHorizontalFieldOfView", &UCineCameraComponent::GetHorizontalFieldOfView, {}, Pure,
                  Meta(Category, "Degrees across the sensor's width at the current focal length."))
        .Function("GetVerticalFieldOfView", &UCineCameraComponent::GetVerticalFieldOfView, {}, Pure,
                  Meta(Category, "Degrees across the sensor's height at the current focal length."))
        .Function("SetCurrentFocalLength", &UCineCameraComponent::SetCurrentFocalLength,
                  {Param("InFocalLength")}, Callable,
                  Meta(Category, "Sets the focal length in mm, within the lens's range."))
        .Function("SetCurrentAperture", &UCineCameraComponent::SetCurrentAperture,
                  {Param("NewCurrentAperture")}, Callable,
                  Meta(Category, "Sets the aperture (f-number), within the lens's range."))
        .Function("SetFilmback", &UCineCameraComponent::SetFilmback, {Param("NewFilmback")}, Callable,
                  Meta(Category, "Sets the sensor."))
        .Function("SetLensSettings", &UCineCameraComponent::SetLensSettings, {Param("NewLensSettings")},
                  Callable, Meta(Category, "Sets the lens."))
        .Function("SetFocusSettings", &UCineCameraComponent::SetFocusSettings, {Param("NewFocusSettings")},
                  Callable, Meta(Category, "Sets how the camera focuses."));
}

UCineCameraComponent::UCineCameraComponent()
{
    bConstrainAspectRatio = true;
    RecalcDerivedData();
}

void UCineCameraComponent::RecalcDerivedData()
{
    Filmback.SensorWidth = std::max(Filmback.SensorWidth, SmallestLength);
    Filmback.SensorHeight = std::max(Filmback.SensorHeight, SmallestLength);
    Filmback.RecalcSensorAspectRatio();
    LensSettings.MinFocalLength = std::max(LensSettings.MinFocalLength, SmallestLength);
    LensSettings.MaxFocalLength = std::max(LensSettings.MaxFocalLength, LensSettings.MinFocalLength);
    LensSettings.MaxFStop = std::max(LensSettings.MaxFStop, LensSettings.MinFStop);
    CurrentFocalLength =
        std::clamp(CurrentFocalLength, LensSettings.MinFocalLength, LensSettings.MaxFocalLength);
    CurrentAperture = std::clamp(CurrentAperture, LensSettings.MinFStop, LensSettings.MaxFStop);
    CurrentFocusDistance = FocusSettings.FocusMethod == ECameraFocusMethod::Manual
                               ? std::max(FocusSettings.ManualFocusDistance + FocusSettings.FocusOffset,
                                          LensSettings.MinimumFocusDistance)
                               : 0.0f;
    FieldOfView = GetHorizontalFieldOfView();
    AspectRatio = Filmback.SensorAspectRatio;
}

float UCineCameraComponent::GetHorizontalFieldOfView() const
{
    return CameraLensMath::FieldOfViewDegrees(Filmback.SensorWidth, CurrentFocalLength);
}

float UCineCameraComponent::GetVerticalFieldOfView() const
{
    return CameraLensMath::FieldOfViewDegrees(Filmback.SensorHeight, CurrentFocalLength);
}

void UCineCameraComponent::GetCameraView(float DeltaTime, FMinimalViewInfo& DesiredView)
{
    RecalcDerivedData();
    UCameraComponent::GetCameraView(DeltaTime, DesiredView);
}

void UCineCameraComponent::PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent)
{
    RecalcDerivedData();
    UCameraComponent::PostEditChangeProperty(PropertyChangedEvent);
}

void UCineCameraComponent::PostLoad()
{
    UCameraComponent::PostLoad();
    RecalcDerivedData();
}

void UCineCameraComponent::SetCurrentFocalLength(float InFocalLength)
{
    CurrentFocalLength = InFocalLength;
    RecalcDerivedData();
}

void UCineCameraComponent::SetCurrentAperture(float NewCurrentAperture)
{
    CurrentAperture = NewCurrentAperture;
    RecalcDerivedData();
}

void UCineCameraComponent::SetFilmback(const FCameraFilmbackSettings& NewFilmback)
{
    Filmback = NewFilmback;
    RecalcDerivedData();
}

void UCineCameraComponent::SetLensSettings(const FCameraLensSettings& NewLensSettings)
{
    LensSettings = NewLensSettings;
    RecalcDerivedData();
}

void UCineCameraComponent::SetFocusSettings(const FCameraFocusSettings& NewFocusSettings)
{
    FocusSettings = NewFocusSettings;
    RecalcDerivedData();
}

TARVIX_IMPLEMENT_CLASS(ACineCameraActor, "/Script/CinematicCamera")
{
    Builder.Super<ACameraActor>().Function(
        "GetCineCameraComponent", &ACineCameraActor::GetCineCameraComponent, {}, WorldScript::Pure,
        WorldScript::Meta("Camera", "The actor's cinematic camera component."));
}

ACineCameraActor::ACineCameraActor() : ACameraActor(FNoCameraComponent{})
{
    CameraComponent = CreateDefaultSubobject<UCineCameraComponent>("CameraComponent");
    RootComponent = CameraComponent;
}

UCineCameraComponent* ACineCameraActor::GetCineCameraComponent() const
{
    return static_cast<UCineCameraComponent*>(CameraComponent);
}

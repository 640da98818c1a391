#pragma once

// UCineCameraComponent: a camera described as a film camera is: a filmback, a lens and a focal length. Its
// view's field of view and aspect ratio follow from the sensor and the focal length, not from FieldOfView.

#include "world/CameraComponent.h"
#include "world/CineCameraSettings.h"

class UCineCameraComponent : public UCameraComponent
{
    GENERATED_BODY()

  public:
    UCineCameraComponent();

    void GetCameraView(float DeltaTime, FMinimalViewInfo& DesiredView) override;
    void PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent) override;
    void PostLoad() override;

    // Degrees across the sensor's width and height at the current focal length.
    float GetHorizontalFieldOfView() const;
    float GetVerticalFieldOfView() const;

    void SetCurrentFocalLength(float InFocalLength);
    void SetCurrentAperture(float NewCurrentAperture);
    void SetFilmback(const FCameraFilmbackSettings& NewFilmback);
    void SetLensSettings(const FCameraLensSettings& NewLensSettings);
    void SetFocusSettings(const FCameraFocusSettings& NewFocusSettings);

    FCameraFilmbackSettings Filmback;
    FCameraLensSettings LensSettings;
    FCameraFocusSettings FocusSettings;
    // In mm, within the lens's focal lengths.
    float CurrentFocalLength = 35.0f;
    // The f-number (2.8 for f/2.8), within the lens's f-stops.
    float CurrentAperture = 2.8f;
    // The distance in focus, in cm: derived from FocusSettings.
    float CurrentFocusDistance = 100000.0f;

  private:
    // Keeps the derived values in step with the settings: the sensor's aspect ratio, the focal length and
    // aperture within the lens, the focus distance, and the camera's own FieldOfView and AspectRatio.
    void RecalcDerivedData();
};

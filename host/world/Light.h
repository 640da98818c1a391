#pragma once

// ALight: a placed light; its root is its light component. The light actors below differ in the component's
// class.

#include "core/Math/Color.h"
#include "world/Actor.h"

class ULightComponent;

class ALight : public AActor
{
    GENERATED_BODY()

  public:
    ULightComponent* GetLightComponent() const { return LightComponent; }
    // Scripts' shortcuts to the component's intensity, colour and switches (no-ops without a component).
    void SetBrightness(float NewBrightness);
    float GetBrightness() const;
    void SetLightColor(FLinearColor NewLightColor);
    FLinearColor GetLightColor() const;
    void SetEnabled(bool bSetEnabled);
    bool IsEnabled() const;
    void SetCastShadows(bool bNewValue);

    ULightComponent* LightComponent = nullptr;
};

#pragma once

// ULocalLightComponent: a light at a place in the world, reaching as far as its attenuation radius.

#include "world/LightComponent.h"

#include <cstdint>

// The units a local light's Intensity is given in.
enum class ELightUnits : uint8_t
{
    Unitless,
    Candelas,
    Lumens,
    EV,
    Nits,
};

class ULocalLightComponent : public ULightComponent
{
    GENERATED_BODY()

  public:
    ULocalLightComponent();

    void SetAttenuationRadius(float NewRadius) { AttenuationRadius = NewRadius; }
    void SetIntensityUnits(ELightUnits NewIntensityUnits) { IntensityUnits = NewIntensityUnits; }

    ELightUnits IntensityUnits = ELightUnits::Unitless;
    // How far the light reaches, in cm.
    float AttenuationRadius = 1000.0f;
};

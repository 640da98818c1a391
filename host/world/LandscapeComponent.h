#pragma once

// ULandscapeComponent: one square piece of a landscape: a heightfield of ComponentSizeQuads quads a side
// placed at SectionBase (in quads) in its proxy's local frame, the holes painted on it, and the materials it
// draws with. Everything is reflected (saved, edited, undone). A fresh component is flat, 7 quads a side,
// without holes and with no material instances (FLandscapeEditing::UpdateMaterialInstances makes them).

#include "world/LandscapeMeshExport.h"
#include "world/PrimitiveComponent.h"

#include <cstdint>
#include <string>
#include <vector>

class ALandscapeProxy;
class UMaterialInstanceConstant;
class UMaterialInstanceDynamic;
class UMaterialInterface;

class ULandscapeComponent : public UPrimitiveComponent
{
    GENERATED_BODY()

  public:
    ULandscapeComponent();

    // The proxy actor that owns this component; null when its owner is not a landscape proxy.
    ALandscapeProxy* GetLandscapeProxy() const;

    // The height of sample (X, Y), 0..ComponentSizeQuads each (clamped), in local units: centimetres before
    // the proxy's scale. 0 when the height data does not match the size.
    float GetHeight(int32_t X, int32_t Y) const;
    // Whether quad (QuadX, QuadY) is a painted hole; false outside the component or without visibility data.
    bool IsHole(int32_t QuadX, int32_t QuadY) const;
    // The component's arrays, borrowed for the export mathematics.
    FLandscapeHeightfieldView GetHeightfieldView() const;

    // The material slots: one, drawn with OverrideMaterial, else the first material instance, else the
    // proxy's landscape material.
    int32_t GetNumMaterials() const override;
    UMaterialInterface* GetMaterial(int32_t ElementIndex) const override;

    // A file must give the height and visibility arrays the sizes ComponentSizeQuads asks for.
    bool ValidateLoadedState(std::string& OutWhy) const override;

    int32_t SectionBaseX = 0;
    int32_t SectionBaseY = 0;
    int32_t ComponentSizeQuads = 7;
    std::vector<uint16_t> HeightData;
    std::vector<uint8_t> VisibilityData;
    std::vector<UMaterialInstanceConstant*> MaterialInstances;
    // Transient instances made at run time; kept for undo, never written to files.
    std::vector<UMaterialInstanceDynamic*> MaterialInstancesDynamic;
    std::vector<UMaterialInterface*> MobileMaterialInterfaces;
    UMaterialInterface* OverrideMaterial = nullptr;
    UMaterialInterface* OverrideHoleMaterial = nullptr;
};

#pragma once

// UMaterial: a surface description with its own settings (the root of every material instance chain).

#include "world/MaterialInterface.h"

class UMaterial : public UMaterialInterface
{
    GENERATED_BODY()

  public:
    UMaterial* GetBaseMaterial() override { return this; }
    EBlendMode GetBlendMode() const override { return BlendMode; }
    FLinearColor GetBaseColor() const override { return BaseColor; }
    UTexture* GetBaseColorTexture() const override { return BaseColorTexture; }
    int32_t GetBaseColorUVChannel() const override { return BaseColorUVChannel; }
    bool IsDisplacementEnabled() const override { return bEnableDisplacement; }
    // Whether the material moves vertices (world position offset), so the drawn surface differs from the
    // mesh.
    bool HasVertexPositionOffsetConnected() const { return bWorldPositionOffsetConnected; }

    EBlendMode BlendMode = BLEND_Opaque;
    FLinearColor BaseColor = FLinearColor::White;
    // Multiplies BaseColor where set, read at the UV channel the mesh was imported with.
    UTexture* BaseColorTexture = nullptr;
    int32_t BaseColorUVChannel = 0;
    bool bWorldPositionOffsetConnected = false;
    bool bEnableDisplacement = false;
};

#pragma once

// UMaterialInterface: what a primitive draws its surface with: a material or an instance of one. The renderer
// and the mesh snapshot ask for the blend mode, the base colour (a constant, times a texture when there is
// one) and whether the surface is displaced.

#include "core/Math/Color.h"

#include "object/ObjectMacros.h"

#include <cstdint>

// How a surface combines with what lies behind it.
enum EBlendMode : uint8_t
{
    BLEND_Opaque,
    BLEND_Masked,
    BLEND_Translucent,
    BLEND_Additive,
    BLEND_Modulate,
    BLEND_AlphaComposite,
    BLEND_AlphaHoldout,
};

// True for the modes that hide what lies behind (opaque and masked).
constexpr bool IsOpaqueOrMaskedBlendMode(EBlendMode Mode)
{
    return Mode == BLEND_Opaque || Mode == BLEND_Masked;
}

class UMaterial;
class UTexture;

class UMaterialInterface : public UObject
{
    GENERATED_BODY()

  public:
    // The material at the root of the parent chain; null when the chain is broken or loops.
    virtual UMaterial* GetBaseMaterial() = 0;
    virtual EBlendMode GetBlendMode() const = 0;
    virtual FLinearColor GetBaseColor() const = 0;
    // The texture the base colour is read from (sampled at the mesh's UVs and multiplied by GetBaseColor()),
    // or null when the surface has only its constant colour.
    virtual UTexture* GetBaseColorTexture() const { return nullptr; }
    // The mesh's texture coordinate channel that texture is read at.
    virtual int32_t GetBaseColorUVChannel() const { return 0; }
    virtual bool IsDisplacementEnabled() const = 0;
};

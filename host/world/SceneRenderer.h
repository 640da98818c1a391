#pragma once

// The world's way to the renderer, as the engine reaches its renderer module: captures describe a view and
// ask the registered renderer for one pass of it. The render room registers itself at load; without it
// captures fail with a message.

#include "core/Math/Color.h"
#include "core/Math/Matrix.h"
#include "core/Math/Quat.h"
#include "core/Math/Vector.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class AActor;
class UPrimitiveComponent;
class UWorld;

// What one render draws: the world from a pose through a projection, at a size, with the capture's filters.
struct FSceneRenderView
{
    const UWorld* World = nullptr;
    // The view's place and rotation in world space; the rotation maps view X (forward), Y (right), Z (up) to
    // the world.
    FVector Location = FVector::ZeroVector;
    FQuat Rotation = FQuat::Identity;
    // Row-major, row vectors, view space x right, y up, z forward, reversed depth (see FMinimalViewInfo).
    FMatrix ProjectionMatrix;
    int32_t Width = 0;
    int32_t Height = 0;
    // Nothing nearer than this along the view axis is drawn (centimetres).
    float NearClippingPlane = 10.0f;
    // Nothing farther than this from the view's place is drawn; 0 or less: no limit.
    float MaxViewDistance = 0.0f;
    std::vector<const AActor*> HiddenActors;
    // When bUseShowOnlyList, only the components of these actors are drawn.
    std::vector<const AActor*> ShowOnlyActors;
    bool bUseShowOnlyList = false;
    // Show flags switched off ("StaticMeshes", "InstancedStaticMeshes", "SkeletalMeshes", "Landscape",
    // "Lighting", "Shadows"...); every other flag is on.
    std::vector<std::string> DisabledShowFlags;
    // Post-process: the final colour is multiplied by this (exposure and tint, blended by the weight).
    FLinearColor ColorScale = FLinearColor::White;
};

enum class ESceneRenderPass : uint8_t
{
    FinalColor,  // lit, shaded colour (linear), alpha 1 where something was drawn, 0 for the sky
    SceneDepth,  // centimetres along the view axis in R (G, B 0, A 1); a very large value for the sky
    DeviceDepth, // the reversed device depth in R: 1 at the near plane, 0 at infinity and for the sky
    WorldNormal, // the surface's world-space unit normal in RGB (facing the view), 0 for the sky
    BaseColor,   // the material's base colour (texture included), linear, 0 for the sky
    ObjectId,    // the id of the component drawn (see FSceneRenderImage::Legend), 0 for the sky
};

// One component that appears in an object-id image.
struct FSceneObjectLegendEntry
{
    uint32_t Id = 0;
    const UPrimitiveComponent* Component = nullptr;
    std::string ComponentPath;
    uint64_t PixelCount = 0;
};

// One pass of one view: Width x Height pixels, rows top to bottom; a pixel's ray passes through its centre.
struct FSceneRenderImage
{
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<FLinearColor> Pixels;            // every pass but ObjectId
    std::vector<uint32_t> Ids;                   // ObjectId: 0 for the sky
    std::vector<FSceneObjectLegendEntry> Legend; // ObjectId: every id drawn, ascending
};

class ISceneRenderer
{
  public:
    virtual ~ISceneRenderer() = default;
    // Draws one pass of View into Out; false with a message when it cannot (no world, a bad size or
    // projection).
    virtual bool Render(const FSceneRenderView& View, ESceneRenderPass Pass, FSceneRenderImage& Out,
                        std::string& OutError) = 0;
};

namespace FSceneRendererRegistry
{
// The render room registers its renderer when it loads and unregisters it when it unloads.
void Register(ISceneRenderer* Renderer);
void Unregister(ISceneRenderer* Renderer);
ISceneRenderer* Get();
} // namespace FSceneRendererRegistry

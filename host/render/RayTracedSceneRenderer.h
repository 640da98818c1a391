#pragma once

// The renderer the render room registers with the world (world/SceneRenderer.h): every pass of a view traced
// through the world's ray scene (RenderSceneCache.h), in 16 x 16 pixel tiles over oneTBB's worker threads,
// the camera rays of each tile in packets of 16.
//
// Pass values: FinalColor is lit linear colour times the view's colour scale, alpha 1 where something is
// drawn and 0 for the sky (which shows SurfaceShading::SkyColor); SceneDepth is the hit's depth along the
// view axis in centimetres (not the ray length), SkyDepth for the sky; DeviceDepth the reversed device depth
// (0 for the sky); WorldNormal the unit shading normal facing the view; BaseColor the material's colour.
// ObjectId numbers the scene's components from 1 in the order of their path names, so a component keeps its
// id in every view of the same scene; the legend lists the ids drawn, ascending, and their pixel counts plus
// the sky's add up to Width x Height.

#include "world/SceneRenderer.h"

class FRayTracedSceneRenderer : public ISceneRenderer
{
  public:
    // The depth written for the sky: the largest finite half float, so that every target format keeps it.
    static constexpr float SkyDepth = 65504.0f;

    static FRayTracedSceneRenderer& Get();

    bool Render(const FSceneRenderView& View, ESceneRenderPass Pass, FSceneRenderImage& Out,
                std::string& OutError) override;
};

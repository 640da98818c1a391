#include "render/RayTracedSceneRenderer.h"

#include "render/RayScene.h"
#include "render/RenderSceneCache.h"
#include "render/SurfaceShading.h"
#include "render/ViewRays.h"
#include "world/Actor.h"
#include "world/PrimitiveComponent.h"
#include "world/PrimitiveGeometry.h"
#include "world/World.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace
{
constexpr int32_t TileSize = 16;
constexpr int32_t BlockSize = 4; // a packet of 16 rays covers 4 x 4 pixels

bool IsFlagDisabled(const FSceneRenderView& View, const char* Name)
{
    return std::find(View.DisabledShowFlags.begin(), View.DisabledShowFlags.end(), Name) !=
           View.DisabledShowFlags.end();
}

// What the view lets rays hit: the kinds its show flags leave on, and the primitives its actor lists leave
// out (empty when none are).
struct FViewFilter
{
    uint32_t Mask = 0;
    uint32_t ShadowMask = 0;
    FPrimitiveExclusion Excluded;
    bool bLighting = true;
    bool bShadows = true;
};

FViewFilter MakeFilter(const FSceneRenderView& View, const FRayScene& Scene)
{
    FViewFilter Filter;
    for (int32_t Kind = 0; Kind < NumPrimitiveGeometryKinds; ++Kind)
    {
        const auto K = static_cast<EPrimitiveGeometryKind>(Kind);
        if (!IsFlagDisabled(View, GetShowFlagName(K)))
        {
            Filter.Mask |= RayMask::Kind(K);
            Filter.ShadowMask |= RayMask::ShadowCaster(K);
        }
    }
    Filter.bLighting = !IsFlagDisabled(View, "Lighting");
    Filter.bShadows = !IsFlagDisabled(View, "Shadows");
    if (View.HiddenActors.empty() && !View.bUseShowOnlyList)
    {
        return Filter;
    }
    const auto& Primitives = Scene.GetPrimitives();
    Filter.Excluded.assign(Primitives.size(), 0);
    for (size_t Index = 0; Index < Primitives.size(); ++Index)
    {
        const AActor* Owner = Primitives[Index].Component ? Primitives[Index].Component->GetOwner() : nullptr;
        const bool bHidden =
            std::find(View.HiddenActors.begin(), View.HiddenActors.end(), Owner) != View.HiddenActors.end();
        const bool bShown = !View.bUseShowOnlyList ||
                            std::find(View.ShowOnlyActors.begin(), View.ShowOnlyActors.end(), Owner) !=
                                View.ShowOnlyActors.end();
        Filter.Excluded[Index] = bHidden || !bShown ? 1 : 0;
    }
    return Filter;
}

FVector3f ToFloat(const FVector& V)
{
    return FVector3f(static_cast<float>(V.X), static_cast<float>(V.Y), static_cast<float>(V.Z));
}

float Dot(const FVector3f& A, const FVector3f& B)
{
    return A.X * B.X + A.Y * B.Y + A.Z * B.Z;
}

// One tile's rays and what they hit, reused by the thread that traces it.
struct FTileWork
{
    std::array<FRay, TileSize * TileSize> Rays;
    std::array<FRayHit, TileSize * TileSize> Hits;
    std::array<int32_t, TileSize * TileSize> Pixels; // image index of each ray
    std::array<FRay, TileSize * TileSize> ShadowRays;
    std::array<uint8_t, TileSize * TileSize> Shadowed;
    std::array<FVector3f, TileSize * TileSize> Normals;
    std::array<FLinearColor, TileSize * TileSize> BaseColors;
};

struct FRenderJob
{
    const FSceneRenderView& View;
    ESceneRenderPass Pass;
    const FViewRays& Rays;
    const FRayScene& Scene;
    const FViewFilter& Filter;
    SurfaceShading::FSun Sun;
    // Per primitive, its slots' surfaces (resolved before the threads start).
    const std::vector<std::vector<SurfaceShading::FSurface>>& Surfaces;
    FSceneRenderImage& Out;

    const FPrimitiveExclusion* Excluded() const
    {
        return Filter.Excluded.empty() ? nullptr : &Filter.Excluded;
    }

    void TraceTile(int32_t TileX, int32_t TileY, FTileWork& Work) const
    {
        const int32_t X0 = TileX * TileSize, Y0 = TileY * TileSize;
        const int32_t X1 = std::min(X0 + TileSize, Rays.GetWidth()),
                      Y1 = std::min(Y0 + TileSize, Rays.GetHeight());
        size_t Count = 0;
        for (int32_t BY = Y0; BY < Y1; BY += BlockSize)
            for (int32_t BX = X0; BX < X1; BX += BlockSize)
                for (int32_t Y = BY; Y < std::min(BY + BlockSize, Y1); ++Y)
                    for (int32_t X = BX; X < std::min(BX + BlockSize, X1); ++X)
                    {
                        FVector Origin, Direction;
                        double TNear = 0.0, TFar = 0.0;
                        Rays.WorldRay(X, Y, Origin, Direction, TNear, TFar);
                        FRay& Ray = Work.Rays[Count];
                        Ray.Origin = ToFloat(Origin);
                        Ray.Direction = ToFloat(Direction);
                        Ray.TNear = static_cast<float>(std::max(0.0, TNear));
                        Ray.TFar = static_cast<float>(std::min(TFar, 3.0e38));
                        Ray.Mask = Filter.Mask;
                        Work.Pixels[Count] = Y * Rays.GetWidth() + X;
                        ++Count;
                    }
        Scene.IntersectBatch(Work.Rays.data(), Work.Hits.data(), Count, Excluded(), /*bCoherent=*/true);
        switch (Pass)
        {
        case ESceneRenderPass::ObjectId:
            for (size_t Index = 0; Index < Count; ++Index)
            {
                const FRayHit& Hit = Work.Hits[Index];
                Out.Ids[static_cast<size_t>(Work.Pixels[Index])] = Hit.bHit ? Hit.Primitive + 1 : 0;
            }
            return;
        case ESceneRenderPass::SceneDepth:
            for (size_t Index = 0; Index < Count; ++Index)
            {
                const FRayHit& Hit = Work.Hits[Index];
                // The direction's view depth is 1, so the ray parameter is the depth along the view axis
                // from the origin's own depth (0 for every origin the renderer makes).
                Out.Pixels[static_cast<size_t>(Work.Pixels[Index])] = FLinearColor(
                    Hit.bHit ? Hit.Distance : FRayTracedSceneRenderer::SkyDepth, 0.0f, 0.0f, 1.0f);
            }
            return;
        case ESceneRenderPass::DeviceDepth:
            for (size_t Index = 0; Index < Count; ++Index)
            {
                const FRayHit& Hit = Work.Hits[Index];
                float Depth = 0.0f;
                if (Hit.bHit)
                {
                    const int32_t Pixel = Work.Pixels[Index];
                    FVector Origin, Direction;
                    Rays.ViewRay(Pixel % Rays.GetWidth(), Pixel / Rays.GetWidth(), Origin, Direction);
                    Depth = static_cast<float>(Rays.DeviceDepth(Origin + Direction * double(Hit.Distance)));
                }
                Out.Pixels[static_cast<size_t>(Work.Pixels[Index])] = FLinearColor(Depth, 0.0f, 0.0f, 1.0f);
            }
            return;
        default:
            break;
        }
        Shade(Work, Count);
    }

    void Shade(FTileWork& Work, size_t Count) const
    {
        const bool bLit = Pass == ESceneRenderPass::FinalColor && Filter.bLighting;
        const bool bShadowRays = bLit && Filter.bShadows;
        const bool bNormals = bLit || Pass == ESceneRenderPass::WorldNormal;
        size_t ShadowCount = 0;
        for (size_t Index = 0; Index < Count; ++Index)
        {
            const FRayHit& Hit = Work.Hits[Index];
            if (!Hit.bHit)
            {
                continue;
            }
            const FRay& Ray = Work.Rays[Index];
            FVector3f Normal = Hit.Normal;
            if (bNormals)
            {
                Normal = Scene.ShadingNormal(Hit);
                if (Dot(Normal, Ray.Direction) > 0.0f)
                {
                    Normal = FVector3f(-Normal.X, -Normal.Y, -Normal.Z); // the side the view sees
                }
                Work.Normals[Index] = Normal;
            }
            if (Pass != ESceneRenderPass::WorldNormal)
            {
                const FPrimitiveGeometry& Primitive = Scene.GetPrimitives()[Hit.Primitive];
                const std::vector<SurfaceShading::FSurface>& Slots = Surfaces[Hit.Primitive];
                const size_t Slot = static_cast<size_t>(std::max(0, Primitive.TriangleSlots[Hit.Triangle]));
                Work.BaseColors[Index] = SurfaceShading::SampleBaseColor(
                    Slot < Slots.size() ? Slots[Slot] : SurfaceShading::FSurface(),
                    Scene.TextureCoordinate(Hit));
            }
            Work.Shadowed[Index] = 0;
            if (bShadowRays && Dot(Normal, Sun.Direction) > 0.0f)
            {
                const FVector3f P(Ray.Origin.X + Ray.Direction.X * Hit.Distance,
                                  Ray.Origin.Y + Ray.Direction.Y * Hit.Distance,
                                  Ray.Origin.Z + Ray.Direction.Z * Hit.Distance);
                // Off the surface on the side the view sees, by a little more than the position's rounding.
                const float Offset = 0.01f + 4e-6f * std::max({std::abs(P.X), std::abs(P.Y), std::abs(P.Z)});
                const FVector3f Side = Dot(Hit.Normal, Ray.Direction) > 0.0f
                                           ? FVector3f(-Hit.Normal.X, -Hit.Normal.Y, -Hit.Normal.Z)
                                           : Hit.Normal;
                FRay& Shadow = Work.ShadowRays[ShadowCount];
                Shadow.Origin =
                    FVector3f(P.X + Side.X * Offset, P.Y + Side.Y * Offset, P.Z + Side.Z * Offset);
                Shadow.Direction = Sun.Direction;
                Shadow.TNear = 0.0f;
                Shadow.TFar = std::numeric_limits<float>::infinity();
                Shadow.Mask = Filter.ShadowMask;
                Work.Shadowed[Index] = 2; // waits for its shadow ray
                ++ShadowCount;
            }
        }
        if (ShadowCount > 0)
        {
            std::array<uint8_t, TileSize * TileSize> Blocked;
            // Parallel rays from neighbouring points: coherent.
            Scene.OccludedBatch(Work.ShadowRays.data(), Blocked.data(), ShadowCount, Excluded(), true);
            size_t Next = 0;
            for (size_t Index = 0; Index < Count; ++Index)
            {
                if (Work.Shadowed[Index] == 2)
                {
                    Work.Shadowed[Index] = Blocked[Next++];
                }
            }
        }
        const FLinearColor& Scale = View.ColorScale;
        for (size_t Index = 0; Index < Count; ++Index)
        {
            const FRayHit& Hit = Work.Hits[Index];
            FLinearColor& Pixel = Out.Pixels[static_cast<size_t>(Work.Pixels[Index])];
            if (!Hit.bHit)
            {
                Pixel = Pass == ESceneRenderPass::FinalColor
                            ? FLinearColor(SurfaceShading::SkyColor.R * Scale.R,
                                           SurfaceShading::SkyColor.G * Scale.G,
                                           SurfaceShading::SkyColor.B * Scale.B, 0.0f)
                            : FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
                continue;
            }
            const FVector3f& N = Work.Normals[Index];
            switch (Pass)
            {
            case ESceneRenderPass::WorldNormal:
                Pixel = FLinearColor(N.X, N.Y, N.Z, 1.0f);
                break;
            case ESceneRenderPass::BaseColor:
                Pixel = Work.BaseColors[Index];
                break;
            default:
            {
                const FLinearColor Lit =
                    bLit ? SurfaceShading::Light(Work.BaseColors[Index], Sun.Color, Dot(N, Sun.Direction),
                                                 Work.Shadowed[Index] != 0)
                         : Work.BaseColors[Index];
                Pixel = FLinearColor(Lit.R * Scale.R, Lit.G * Scale.G, Lit.B * Scale.B, 1.0f);
                break;
            }
            }
        }
    }
};

void MakeLegend(const FRayScene& Scene, FSceneRenderImage& Out)
{
    std::vector<uint64_t> Counts(Scene.GetPrimitives().size() + 1, 0);
    for (const uint32_t Id : Out.Ids)
    {
        ++Counts[Id];
    }
    for (size_t Id = 1; Id < Counts.size(); ++Id)
    {
        if (Counts[Id] > 0)
        {
            const UPrimitiveComponent* Component = Scene.GetPrimitives()[Id - 1].Component;
            Out.Legend.push_back(
                {static_cast<uint32_t>(Id), Component, Component->GetPathName(), Counts[Id]});
        }
    }
}
} // namespace

FRayTracedSceneRenderer& FRayTracedSceneRenderer::Get()
{
    static FRayTracedSceneRenderer Renderer;
    return Renderer;
}

bool FRayTracedSceneRenderer::Render(const FSceneRenderView& View, ESceneRenderPass Pass,
                                     FSceneRenderImage& Out, std::string& OutError)
{
    // Every pixel is written, so storage the caller hands in is reused as it is.
    std::vector<FLinearColor> Pixels = std::move(Out.Pixels);
    std::vector<uint32_t> Ids = std::move(Out.Ids);
    Out = FSceneRenderImage();
    if (!IsValid(View.World))
    {
        OutError = "the view has no world to draw";
        return false;
    }
    FViewRays Rays;
    if (!Rays.Init(View, OutError))
    {
        return false;
    }
    const std::shared_ptr<const FRayScene> Scene = FRenderSceneCache::Get().Acquire(View.World, OutError);
    if (!Scene)
    {
        return false;
    }
    const FViewFilter Filter = MakeFilter(View, *Scene);
    Out.Width = View.Width;
    Out.Height = View.Height;
    const size_t PixelCount = static_cast<size_t>(View.Width) * static_cast<size_t>(View.Height);
    if (Pass == ESceneRenderPass::ObjectId)
    {
        Out.Ids = std::move(Ids);
        Out.Ids.resize(PixelCount);
    }
    else
    {
        Out.Pixels = std::move(Pixels);
        Out.Pixels.resize(PixelCount);
    }
    std::vector<std::vector<SurfaceShading::FSurface>> Surfaces(Scene->GetPrimitives().size());
    if (Pass == ESceneRenderPass::FinalColor || Pass == ESceneRenderPass::BaseColor)
    {
        for (size_t Index = 0; Index < Surfaces.size(); ++Index)
        {
            for (int32_t Slot = 0; Slot < Scene->GetSlotCount(Index); ++Slot)
            {
                Surfaces[Index].push_back(
                    SurfaceShading::ResolveSurface(Scene->GetPrimitives()[Index].Component, Slot));
            }
        }
    }
    const FRenderJob Job{View, Pass, Rays, *Scene, Filter, SurfaceShading::GetSun(View.World), Surfaces, Out};
    const int32_t TilesX = (View.Width + TileSize - 1) / TileSize;
    const int32_t TilesY = (View.Height + TileSize - 1) / TileSize;
    tbb::parallel_for(tbb::blocked_range<int32_t>(0, TilesX * TilesY),
                      [&](const tbb::blocked_range<int32_t>& Range)
                      {
                          // Each worker keeps its tile arrays (tens of kilobytes) instead of making them for
                          // every range.
                          static thread_local FTileWork Work;
                          for (int32_t Tile = Range.begin(); Tile != Range.end(); ++Tile)
                          {
                              Job.TraceTile(Tile % TilesX, Tile / TilesX, Work);
                          }
                      });
    if (Pass == ESceneRenderPass::ObjectId)
    {
        MakeLegend(*Scene, Out);
    }
    return true;
}

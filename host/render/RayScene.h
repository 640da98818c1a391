#pragma once

// FRayScene: one Embree scene of a world's drawn triangles (world/PrimitiveGeometry.h), and the ray queries
// the renderer and the collision traces share: one ray or a batch, nearest hit or any hit. Immutable once
// built, so any number of threads may query it at once; a changed world gets a new scene (RenderSceneCache.h)
// while queries on the old one finish.

#include "core/Math/Vector.h"
#include "core/Math/Vector2D.h"
#include "world/PrimitiveGeometry.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class UPrimitiveComponent;

// Which primitives a ray may hit: a ray hits a primitive when their masks share a bit. Each primitive carries
// the bit of its kind, and (when it casts shadows) the shadow bit of its kind.
namespace RayMask
{
constexpr uint32_t Kind(EPrimitiveGeometryKind K)
{
    return 1u << static_cast<uint32_t>(K);
}
constexpr uint32_t ShadowCaster(EPrimitiveGeometryKind K)
{
    return 1u << (4u + static_cast<uint32_t>(K));
}
inline constexpr uint32_t AllKinds = 0x0Fu;
inline constexpr uint32_t AllShadowCasters = 0xF0u;
inline constexpr uint32_t All = 0xFFFFFFFFu;
} // namespace RayMask

struct FRay
{
    FVector3f Origin;
    FVector3f Direction; // need not be unit length: distances are in units of its length
    float TNear = 0.0f;
    float TFar = std::numeric_limits<float>::infinity();
    uint32_t Mask = RayMask::All;
};

struct FRayHit
{
    bool bHit = false;
    float Distance = 0.0f;    // along the ray, in units of the direction's length
    uint32_t Primitive = 0;   // index into the scene's primitives
    uint32_t Triangle = 0;    // triangle of that primitive
    float U = 0.0f, V = 0.0f; // barycentrics: the hit is (1 - U - V) * corner 0 + U * corner 1 + V * corner 2
    FVector3f Normal;         // the triangle's unit normal in world space, turned against the ray
    const UPrimitiveComponent* Component = nullptr;
};

// Primitives a query skips, by index (non-zero: skipped); shorter than the primitive count means the rest
// count.
using FPrimitiveExclusion = std::vector<uint8_t>;

class FRayScene
{
  public:
    // Builds the scene from Geometry (taken over). Null with a message when Embree cannot build it.
    static std::unique_ptr<FRayScene> Build(std::vector<FPrimitiveGeometry> Geometry, uint64_t Revision,
                                            std::string& OutError);
    ~FRayScene();
    FRayScene(const FRayScene&) = delete;
    FRayScene& operator=(const FRayScene&) = delete;

    // The nearest hit of one ray; false (Hit.bHit false) for a miss.
    bool Intersect(const FRay& Ray, FRayHit& OutHit, const FPrimitiveExclusion* Excluded = nullptr) const;
    // The nearest hits of Count rays into OutHits. bCoherent: the rays start together and point alike (camera
    // rays), which Embree traces faster in packets.
    void IntersectBatch(const FRay* Rays, FRayHit* OutHits, size_t Count,
                        const FPrimitiveExclusion* Excluded = nullptr, bool bCoherent = false) const;
    // Whether anything lies on the ray between TNear and TFar (cheaper than the nearest hit).
    bool Occluded(const FRay& Ray, const FPrimitiveExclusion* Excluded = nullptr) const;
    // OutOccluded[i] is 1 when ray i is blocked, else 0.
    void OccludedBatch(const FRay* Rays, uint8_t* OutOccluded, size_t Count,
                       const FPrimitiveExclusion* Excluded = nullptr, bool bCoherent = false) const;

    const std::vector<FPrimitiveGeometry>& GetPrimitives() const { return Primitives; }
    size_t GetNumTriangles() const { return NumTriangles; }
    // One more than the highest material slot a primitive's triangles name.
    int32_t GetSlotCount(size_t Primitive) const { return SlotCounts[Primitive]; }
    // The world render-state revision the scene was built from.
    uint64_t GetRevision() const { return Revision; }
    // The interpolated shading normal (unit, world; the triangle's normal when the mesh has none) and
    // channel-0 texture coordinate (zero when none) at a hit.
    FVector3f ShadingNormal(const FRayHit& Hit) const;
    FVector2f TextureCoordinate(const FRayHit& Hit) const;

  private:
    FRayScene() = default;
    struct FEmbree;
    std::unique_ptr<FEmbree> Embree;
    std::vector<FPrimitiveGeometry> Primitives;
    std::vector<int32_t> SlotCounts;
    size_t NumTriangles = 0;
    uint64_t Revision = 0;
};

namespace FRayDevice
{
// Whether the shared Embree device could be made; false with Embree's message.
bool IsAvailable(std::string& OutError);
// The bytes Embree holds for every scene alive now (its hierarchies and build memory).
int64_t GetEmbreeBytes();
} // namespace FRayDevice

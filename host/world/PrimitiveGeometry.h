#pragma once

// The triangles the world's primitives draw right now, in world space: static meshes at the LOD the component
// draws, every instance of an instanced static mesh, skinned meshes in their current pose (CPU skinned), and
// landscapes with their holes cut out. Per vertex: position, and the normal and channel-0 texture coordinate
// where the mesh has them; per triangle: the material slot. What the renderer and the traces build their
// scene from. Game thread only (it reads the objects).

#include "core/Math/Vector.h"
#include "core/Math/Vector2D.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class UPrimitiveComponent;
class UWorld;

// The kinds a capture's show flags switch off as a whole.
enum class EPrimitiveGeometryKind : uint8_t
{
    StaticMesh,
    InstancedStaticMesh,
    SkeletalMesh,
    Landscape,
};
inline constexpr int32_t NumPrimitiveGeometryKinds = 4;

// The show flag that hides a kind: "StaticMeshes", "InstancedStaticMeshes", "SkeletalMeshes", "Landscape".
const char* GetShowFlagName(EPrimitiveGeometryKind Kind);

struct FPrimitiveGeometry
{
    const UPrimitiveComponent* Component = nullptr;
    EPrimitiveGeometryKind Kind = EPrimitiveGeometryKind::StaticMesh;
    bool bCastShadow = true;
    std::vector<FVector3f> Positions; // world space, centimetres
    std::vector<FVector3f> Normals;   // world space, unit length; empty when the mesh has none
    std::vector<FVector2f> UVs;       // texture channel 0; empty when the mesh has none
    std::vector<std::array<uint32_t, 3>> Triangles;
    std::vector<int32_t> TriangleSlots; // the material slot of each triangle

    size_t NumTriangles() const { return Triangles.size(); }
};

namespace FPrimitiveGeometryGather
{
// The kind of geometry the component draws; false for a primitive the renderer has no geometry for.
bool GetKind(const UPrimitiveComponent& Component, EPrimitiveGeometryKind& OutKind);
// Whether the component is drawn: valid, registered, visible and not hidden in game up its attachment
// chain, and of a kind with geometry.
bool IsDrawn(const UPrimitiveComponent& Component);
// The component's triangles now. True with no triangles when it has nothing to draw (no mesh, no
// instances); false with a message when its geometry cannot be read (broken mesh data, a singular build
// scale, a LOD without render data).
bool Gather(const UPrimitiveComponent& Component, FPrimitiveGeometry& Out, std::string& OutError);
// Every drawn primitive of the world with at least one triangle, ordered by path name (a stable order for
// ids). Components whose geometry cannot be read are left out, each named with its reason in OutSkipped.
std::vector<FPrimitiveGeometry> GatherWorld(const UWorld& World,
                                            std::vector<std::string>* OutSkipped = nullptr);
} // namespace FPrimitiveGeometryGather

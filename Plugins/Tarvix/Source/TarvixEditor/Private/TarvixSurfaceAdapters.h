#pragma once
// The surface adapters of the evaluated mesh snapshot: each reads one kind of component's geometry at one LOD
// and turns it into world-space vertices and triangles. They only read engine data; the snapshot frame
// chooses the adapter, checks what comes back and writes the file.

#include "TarvixSnapshotFormat.h"

#include <cstdint>
#include <string_view>

class UPrimitiveComponent;

namespace TarvixSurfaceAdapters
{
enum class EAdapter : uint8_t
{
    Landscape,
    Skeletal,
    Static,
    None
};

// First match wins: Landscape components, then skinned meshes, then static meshes (instanced ones included).
EAdapter ChooseAdapter(const UPrimitiveComponent& Component);

// Why an adapter wrote nothing: an "empty" result (no asset assigned) or an error.
struct FFailure
{
    bool bEmpty = false;
    std::string_view Message;
};

// Fills Geometry (vertices, triangles, source name, has-colours, the Landscape fidelity note) from the
// component the adapter was chosen for; false with OutFailure otherwise.
bool ReadSurface(EAdapter Adapter, UPrimitiveComponent& Component, int32_t LODIndex,
                 TarvixSnapshot::FSurfaceGeometry& Geometry, FFailure& OutFailure);
} // namespace TarvixSurfaceAdapters

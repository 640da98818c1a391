#pragma once

// The world's render-state revision: a number that grows with every change that could alter the triangles a
// world draws (a primitive registered or unregistered, moved, given a mesh or material, posed, edited, a
// level loaded, an undo or redo), so the renderer rebuilds its scene only when it changed. Changes to assets
// a world may draw (meshes, materials, textures) count for every world. Cameras and captures moving do not
// count.

#include <cstdint>

class UObject;
class UWorld;

namespace FWorldRenderState
{
// The current revision of World (the asset part alone for null). Any thread may read it.
uint64_t GetRevision(const UWorld* World);
// Counts a change to Object's drawn state. Modify, the edit notification, registration and undo call it
// already; native code that changes geometry without them (bulk mesh data) calls it itself.
void MarkDirty(const UObject* Object);
} // namespace FWorldRenderState

#pragma once

// Building and editing landscapes in code (tools, scripts and tests): a landscape of equal square components
// from one height grid, holes painted on quads, and the per-component material instances the renderer and the
// mesh snapshot draw with. Every change goes through Modify, so it is undoable inside a transaction.

#include "core/Math/Transform.h"

#include <cstdint>
#include <string>
#include <vector>

class ALandscape;
class ALandscapeProxy;
class ULandscapeComponent;
class UWorld;

// A rectangle of quads of one component: Min inclusive, Max exclusive.
struct FLandscapeQuadRect
{
    int32_t MinX = 0;
    int32_t MinY = 0;
    int32_t MaxX = 0;
    int32_t MaxY = 0;
};

namespace FLandscapeEditing
{
// Spawns an ALandscape at Transform (its scale turns quads into centimetres, e.g. 100) with
// ComponentCountX x ComponentCountY components of ComponentSizeQuads quads, attached to its root and placed
// at their section bases. Heights, when given, hold the whole landscape's samples row by row:
// (ComponentCountX*N+1) x (ComponentCountY*N+1), shared along component edges; flat (32768) when null. The
// components have no material instances until UpdateMaterialInstances runs. Null with a message when a count
// or the size is not positive or Heights has the wrong size.
ALandscape* CreateLandscape(UWorld* World, const FTransform& Transform, int32_t ComponentCountX,
                            int32_t ComponentCountY, int32_t ComponentSizeQuads,
                            const std::vector<uint16_t>* Heights = nullptr, std::string* OutError = nullptr);

// Adds a flat component to Proxy at the section base (in quads), attached to its root when it has one.
// Null when ComponentSizeQuads is not positive.
ULandscapeComponent* AddComponent(ALandscapeProxy* Proxy, int32_t SectionBaseX, int32_t SectionBaseY,
                                  int32_t ComponentSizeQuads);

// Paints (bHole) or clears the quads of Rect (clipped to the component). Clearing the last hole empties the
// visibility data. False when the component is not valid or the clipped rectangle is empty.
bool SetHoles(ULandscapeComponent* Component, const FLandscapeQuadRect& Rect, bool bHole);

// The "material resources ready" step: gives each component of Proxy one UMaterialInstanceConstant (a
// subobject of the component) whose parent is the component's OverrideMaterial, else the proxy's
// LandscapeMaterial. A component without either keeps its list. Returns how many components got an instance.
int32_t UpdateMaterialInstances(ALandscapeProxy* Proxy);
} // namespace FLandscapeEditing

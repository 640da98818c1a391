#pragma once

// Static mesh assets from mesh files: an imported mesh becomes a LOD's editor mesh description.

struct FImportedMesh;
struct FMeshDescription;

namespace FStaticMeshImport
{
// Fills Description from Mesh: positions, vertex instances (normal, UV channels, colour), triangles and their
// polygon group (the section's index).
void BuildMeshDescription(const FImportedMesh& Mesh, FMeshDescription& Description);

} // namespace FStaticMeshImport

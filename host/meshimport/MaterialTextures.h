#pragma once

// Reads the materials of an imported mesh's sections from the reader library's scene: the constant base
// colour and the base-colour texture (glTF pbrMetallicRoughness.baseColorTexture: an image file by relative
// URI, a data URI or a buffer view; OBJ map_Kd: an image file by relative path). Image files are read only
// from inside the mesh file's folder tree (ConfinedPath.h). A texture that cannot be read leaves its material
// without one and adds a message to Out.TextureWarnings; it never fails the import. Internal to the
// mesh-import room.

#include "meshimport/MeshImport.h"

#include <string>

struct aiScene;

// Fills Out.Materials (one per Out.Sections entry) and, with Options.bReadTextures, Out.Textures.
void ReadSectionMaterials(const aiScene& Scene, const std::string& MeshPath, bool bGltf,
                          const FMeshImportOptions& Options, FImportedMesh& Out);

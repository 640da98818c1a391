#pragma once

// Imports the skinned meshes of a file (glTF 2.0 skins are the tested kind) into one
// FImportedSkinnedMesh: the meshes bound to bones, their bone weights, the joint hierarchy and the
// inverse bind matrices, mapped into the editor's frame as static imports are (AxisMapping.h).
// Meshes of the file without a skin are left out (with a warning). Units are reported, not applied.

#include "meshimport/ImportedSkinnedMesh.h"
#include "meshimport/MeshImport.h"

#include <string>

// Reads Path into Out. On failure returns false, leaves Out empty and sets OutError to
// "Cannot import mesh file '<path>': <what is wrong>". Never throws.
bool ImportSkinnedMeshFile(const std::string& Path, const FMeshImportOptions& Options,
                           FImportedSkinnedMesh& Out, std::string& OutError);

// Whether the file reads and one of its meshes is bound to bones (reads the whole file).
bool MeshFileHasSkin(const std::string& Path);

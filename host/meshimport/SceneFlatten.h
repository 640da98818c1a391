#pragma once

// Copies the reader library's scene into an FImportedMesh: every triangle mesh the node hierarchy
// places, with the node's accumulated transform and the axis mapping baked in.

#include "meshimport/AxisMapping.h"
#include "meshimport/ImportedMesh.h"

#include <cstdint>
#include <string>

struct aiScene;

// Fails when a position, normal, texture coordinate or colour of any mesh is NaN or infinite.
// Run on the scene as read, before post-processing can merge or drop such values.
bool CheckSceneValuesFinite(const aiScene& Scene, std::string& OutError);

// Fills Out (expected empty) from a triangulated scene. Messages do not name the file.
bool FlattenScene(const aiScene& Scene, const FAxisMapping& Axes, uint64_t MaxTriangles, FImportedMesh& Out,
                  std::string& OutError);

#pragma once

// The result of importing a skinned mesh file: plain arrays in the editor's frame (X forward, Y right,
// Z up, left-handed), still in the file's units (multiply positions and translations by
// SourceUnitsToCentimetres for centimetres).
//
// - Vertices: one per vertex of the file's skinned meshes, in file order, mesh after mesh, all the
//   arrays below of the same length. They stand in the bind pose: where the skin puts them when every
//   bone is at its reference transform (for files whose inverse bind matrices match their joints).
// - Bones: parents before children. The reference pose is each bone's transform relative to its parent
//   bone (a root bone: relative to the mesh's space). Skinning a vertex v:
//     v' = sum over its influences of Weight * BoneToMesh[Bone] * InverseBind[Bone] * v
//   where BoneToMesh is the product of the bone's and its ancestors' transforms.
// - Triangles: three vertex indices each, grouped by material into Sections; in the editor frame
//   cross(P1 - P0, P2 - P0) points to the front side, as in the file.

#include "meshimport/ImportedMesh.h"

#include <cstdint>
#include <string>
#include <vector>

// A 4x4 matrix acting on column vectors: p' = M * p, M[Row][Column]; the translation is M[0..2][3].
struct FImportedMatrix
{
    double M[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

struct FImportedBone
{
    std::string Name;
    int32_t ParentIndex = -1;       // an earlier bone, or -1 for a root
    FImportedMatrix LocalReference; // the bone's rest transform relative to its parent bone
    FImportedMatrix InverseBind;    // mesh space to the bone's space in the bind pose
};

// Up to MaxInfluences bones per vertex, strongest first; unused slots have weight 0. Weights add up to 1.
struct FImportedInfluences
{
    static constexpr int MaxInfluences = 8;
    uint16_t Bones[MaxInfluences] = {};
    float Weights[MaxInfluences] = {};
};

struct FImportedSkinnedMesh
{
    std::vector<FImportedVector3> Positions;
    std::vector<FImportedVector3> Normals;          // unit length; zero where none could be had
    std::vector<FImportedVector3> Tangents;         // unit length, perpendicular to the normal
    std::vector<std::vector<FImportedVector2>> UVs; // [channel][vertex], origin at the top left
    std::vector<FImportedColor> Colors;             // empty when the file has no vertex colours
    std::vector<FImportedInfluences> Influences;

    std::vector<uint32_t> Triangles; // three vertex indices per triangle
    std::vector<FImportedMeshSection> Sections;
    std::vector<FImportedBone> Bones;

    double SourceUnitsToCentimetres = 1.0;
    std::string SourceFormat;
    std::vector<std::string> Warnings;

    size_t NumVertices() const { return Positions.size(); }
    size_t NumTriangles() const { return Triangles.size() / 3; }
};

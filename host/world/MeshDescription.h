#pragma once

// FMeshDescription: the editable form of a mesh, as an asset's source model holds it. Bulk arrays of plain
// math types, laid out per element kind:
//   vertices          - positions;
//   vertex instances  - a vertex seen from one triangle corner, with its normal, colour and texture
//                       coordinates (one array per channel); normals and colours are optional attributes: an
//                       empty array means the description has none;
//   triangles         - three vertex-instance indices each, and the polygon group (material slot) per
//   triangle.
// No object model here; the asset owns one per LOD outside its reflected settings.

#include "core/Math/Box.h"
#include "core/Math/Vector.h"
#include "core/Math/Vector2D.h"
#include "core/Math/Vector4.h"
#include "core/Name.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct FMeshDescription
{
    std::vector<FVector3f> VertexPositions;

    std::vector<int32_t> VertexInstanceVertices;
    std::vector<FVector3f> VertexInstanceNormals;
    std::vector<FVector4f> VertexInstanceColors;
    std::vector<std::vector<FVector2f>> VertexInstanceUVs; // [channel][vertex instance]

    std::vector<std::array<int32_t, 3>> TriangleVertexInstances;
    std::vector<int32_t> TrianglePolygonGroups;
    // The material slot name of each polygon group, by group index (may be shorter than NumPolygonGroups:
    // groups past its end are unnamed).
    std::vector<FName> PolygonGroupMaterialSlotNames;

    int32_t NumVertices() const { return static_cast<int32_t>(VertexPositions.size()); }
    int32_t NumVertexInstances() const { return static_cast<int32_t>(VertexInstanceVertices.size()); }
    int32_t NumTriangles() const { return static_cast<int32_t>(TriangleVertexInstances.size()); }
    int32_t NumUVChannels() const { return static_cast<int32_t>(VertexInstanceUVs.size()); }
    // Whether the optional attributes are present (one value per vertex instance).
    bool HasVertexInstanceNormals() const
    {
        return VertexInstanceNormals.size() == VertexInstanceVertices.size();
    }
    bool HasVertexInstanceColors() const
    {
        return VertexInstanceColors.size() == VertexInstanceVertices.size();
    }
    // Drops an optional attribute.
    void RemoveVertexInstanceNormals() { VertexInstanceNormals.clear(); }
    void RemoveVertexInstanceColors() { VertexInstanceColors.clear(); }
    // Polygon groups in use: one past the highest group index of any triangle.
    int32_t NumPolygonGroups() const;

    // Sets the number of texture-coordinate channels; new channels hold zeros for the existing instances.
    void SetNumUVChannels(int32_t NumChannels);
    int32_t AddVertex(const FVector3f& Position);
    // A new instance of Vertex with a zero normal, white colour (while those attributes are present) and zero
    // coordinates in every channel.
    int32_t AddVertexInstance(int32_t VertexIndex);
    int32_t AddTriangle(int32_t InstanceA, int32_t InstanceB, int32_t InstanceC, int32_t PolygonGroup = 0);
    void Empty();
    // The polygon group named MaterialSlotName (ignoring case), added after every group in use when none has
    // that name.
    int32_t FindOrAddPolygonGroup(FName MaterialSlotName);

    // The three vertex indices of a triangle.
    std::array<int32_t, 3> GetTriangleVertices(int32_t TriangleIndex) const;
    // The box around the positions, each multiplied by Scale (invalid for no vertices).
    FBox ComputeBoundingBox(const FVector& Scale = FVector::OneVector) const;
    // False with a message naming the first inconsistency (array sizes, indices out of range).
    bool Validate(std::string& OutError) const;
};

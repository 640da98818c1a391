#include "assets/StaticMeshImport.h"

#include "meshimport/ImportedMesh.h"
#include "meshimport/LargeBuffer.h"
#include "world/MeshDescription.h"

#include <algorithm>
#include <array>

namespace FStaticMeshImport
{
namespace
{
// Fills Out (emptied first) with Convert(Source[I]) for I < Count: one allocation, mapped before it is
// written, and no element initialised twice.
template <typename TOut, typename TConvert> void Fill(std::vector<TOut>& Out, size_t Count, TConvert Convert)
{
    Out = std::vector<TOut>();
    LargeBuffer::Reserve(Out, Count);
    for (size_t Index = 0; Index < Count; ++Index)
    {
        Out.emplace_back(Convert(Index));
    }
}
} // namespace

void BuildMeshDescription(const FImportedMesh& Mesh, FMeshDescription& Description)
{
    Description.Empty();
    Fill(Description.VertexPositions, Mesh.Positions.size(),
         [&](size_t Index)
         {
             const FImportedVector3& Position = Mesh.Positions[Index];
             return FVector3f(Position.X, Position.Y, Position.Z);
         });
    const size_t Instances = Mesh.NumInstances();
    Fill(Description.VertexInstanceVertices, Instances,
         [&](size_t Index) { return static_cast<int32_t>(Mesh.InstancePositions[Index]); });
    Fill(Description.VertexInstanceNormals, Instances,
         [&](size_t Index)
         {
             const FImportedVector3& Normal = Mesh.InstanceNormals[Index];
             return FVector3f(Normal.X, Normal.Y, Normal.Z);
         });
    Description.VertexInstanceUVs.resize(Mesh.InstanceUVs.size());
    for (size_t Channel = 0; Channel < Mesh.InstanceUVs.size(); ++Channel)
    {
        const std::vector<FImportedVector2>& Source = Mesh.InstanceUVs[Channel];
        Fill(Description.VertexInstanceUVs[Channel], Instances,
             [&](size_t Index) { return FVector2f(Source[Index].X, Source[Index].Y); });
    }
    // White where the file has no colours.
    const size_t Colors = std::min(Mesh.InstanceColors.size(), Instances);
    Fill(Description.VertexInstanceColors, Instances,
         [&](size_t Index)
         {
             if (Index >= Colors)
             {
                 return FVector4f(1, 1, 1, 1);
             }
             const FImportedColor& Color = Mesh.InstanceColors[Index];
             return FVector4f(Color.R, Color.G, Color.B, Color.A);
         });
    const size_t Triangles = Mesh.NumTriangles();
    Fill(Description.TriangleVertexInstances, Triangles,
         [&](size_t Triangle)
         {
             return std::array<int32_t, 3>{static_cast<int32_t>(Mesh.Triangles[Triangle * 3]),
                                           static_cast<int32_t>(Mesh.Triangles[Triangle * 3 + 1]),
                                           static_cast<int32_t>(Mesh.Triangles[Triangle * 3 + 2])};
         });
    Description.TrianglePolygonGroups = std::vector<int32_t>();
    LargeBuffer::Reserve(Description.TrianglePolygonGroups, Triangles);
    Description.TrianglePolygonGroups.assign(Triangles, 0);
    for (size_t Section = 0; Section < Mesh.Sections.size(); ++Section)
    {
        const FImportedMeshSection& Range = Mesh.Sections[Section];
        for (uint32_t Triangle = Range.FirstTriangle;
             Triangle < Range.FirstTriangle + Range.TriangleCount && Triangle < Triangles; ++Triangle)
        {
            Description.TrianglePolygonGroups[Triangle] = static_cast<int32_t>(Section);
        }
    }
}

} // namespace FStaticMeshImport

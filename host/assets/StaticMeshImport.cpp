#include "assets/StaticMeshImport.h"

#include "meshimport/ImportedMesh.h"
#include "world/MeshDescription.h"

namespace FStaticMeshImport
{
    void BuildMeshDescription(const FImportedMesh& Mesh, FMeshDescription& Description)
    {
        Description.Empty();
        Description.VertexPositions.resize(Mesh.Positions.size());
        for (size_t Index = 0; Index < Mesh.Positions.size(); ++Index)
        {
            const FImportedVector3& Position = Mesh.Positions[Index];
            Description.VertexPositions[Index] = FVector3f(Position.X, Position.Y, Position.Z);
        }
        const size_t Instances = Mesh.NumInstances();
        Description.VertexInstanceVertices.assign(Mesh.InstancePositions.begin(), Mesh.InstancePositions.end());
        Description.VertexInstanceNormals.resize(Instances);
        for (size_t Index = 0; Index < Instances; ++Index)
        {
            const FImportedVector3& Normal = Mesh.InstanceNormals[Index];
            Description.VertexInstanceNormals[Index] = FVector3f(Normal.X, Normal.Y, Normal.Z);
        }
        Description.VertexInstanceUVs.resize(Mesh.InstanceUVs.size());
        for (size_t Channel = 0; Channel < Mesh.InstanceUVs.size(); ++Channel)
        {
            std::vector<FVector2f>& UVs = Description.VertexInstanceUVs[Channel];
            UVs.resize(Instances);
            for (size_t Index = 0; Index < Instances; ++Index)
            {
                UVs[Index] = FVector2f(Mesh.InstanceUVs[Channel][Index].X, Mesh.InstanceUVs[Channel][Index].Y);
            }
        }
        Description.VertexInstanceColors.resize(Instances, FVector4f(1, 1, 1, 1));
        for (size_t Index = 0; Index < Mesh.InstanceColors.size() && Index < Instances; ++Index)
        {
            const FImportedColor& Color = Mesh.InstanceColors[Index];
            Description.VertexInstanceColors[Index] = FVector4f(Color.R, Color.G, Color.B, Color.A);
        }
        const size_t Triangles = Mesh.NumTriangles();
        Description.TriangleVertexInstances.resize(Triangles);
        Description.TrianglePolygonGroups.assign(Triangles, 0);
        for (size_t Triangle = 0; Triangle < Triangles; ++Triangle)
        {
            Description.TriangleVertexInstances[Triangle] = {static_cast<int32_t>(Mesh.Triangles[Triangle * 3]),
                                                             static_cast<int32_t>(Mesh.Triangles[Triangle * 3 + 1]),
                                                             static_cast<int32_t>(Mesh.Triangles[Triangle * 3 + 2])};
        }
        for (size_t Section = 0; Section < Mesh.Sections.size(); ++Section)
        {
            const FImportedMeshSection& Range = Mesh.Sections[Section];
            for (uint32_t Triangle = Range.FirstTriangle; Triangle < Range.FirstTriangle + Range.TriangleCount &&
                                                          Triangle < Triangles;
                 ++Triangle)
            {
                Description.TrianglePolygonGroups[Triangle] = static_cast<int32_t>(Section);
            }
        }
    }

}

#include "world/MeshDescription.h"

#include <algorithm>

int32_t FMeshDescription::NumPolygonGroups() const
{
    int32_t Highest = -1;
    for (const int32_t Group : TrianglePolygonGroups)
    {
        Highest = std::max(Highest, Group);
    }
    return Highest + 1;
}

void FMeshDescription::SetNumUVChannels(int32_t NumChannels)
{
    VertexInstanceUVs.resize(static_cast<size_t>(std::max(NumChannels, 0)),
                             std::vector<FVector2f>(VertexInstanceVertices.size(), FVector2f(0.0f, 0.0f)));
}

int32_t FMeshDescription::AddVertex(const FVector3f& Position)
{
    VertexPositions.push_back(Position);
    return NumVertices() - 1;
}

int32_t FMeshDescription::AddVertexInstance(int32_t VertexIndex)
{
    // An optional attribute that was removed stays absent.
    if (HasVertexInstanceNormals())
    {
        VertexInstanceNormals.push_back(FVector3f(0.0f, 0.0f, 0.0f));
    }
    if (HasVertexInstanceColors())
    {
        VertexInstanceColors.push_back(FVector4f(1.0f, 1.0f, 1.0f, 1.0f));
    }
    VertexInstanceVertices.push_back(VertexIndex);
    for (std::vector<FVector2f>& Channel : VertexInstanceUVs)
    {
        Channel.push_back(FVector2f(0.0f, 0.0f));
    }
    return NumVertexInstances() - 1;
}

int32_t FMeshDescription::AddTriangle(int32_t InstanceA, int32_t InstanceB, int32_t InstanceC,
                                      int32_t PolygonGroup)
{
    TriangleVertexInstances.push_back({InstanceA, InstanceB, InstanceC});
    TrianglePolygonGroups.push_back(PolygonGroup);
    return NumTriangles() - 1;
}

void FMeshDescription::Empty()
{
    *this = FMeshDescription();
}

int32_t FMeshDescription::FindOrAddPolygonGroup(FName MaterialSlotName)
{
    const auto Named = std::find(PolygonGroupMaterialSlotNames.begin(), PolygonGroupMaterialSlotNames.end(),
                                 MaterialSlotName);
    if (Named != PolygonGroupMaterialSlotNames.end())
    {
        return static_cast<int32_t>(Named - PolygonGroupMaterialSlotNames.begin());
    }
    const int32_t Group =
        std::max(NumPolygonGroups(), static_cast<int32_t>(PolygonGroupMaterialSlotNames.size()));
    PolygonGroupMaterialSlotNames.resize(static_cast<size_t>(Group) + 1);
    PolygonGroupMaterialSlotNames[static_cast<size_t>(Group)] = MaterialSlotName;
    return Group;
}

std::array<int32_t, 3> FMeshDescription::GetTriangleVertices(int32_t TriangleIndex) const
{
    const std::array<int32_t, 3>& Corners = TriangleVertexInstances[static_cast<size_t>(TriangleIndex)];
    return {VertexInstanceVertices[static_cast<size_t>(Corners[0])],
            VertexInstanceVertices[static_cast<size_t>(Corners[1])],
            VertexInstanceVertices[static_cast<size_t>(Corners[2])]};
}

FBox FMeshDescription::ComputeBoundingBox(const FVector& Scale) const
{
    FBox Box;
    for (const FVector3f& Position : VertexPositions)
    {
        Box += FVector(Position.X, Position.Y, Position.Z) * Scale;
    }
    return Box;
}

bool FMeshDescription::Validate(std::string& OutError) const
{
    const size_t Instances = VertexInstanceVertices.size();
    const auto Absent = [](size_t Size) { return Size == 0; };
    if ((VertexInstanceNormals.size() != Instances && !Absent(VertexInstanceNormals.size())) ||
        (VertexInstanceColors.size() != Instances && !Absent(VertexInstanceColors.size())))
    {
        OutError = "vertex instance arrays differ in length (" + std::to_string(Instances) + " vertices, " +
                   std::to_string(VertexInstanceNormals.size()) + " normals, " +
                   std::to_string(VertexInstanceColors.size()) + " colours)";
        return false;
    }
    for (size_t Channel = 0; Channel < VertexInstanceUVs.size(); ++Channel)
    {
        if (VertexInstanceUVs[Channel].size() != Instances)
        {
            OutError = "texture coordinate channel " + std::to_string(Channel) + " has " +
                       std::to_string(VertexInstanceUVs[Channel].size()) + " entries for " +
                       std::to_string(Instances) + " vertex instances";
            return false;
        }
    }
    for (size_t Index = 0; Index < Instances; ++Index)
    {
        if (VertexInstanceVertices[Index] < 0 || VertexInstanceVertices[Index] >= NumVertices())
        {
            OutError = "vertex instance " + std::to_string(Index) + " names vertex " +
                       std::to_string(VertexInstanceVertices[Index]) + " of " + std::to_string(NumVertices());
            return false;
        }
    }
    if (TrianglePolygonGroups.size() != TriangleVertexInstances.size())
    {
        OutError = "triangles and their polygon groups differ in length";
        return false;
    }
    for (size_t Triangle = 0; Triangle < TriangleVertexInstances.size(); ++Triangle)
    {
        for (const int32_t Corner : TriangleVertexInstances[Triangle])
        {
            if (Corner < 0 || static_cast<size_t>(Corner) >= Instances)
            {
                OutError = "triangle " + std::to_string(Triangle) + " names vertex instance " +
                           std::to_string(Corner) + " of " + std::to_string(Instances);
                return false;
            }
        }
        if (TrianglePolygonGroups[Triangle] < 0)
        {
            OutError = "triangle " + std::to_string(Triangle) + " has a negative polygon group";
            return false;
        }
    }
    OutError.clear();
    return true;
}

// Landscapes: the heightfield export (positions, triangles, normals, holes, LOD, frames, component choice),
// proxies without a root, and the editing helpers (holes, material instances) through undo.

#include "WorldFixture.h"

#include "object/Transaction.h"
#include "world/Landscape.h"
#include "world/LandscapeComponent.h"
#include "world/LandscapeEditing.h"
#include "world/Material.h"
#include "world/MaterialInstanceDynamic.h"
#include "world/MeshDescription.h"
#include "world/SceneComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

namespace
{
using EExportCoordinatesType = FRawMeshExportParams::EExportCoordinatesType;

FVector ToDouble(const FVector3f& V)
{
    return FVector(V.X, V.Y, V.Z);
}

// The quads (of Size local units) the triangles lie in, by the floor of their centres.
std::set<std::pair<int, int>> CoveredQuads(const FMeshDescription& Mesh, double Size)
{
    std::set<std::pair<int, int>> Quads;
    for (int32_t Triangle = 0; Triangle < Mesh.NumTriangles(); ++Triangle)
    {
        FVector Sum(0.0);
        for (const int32_t Vertex : Mesh.GetTriangleVertices(Triangle))
        {
            Sum += ToDouble(Mesh.VertexPositions[static_cast<size_t>(Vertex)]);
        }
        Quads.emplace(static_cast<int>(std::floor(Sum.X / 3.0 / Size)),
                      static_cast<int>(std::floor(Sum.Y / 3.0 / Size)));
    }
    return Quads;
}

// Every triangle faces the side its vertex normals point to.
void ExpectFrontSidesFollowNormals(const FMeshDescription& Mesh)
{
    for (int32_t Triangle = 0; Triangle < Mesh.NumTriangles(); ++Triangle)
    {
        const auto V = Mesh.GetTriangleVertices(Triangle);
        const FVector P0 = ToDouble(Mesh.VertexPositions[static_cast<size_t>(V[0])]);
        const FVector Face =
            FVector::CrossProduct(ToDouble(Mesh.VertexPositions[static_cast<size_t>(V[1])]) - P0,
                                  ToDouble(Mesh.VertexPositions[static_cast<size_t>(V[2])]) - P0);
        const int32_t Corner = Mesh.TriangleVertexInstances[static_cast<size_t>(Triangle)][0];
        EXPECT_GT(
            FVector::DotProduct(Face, ToDouble(Mesh.VertexInstanceNormals[static_cast<size_t>(Corner)])), 0.0)
            << "triangle " << Triangle;
    }
}

class LandscapeTest : public WorldTest
{
  protected:
    ALandscape* Make(int32_t CountX, int32_t CountY, int32_t Quads,
                     const FTransform& Transform = FTransform::Identity,
                     const std::vector<uint16_t>* Heights = nullptr)
    {
        std::string Error;
        ALandscape* Landscape =
            FLandscapeEditing::CreateLandscape(World, Transform, CountX, CountY, Quads, Heights, &Error);
        EXPECT_NE(Landscape, nullptr) << Error;
        return Landscape;
    }
    static FMeshDescription Export(const ALandscapeProxy* Proxy, FRawMeshExportParams Params = {})
    {
        FMeshDescription Mesh;
        std::string Error;
        EXPECT_TRUE(Proxy->ExportToRawMesh(Params, Mesh, Error)) << Error;
        std::string Invalid;
        EXPECT_TRUE(Mesh.Validate(Invalid)) << Invalid;
        return Mesh;
    }
};
} // namespace

TEST_F(LandscapeTest, AFlatComponentExportsItsGridAsTwoUpwardTrianglesPerQuad)
{
    const FTransform Placement(FQuat::Identity, FVector(1000, -500, 20), FVector(100, 100, 100));
    ALandscape* Landscape = Make(1, 1, 2, Placement);
    ASSERT_NE(Landscape, nullptr);
    EXPECT_EQ(Landscape->GetRootComponent()->GetName(), "RootComponent0");
    ULandscapeComponent* Component = Landscape->LandscapeComponents.at(0);
    EXPECT_EQ(Component->GetLandscapeProxy(), Landscape);
    EXPECT_TRUE(Component->MaterialInstances.empty());

    const FMeshDescription Mesh = Export(Landscape);
    ASSERT_EQ(Mesh.NumVertices(), 9);
    EXPECT_EQ(Mesh.NumTriangles(), 8);
    std::set<std::tuple<float, float, float>> Positions;
    for (const FVector3f& P : Mesh.VertexPositions)
    {
        Positions.emplace(P.X, P.Y, P.Z);
    }
    std::set<std::tuple<float, float, float>> Expected;
    for (int X = 0; X <= 2; ++X)
    {
        for (int Y = 0; Y <= 2; ++Y)
        {
            Expected.emplace(1000.0f + 100.0f * X, -500.0f + 100.0f * Y, 20.0f);
        }
    }
    EXPECT_EQ(Positions, Expected);
    for (size_t Instance = 0; Instance < Mesh.VertexInstanceNormals.size(); ++Instance)
    {
        EXPECT_EQ(ToDouble(Mesh.VertexInstanceNormals[Instance]), FVector(0, 0, 1));
        const FVector3f& P = Mesh.VertexPositions[static_cast<size_t>(Mesh.VertexInstanceVertices[Instance])];
        const FVector2f& UV = Mesh.VertexInstanceUVs.at(0)[Instance]; // local quads
        EXPECT_EQ(UV, FVector2f((P.X - 1000.0f) / 100.0f, (P.Y + 500.0f) / 100.0f));
    }
    ExpectFrontSidesFollowNormals(Mesh);
    EXPECT_EQ(Mesh.PolygonGroupMaterialSlotNames, std::vector<FName>{"LandscapeMat"});
    EXPECT_EQ(Mesh.NumPolygonGroups(), 1);
}

TEST_F(LandscapeTest, HeightsAndNormalsFollowTheHeightfieldAndTheProxyScale)
{
    // A 4 x 4 quad component rising one local unit per quad along X: Z = X.
    std::vector<uint16_t> Heights;
    for (int Y = 0; Y <= 4; ++Y)
    {
        for (int X = 0; X <= 4; ++X)
        {
            Heights.push_back(static_cast<uint16_t>(32768 + 128 * X));
        }
    }
    const FTransform Squashed(FQuat::Identity, FVector(0.0), FVector(100, 100, 50));
    ALandscape* Landscape = Make(1, 1, 4, Squashed, &Heights);
    ASSERT_NE(Landscape, nullptr);
    ULandscapeComponent* Component = Landscape->LandscapeComponents.at(0);
    EXPECT_FLOAT_EQ(Component->GetHeight(3, 1), 3.0f);
    EXPECT_FLOAT_EQ(Component->GetHeight(9, -2), 4.0f); // clamped to the grid

    FRawMeshExportParams Relative;
    Relative.ExportCoordinatesType = EExportCoordinatesType::RelativeToProxy;
    const FMeshDescription Local = Export(Landscape, Relative);
    const FMeshDescription World = Export(Landscape);
    ASSERT_EQ(Local.NumVertexInstances(), World.NumVertexInstances());
    for (int32_t Instance = 0; Instance < Local.NumVertexInstances(); ++Instance)
    {
        const FVector P = ToDouble(Local.VertexPositions[static_cast<size_t>(
            Local.VertexInstanceVertices[static_cast<size_t>(Instance)])]);
        EXPECT_DOUBLE_EQ(P.Z, P.X);
        // The slope is 1 locally, so the local normal is (-1, 0, 1)/sqrt 2; under scale (100, 100, 50) the
        // world surface rises 50 per 100, so its normal is (-1, 0, 2)/sqrt 5.
        EXPECT_TRUE(ToDouble(Local.VertexInstanceNormals[static_cast<size_t>(Instance)])
                        .Equals(FVector(-1, 0, 1) / std::sqrt(2.0), 1e-6));
        EXPECT_TRUE(ToDouble(World.VertexInstanceNormals[static_cast<size_t>(Instance)])
                        .Equals(FVector(-1, 0, 2) / std::sqrt(5.0), 1e-6));
    }
    ExpectFrontSidesFollowNormals(World);
}

TEST_F(LandscapeTest, AbsoluteOutputIsTheProxyTransformOfTheRelativeOutput)
{
    const FTransform Placement(FRotator(0, 90, 0).Quaternion(), FVector(50, 60, 70), FVector(100, -100, 100));
    ALandscape* Landscape = Make(2, 1, 2, Placement);
    ASSERT_NE(Landscape, nullptr);
    ASSERT_TRUE(FLandscapeEditing::SetHoles(Landscape->LandscapeComponents[1], {0, 0, 1, 1}, true));
    FRawMeshExportParams Relative;
    Relative.ExportCoordinatesType = EExportCoordinatesType::RelativeToProxy;
    const FMeshDescription Local = Export(Landscape, Relative);
    const FMeshDescription World = Export(Landscape);
    ASSERT_EQ(Local.NumVertices(), World.NumVertices());
    EXPECT_EQ(Local.NumTriangles(), 2 * (8 - 1));
    for (int32_t Vertex = 0; Vertex < Local.NumVertices(); ++Vertex)
    {
        const FVector Expected =
            Placement.TransformPosition(ToDouble(Local.VertexPositions[static_cast<size_t>(Vertex)]));
        EXPECT_TRUE(ToDouble(World.VertexPositions[static_cast<size_t>(Vertex)]).Equals(Expected, 1e-3));
    }
    // The mirroring scale reverses the winding, so the front sides stay on the side of the normals.
    ExpectFrontSidesFollowNormals(Local);
    ExpectFrontSidesFollowNormals(World);
}

TEST_F(LandscapeTest, HolesRemoveExactlyThePaintedQuadsAtEveryLOD)
{
    ALandscape* Landscape = Make(1, 1, 4);
    ASSERT_NE(Landscape, nullptr);
    ULandscapeComponent* Component = Landscape->LandscapeComponents.at(0);
    ASSERT_TRUE(FLandscapeEditing::SetHoles(Component, {1, 2, 2, 3}, true));
    ASSERT_TRUE(FLandscapeEditing::SetHoles(Component, {3, 3, 9, 9}, true));  // clipped to the component
    EXPECT_FALSE(FLandscapeEditing::SetHoles(Component, {4, 0, 6, 2}, true)); // nothing left after clipping
    EXPECT_TRUE(Component->IsHole(1, 2));
    EXPECT_TRUE(Component->IsHole(3, 3));
    EXPECT_FALSE(Component->IsHole(2, 2));
    EXPECT_FALSE(Component->IsHole(4, 4));

    std::set<std::pair<int, int>> Quads;
    for (int X = 0; X < 4; ++X)
    {
        for (int Y = 0; Y < 4; ++Y)
        {
            if (!(X == 1 && Y == 2) && !(X == 3 && Y == 3))
            {
                Quads.emplace(X, Y);
            }
        }
    }
    const FMeshDescription Full = Export(Landscape);
    EXPECT_EQ(Full.NumTriangles(), 2 * 14);
    EXPECT_EQ(CoveredQuads(Full, 1.0), Quads);
    EXPECT_EQ(Full.NumVertices(), 25 - 1); // the corner (4, 4) belongs to the holed quad alone

    // At LOD 1 a LOD-quad covers 2 x 2 quads: both holes fall in different LOD-quads, leaving two of four.
    FRawMeshExportParams Coarse;
    Coarse.ExportLOD = 1;
    const FMeshDescription Half = Export(Landscape, Coarse);
    EXPECT_EQ(Half.NumTriangles(), 4);
    EXPECT_EQ(CoveredQuads(Half, 2.0), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}}));

    // Clearing every hole empties the visibility data.
    ASSERT_TRUE(FLandscapeEditing::SetHoles(Component, {0, 0, 4, 4}, false));
    EXPECT_TRUE(Component->VisibilityData.empty());
    EXPECT_EQ(Export(Landscape).NumTriangles(), 32);
}

TEST_F(LandscapeTest, LODSamplesEveryPowerOfTwoLineKeepsTheLastAndIsClamped)
{
    struct FCase
    {
        int32_t Quads, LOD;
        std::vector<int32_t> Lines;
    };
    const FCase Cases[] = {
        {2, 1, {0, 2}},    {4, 1, {0, 2, 4}}, {4, 2, {0, 4}}, {4, 7, {0, 4}},        {7, 1, {0, 2, 4, 6, 7}},
        {7, 2, {0, 4, 7}}, {7, 3, {0, 4, 7}}, {1, 3, {0, 1}}, {3, -2, {0, 1, 2, 3}}, {63, 5, {0, 32, 63}},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(LandscapeMeshExport::SampledLines(Case.Quads, Case.LOD), Case.Lines)
            << Case.Quads << " quads at LOD " << Case.LOD;
    }

    // LOD 1 halves the resolution of a 4 x 4 component: 3 x 3 samples at 0, 2, 4.
    ALandscape* Landscape = Make(1, 1, 4);
    ASSERT_NE(Landscape, nullptr);
    FRawMeshExportParams Params;
    Params.ExportLOD = 1;
    Params.ExportCoordinatesType = EExportCoordinatesType::RelativeToProxy;
    const FMeshDescription Mesh = Export(Landscape, Params);
    EXPECT_EQ(Mesh.NumVertices(), 9);
    EXPECT_EQ(Mesh.NumTriangles(), 8);
    for (const FVector3f& P : Mesh.VertexPositions)
    {
        EXPECT_EQ(static_cast<int>(P.X) % 2, 0);
        EXPECT_EQ(static_cast<int>(P.Y) % 2, 0);
    }
}

TEST_F(LandscapeTest, OnlyTheChosenComponentsOfThisProxyExportAndBadOnesAppendNothing)
{
    ALandscape* Landscape = Make(2, 1, 2);
    ALandscape* Other = Make(1, 1, 2);
    ASSERT_TRUE(Landscape && Other);
    ULandscapeComponent* Second = Landscape->LandscapeComponents.at(1);
    EXPECT_EQ(Second->SectionBaseX, 2);

    FRawMeshExportParams Params;
    Params.ComponentsToExport = std::vector<ULandscapeComponent*>{Second};
    const FMeshDescription Mesh = Export(Landscape, Params);
    EXPECT_EQ(Mesh.NumTriangles(), 8);
    for (const FVector3f& P : Mesh.VertexPositions)
    {
        EXPECT_GE(P.X, 2.0f);
        EXPECT_LE(P.X, 4.0f);
    }
    EXPECT_EQ(Export(Landscape).NumTriangles(), 16);

    // Appending: a second export adds to what is there, in the same named group.
    FMeshDescription Both = Mesh;
    Both.FindOrAddPolygonGroup("Rock");
    ASSERT_TRUE(Landscape->ExportToRawMesh(Params, Both));
    EXPECT_EQ(Both.NumTriangles(), 16);
    EXPECT_EQ(Both.NumPolygonGroups(), 1);

    struct FBad
    {
        const char* Name;
        std::vector<ULandscapeComponent*> Components;
    };
    ULandscapeComponent* Broken = Landscape->LandscapeComponents.at(0);
    const FBad Cases[] = {
        {"another proxy's component", {Second, Other->LandscapeComponents.at(0)}},
        {"a null component", {nullptr}},
        {"wrong height data", {Second, Broken}},
    };
    Broken->HeightData.pop_back();
    for (const FBad& Case : Cases)
    {
        FMeshDescription Kept = Mesh;
        FRawMeshExportParams Bad;
        Bad.ComponentsToExport = Case.Components;
        std::string Error;
        EXPECT_FALSE(Landscape->ExportToRawMesh(Bad, Kept, Error)) << Case.Name;
        EXPECT_FALSE(Error.empty()) << Case.Name;
        EXPECT_EQ(Kept.VertexPositions, Mesh.VertexPositions) << Case.Name;
        EXPECT_EQ(Kept.PolygonGroupMaterialSlotNames, Mesh.PolygonGroupMaterialSlotNames) << Case.Name;
    }
    FMeshDescription Untouched;
    EXPECT_FALSE(Landscape->ExportToRawMesh({}, Untouched)); // every component, one of them broken
    EXPECT_EQ(Untouched.NumVertices(), 0);
    EXPECT_EQ(Broken->GetHeight(1, 1), 0.0f);
}

TEST_F(LandscapeTest, AProxyWithoutRootPlacesItsComponentsInTheWorldFrame)
{
    ALandscapeProxy* Proxy = World->SpawnActor<ALandscapeProxy>();
    ASSERT_NE(Proxy, nullptr);
    EXPECT_EQ(Proxy->GetRootComponent(), nullptr);
    ULandscapeComponent* Component = FLandscapeEditing::AddComponent(Proxy, 4, -2, 2);
    ASSERT_NE(Component, nullptr);
    EXPECT_EQ(Component->GetAttachParent(), nullptr);
    Component->HeightData[0] = 32768 + 256;

    FRawMeshExportParams Relative;
    Relative.ExportCoordinatesType = EExportCoordinatesType::RelativeToProxy;
    const FMeshDescription Absolute = Export(Proxy);
    EXPECT_EQ(Absolute.VertexPositions, Export(Proxy, Relative).VertexPositions);
    EXPECT_NE(
        std::find(Absolute.VertexPositions.begin(), Absolute.VertexPositions.end(), FVector3f(4, -2, 2)),
        Absolute.VertexPositions.end());
    EXPECT_NE(std::find(Absolute.VertexPositions.begin(), Absolute.VertexPositions.end(), FVector3f(6, 0, 0)),
              Absolute.VertexPositions.end());
}

TEST_F(LandscapeTest, MaterialInstancesAreMadeOnRequestAndEditsUndo)
{
    ALandscape* Landscape = Make(2, 1, 2);
    ASSERT_NE(Landscape, nullptr);
    EXPECT_EQ(FLandscapeEditing::UpdateMaterialInstances(Landscape), 0); // no material to parent them to
    UMaterial* Grass = NewObject<UMaterial>();
    UMaterial* Rock = NewObject<UMaterial>();
    Landscape->LandscapeMaterial = Grass;
    Landscape->LandscapeComponents[1]->OverrideMaterial = Rock;
    EXPECT_EQ(FLandscapeEditing::UpdateMaterialInstances(Landscape), 2);
    UMaterialInstanceConstant* First = Landscape->LandscapeComponents[0]->MaterialInstances.at(0);
    EXPECT_EQ(First->GetParent(), Grass);
    EXPECT_EQ(First->GetOuter(), Landscape->LandscapeComponents[0]);
    EXPECT_EQ(Landscape->LandscapeComponents[1]->MaterialInstances.at(0)->GetBaseMaterial(), Rock);
    EXPECT_EQ(Landscape->LandscapeComponents[0]->GetMaterial(0), First);
    EXPECT_EQ(FLandscapeEditing::UpdateMaterialInstances(Landscape), 2);
    EXPECT_EQ(Landscape->LandscapeComponents[0]->MaterialInstances,
              std::vector<UMaterialInstanceConstant*>{First});

    UMaterialInstanceDynamic* Dynamic =
        UMaterialInstanceDynamic::Create(First, Landscape->LandscapeComponents[0]);
    ASSERT_NE(Dynamic, nullptr);
    EXPECT_TRUE(Dynamic->HasAnyFlags(RF_Transient));
    EXPECT_EQ(Dynamic->GetBaseMaterial(), Grass);
    EXPECT_EQ(UMaterialInstanceDynamic::Create(nullptr, nullptr), nullptr);

    ULandscapeComponent* Component = Landscape->LandscapeComponents[0];
    {
        FScopedTransaction Transaction("Paint holes");
        ASSERT_TRUE(FLandscapeEditing::SetHoles(Component, {0, 0, 1, 2}, true));
    }
    EXPECT_TRUE(Component->IsHole(0, 1));
    ASSERT_TRUE(FTransactionBuffer::Get().Undo());
    EXPECT_TRUE(Component->VisibilityData.empty());
    ASSERT_TRUE(FTransactionBuffer::Get().Redo());
    EXPECT_TRUE(Component->IsHole(0, 1));
}

TEST_F(LandscapeTest, CreateLandscapeRefusesBadSizes)
{
    std::string Error;
    const std::vector<uint16_t> Short(8, 32768);
    EXPECT_EQ(FLandscapeEditing::CreateLandscape(World, FTransform::Identity, 0, 1, 2, nullptr, &Error),
              nullptr);
    EXPECT_NE(Error.find("positive"), std::string::npos) << Error;
    EXPECT_EQ(FLandscapeEditing::CreateLandscape(World, FTransform::Identity, 1, 1, 2, &Short, &Error),
              nullptr);
    EXPECT_NE(Error.find("3 x 3"), std::string::npos) << Error;
    EXPECT_TRUE(World->GetActors().empty());
}

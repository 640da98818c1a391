// Static mesh render data as the mesh build makes it: positions times the build scale, packed tangent Z and
// texture coordinates in either precision, 16-bit or 32-bit indices, the rebuild on a settings edit, and
// meshes whose buffers are no longer on the CPU. Transient textures: creation, locked mips and the resource
// update.

#include "object/Class.h"
#include "object/PropertyEdit.h"
#include "world/StaticMesh.h"
#include "world/Texture.h"
#include "world/TexturePlatformData.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// A mesh of Quads quads in a row (4 vertices each, UVs in two channels), normals along +Z.
UStaticMesh* MakeStripMesh(int32_t Quads, const FVector& BuildScale = FVector::OneVector)
{
    UStaticMesh* Mesh = NewObject<UStaticMesh>();
    FStaticMeshSourceModel& Model = Mesh->AddSourceModel();
    Model.BuildSettings.BuildScale3D = BuildScale;
    FMeshDescription& Description = *Model.GetMeshDescription();
    Description.SetNumUVChannels(2);
    for (int32_t Quad = 0; Quad < Quads; ++Quad)
    {
        int32_t Instances[4];
        for (int32_t Corner = 0; Corner < 4; ++Corner)
        {
            const float X = static_cast<float>(Quad + (Corner & 1));
            const float Y = static_cast<float>(Corner >> 1);
            Instances[Corner] = Description.AddVertexInstance(Description.AddVertex(FVector3f(X, Y, 0)));
            Description.VertexInstanceNormals[static_cast<size_t>(Instances[Corner])] = FVector3f(0, 0, 1);
            Description.VertexInstanceUVs[0][static_cast<size_t>(Instances[Corner])] =
                FVector2f(X / 3.0f, Y + 0.1f);
        }
        Description.AddTriangle(Instances[0], Instances[2], Instances[1]);
        Description.AddTriangle(Instances[1], Instances[2], Instances[3]);
    }
    Mesh->Build();
    return Mesh;
}
} // namespace

TEST(StaticMeshRenderData, PacksPositionsTangentsAndTexCoordsInEitherPrecision)
{
    UStaticMesh* Mesh = MakeStripMesh(2, FVector(2, 1, 1));
    ASSERT_NE(Mesh->GetRenderData(), nullptr);
    ASSERT_EQ(Mesh->GetRenderData()->LODResources.size(), 1u);
    const FStaticMeshLODResources& LOD = *Mesh->GetRenderData()->LODResources[0];
    EXPECT_EQ(LOD.GetNumVertices(), 8);
    EXPECT_EQ(LOD.GetNumTriangles(), 4);
    EXPECT_EQ(LOD.VertexBuffers.PositionVertexBuffer.VertexPosition(5),
              FVector3f(4, 0, 0)); // x 2 by the build
    const FStaticMeshVertexBuffer& Vertices = LOD.VertexBuffers.StaticMeshVertexBuffer;
    EXPECT_EQ(Vertices.GetNumTexCoords(), 2u);
    EXPECT_FALSE(Vertices.GetUseHighPrecisionTangentBasis());
    EXPECT_FALSE(Vertices.GetUseFullPrecisionUVs());
    const FPackedNormal8 Normal = Vertices.VertexTangentZDefaultPrecision(3);
    EXPECT_EQ((std::array<int8_t, 4>{Normal.X, Normal.Y, Normal.Z, Normal.W}),
              (std::array<int8_t, 4>{0, 0, 127, 127}));
    EXPECT_EQ(Vertices.VertexUVHalfPrecision(1, 0).X, FFloat16(1.0f / 3.0f));
    EXPECT_EQ(Vertices.VertexUVHalfPrecision(1, 1).Y.GetFloat(), 0.0f);
    EXPECT_FALSE(LOD.IndexBuffer.Is32Bit());
    const FIndexArrayView Indices = LOD.IndexBuffer.GetArrayView();
    ASSERT_EQ(Indices.Num(), 12);
    EXPECT_EQ((std::array<uint32_t, 3>{Indices[3], Indices[4], Indices[5]}),
              (std::array<uint32_t, 3>{1, 2, 3}));

    // An edit of the build settings, with its notifications, rebuilds in the other precision.
    FPropertyEdit::NotifyAround(Mesh, Mesh->GetClass()->FindProperty("SourceModels"),
                                [&]
                                {
                                    Mesh->SourceModels[0].BuildSettings.bUseHighPrecisionTangentBasis = true;
                                    Mesh->SourceModels[0].BuildSettings.bUseFullPrecisionUVs = true;
                                });
    const FStaticMeshLODResources& Rebuilt = *Mesh->GetRenderData()->LODResources[0];
    const FStaticMeshVertexBuffer& Precise = Rebuilt.VertexBuffers.StaticMeshVertexBuffer;
    ASSERT_TRUE(Precise.GetUseHighPrecisionTangentBasis());
    ASSERT_TRUE(Precise.GetUseFullPrecisionUVs());
    EXPECT_EQ(Precise.VertexTangentZHighPrecision(3).Z, 32767);
    EXPECT_EQ(Precise.VertexUVFullPrecision(1, 0), FVector2f(1.0f / 3.0f, 0.1f));
}

TEST(StaticMeshRenderData, IndicesPastSixteenBitsAreStoredInThirtyTwo)
{
    FRawStaticIndexBuffer Buffer;
    Buffer.SetIndices({0, 65535, 7}, EIndexBufferStride::AutoDetect);
    EXPECT_FALSE(Buffer.Is32Bit());
    EXPECT_EQ(Buffer.GetArrayView()[1], 65535u);
    Buffer.SetIndices({0, 65536, 7}, EIndexBufferStride::Force16Bit);
    EXPECT_TRUE(Buffer.Is32Bit());
    EXPECT_EQ(Buffer.GetArrayView()[1], 65536u);
    Buffer.SetIndices({0, 1, 2}, EIndexBufferStride::Force32Bit);
    EXPECT_TRUE(Buffer.GetArrayView().Is32Bit());

    // A mesh of more than 65,536 render vertices builds 32-bit indices by itself.
    UStaticMesh* Mesh = MakeStripMesh(16385);
    const FStaticMeshLODResources& LOD = *Mesh->GetRenderData()->LODResources[0];
    EXPECT_TRUE(LOD.IndexBuffer.Is32Bit());
    EXPECT_EQ(LOD.IndexBuffer.GetArrayView()[LOD.IndexBuffer.GetNumIndices() - 1], 65539u);
}

TEST(StaticMeshRenderData, MissingNormalsAreRecomputedAndCpuDataCanBeReleased)
{
    UStaticMesh* Mesh = MakeStripMesh(1);
    Mesh->GetMeshDescription(0)->RemoveVertexInstanceNormals();
    Mesh->Build();
    const FStaticMeshLODResources& LOD = *Mesh->GetRenderData()->LODResources[0];
    const FPackedNormal8 Normal = LOD.VertexBuffers.StaticMeshVertexBuffer.VertexTangentZDefaultPrecision(0);
    EXPECT_EQ(std::abs(Normal.Z), 127);
    EXPECT_TRUE(LOD.HasCPUData());

    Mesh->ReleaseCPURenderData();
    EXPECT_FALSE(LOD.HasCPUData());
    EXPECT_FALSE(LOD.VertexBuffers.PositionVertexBuffer.GetAllowCPUAccess());
    EXPECT_EQ(LOD.IndexBuffer.GetArrayView().GetData(), nullptr);
    Mesh->Build();
    EXPECT_TRUE(Mesh->GetRenderData()->LODResources[0]->HasCPUData());
}

TEST(TransientTexture, CreatesLocksAndUpdatesItsResource)
{
    UTexture2D* Texture = UTexture2D::CreateTransient(3, 2, PF_A32B32G32R32F);
    ASSERT_NE(Texture, nullptr);
    EXPECT_TRUE(Texture->HasAnyFlags(RF_Transient));
    FTexturePlatformData* Data = Texture->GetPlatformData();
    ASSERT_NE(Data, nullptr);
    ASSERT_EQ(Data->Mips.size(), 1u);
    FByteBulkData& Bulk = Data->Mips[0].BulkData;
    EXPECT_EQ(Bulk.GetBulkDataSize(), 3 * 2 * 16);
    float* Texels = static_cast<float*>(Bulk.Lock(LOCK_READ_WRITE));
    ASSERT_NE(Texels, nullptr);
    EXPECT_EQ(Bulk.Lock(LOCK_READ_WRITE), nullptr); // one holder at a time
    EXPECT_EQ(Texels[5], 0.0f);                     // created as zero bytes
    Texels[4 * 5 + 2] = 7.5f;
    EXPECT_FALSE(Texture->UpdateResource()); // not while locked
    Bulk.Unlock();
    EXPECT_FALSE(Texture->HasPixels());
    ASSERT_TRUE(Texture->UpdateResource());
    ASSERT_TRUE(Texture->HasPixels());
    float Drawn = 0.0f;
    std::memcpy(&Drawn, Texture->GetMips()[0].Bytes.data() + (4 * 5 + 2) * sizeof(float), sizeof(float));
    EXPECT_EQ(Drawn, 7.5f);

    const uint8_t Image[4] = {1, 2, 3, 4};
    UTexture2D* Colour = UTexture2D::CreateTransient(1, 1, PF_B8G8R8A8, FName("Dot"), Image);
    ASSERT_NE(Colour, nullptr);
    EXPECT_EQ(Colour->GetName(), "Dot");
    EXPECT_EQ(Colour->GetPlatformData()->Mips[0].BulkData.GetBytes()[2], 3);

    EXPECT_EQ(UTexture2D::CreateTransient(0, 4), nullptr);
    EXPECT_EQ(UTexture2D::CreateTransient(4, 4, PF_Unknown), nullptr);
    EXPECT_EQ(UTexture2D::CreateTransient(2, 2, PF_B8G8R8A8, NAME_None, Image), nullptr); // 4 bytes for 16
}

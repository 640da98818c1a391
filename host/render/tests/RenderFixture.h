#pragma once

// A world with simple coloured meshes, views into it and renders through the registered renderer.

#include "WorldFixture.h"
#include "render/RendererModule.h"
#include "world/Actor.h"
#include "world/Material.h"
#include "world/MinimalViewInfo.h"
#include "world/SceneRenderer.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshActor.h"
#include "world/StaticMeshComponent.h"

#include <set>

class RenderTest : public WorldTest
{
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        ASSERT_TRUE(IsRendererRegistered()) << "the render room registers its renderer when it loads";
    }

    static UMaterial* Paint(const FLinearColor& Color)
    {
        UMaterial* Material = NewObject<UMaterial>();
        Material->BaseColor = Color;
        return Material;
    }

    // A square of side 1 centred on the origin in the XY plane, facing +Z, with UVs and normals.
    static UStaticMesh* Square()
    {
        UStaticMesh* Mesh = NewObject<UStaticMesh>();
        FMeshDescription& D = *Mesh->AddSourceModel().GetMeshDescription();
        D.SetNumUVChannels(1);
        const FVector3f Corners[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        for (const FVector3f& Corner : Corners)
        {
            D.AddVertexInstance(D.AddVertex(Corner));
        }
        D.VertexInstanceNormals.assign(4, FVector3f(0, 0, 1));
        D.AddTriangle(0, 1, 2);
        D.AddTriangle(0, 2, 3);
        Mesh->AddMaterial(nullptr, "Surface");
        return Mesh;
    }

    // A cube of side 1 centred on the origin (no normals: the renderer uses the faces').
    static UStaticMesh* Cube()
    {
        UStaticMesh* Mesh = NewObject<UStaticMesh>();
        FMeshDescription& D = *Mesh->AddSourceModel().GetMeshDescription();
        for (int Corner = 0; Corner < 8; ++Corner)
        {
            D.AddVertexInstance(D.AddVertex(
                FVector3f(Corner & 1 ? 0.5f : -0.5f, Corner & 2 ? 0.5f : -0.5f, Corner & 4 ? 0.5f : -0.5f)));
        }
        const int Faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& F : Faces)
        {
            D.AddTriangle(F[0], F[1], F[2]);
            D.AddTriangle(F[0], F[2], F[3]);
        }
        Mesh->AddMaterial(nullptr, "Surface");
        return Mesh;
    }

    AStaticMeshActor* Place(UStaticMesh* Mesh, const FTransform& Transform, UMaterial* Material = nullptr)
    {
        AStaticMeshActor* Actor = World->SpawnActor<AStaticMeshActor>(&Transform);
        Actor->GetStaticMeshComponent()->SetStaticMesh(Mesh);
        if (Material)
        {
            Actor->GetStaticMeshComponent()->SetMaterial(0, Material);
        }
        return Actor;
    }

    FSceneRenderView MakeView(const FVector& Location, const FRotator& Rotation, int32_t Width,
                              int32_t Height, float FOV = 90.0f)
    {
        FSceneRenderView View;
        View.World = World;
        View.Location = Location;
        View.Rotation = Rotation.Quaternion();
        View.Width = Width;
        View.Height = Height;
        View.NearClippingPlane = 10.0f;
        const double Half = FOV * UE_PI / 360.0;
        View.ProjectionMatrix =
            MakeReversedZPerspectiveMatrix(Half, Half, 1.0, double(Width) / Height, 10.0, 10.0);
        return View;
    }

    static FSceneRenderImage Render(const FSceneRenderView& View, ESceneRenderPass Pass)
    {
        FSceneRenderImage Image;
        std::string Error;
        EXPECT_TRUE(FSceneRendererRegistry::Get()->Render(View, Pass, Image, Error)) << Error;
        return Image;
    }

    // The components an object-id render shows.
    static std::set<const UPrimitiveComponent*> Drawn(const FSceneRenderView& View)
    {
        std::set<const UPrimitiveComponent*> Result;
        for (const FSceneObjectLegendEntry& Entry : Render(View, ESceneRenderPass::ObjectId).Legend)
        {
            Result.insert(Entry.Component);
        }
        return Result;
    }
};

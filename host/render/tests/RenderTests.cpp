#include "RenderFixture.h"
#include "TwoBoneSkeletalMesh.h"
#include "render/RayTracedSceneRenderer.h"
#include "render/RenderSceneCache.h"
#include "render/SurfaceShading.h"
#include "world/CameraActor.h"
#include "world/DirectionalLight.h"
#include "world/DirectionalLightComponent.h"
#include "world/InstancedStaticMeshComponent.h"
#include "world/Landscape.h"
#include "world/LandscapeComponent.h"
#include "world/LandscapeEditing.h"
#include "world/SceneCapture.h"
#include "world/SceneCaptureComponent2D.h"
#include "world/SkeletalMeshActor.h"
#include "world/SkeletalMeshComponent.h"
#include "world/Texture.h"
#include "world/TextureRenderTarget.h"

#include <cmath>
#include <functional>
#include <numeric>

namespace
{
// Where the projection puts a world point, by the matrix alone: pixel coordinates (x right, y down).
FVector2D PredictPixel(const FSceneRenderView& View, const FVector& Point)
{
    const FVector D = Point - View.Location;
    const FVector Forward = View.Rotation.RotateVector(FVector(1, 0, 0));
    const FVector Right = View.Rotation.RotateVector(FVector(0, 1, 0));
    const FVector Up = View.Rotation.RotateVector(FVector(0, 0, 1));
    const FVector4 Clip =
        View.ProjectionMatrix.TransformFVector4(FVector4(D | Right, D | Up, D | Forward, 1.0));
    return FVector2D((Clip.X / Clip.W + 1.0) * 0.5 * View.Width, (1.0 - Clip.Y / Clip.W) * 0.5 * View.Height);
}
} // namespace

TEST_F(RenderTest, AKnownPointLandsOnThePixelTheProjectionPredicts)
{
    const FRotator Rotation(-10, 30, 0);
    const FVector Target = Rotation.Quaternion().RotateVector(FVector(500, 80, -40));
    AStaticMeshActor* Marker = Place(Cube(), FTransform(FQuat::Identity, Target, FVector(12, 12, 12)));
    struct FCase
    {
        const char* Name;
        double ShiftX, ShiftY;
    };
    for (const FCase Case : {FCase{"centred", 0.0, 0.0}, FCase{"off-centre", 0.25, -0.15}})
    {
        FSceneRenderView View = MakeView(FVector::ZeroVector, Rotation, 160, 120, 70.0f);
        View.ProjectionMatrix.M[2][0] = Case.ShiftX;
        View.ProjectionMatrix.M[2][1] = Case.ShiftY;
        const FVector2D Expected = PredictPixel(View, Target);
        const FSceneRenderImage Image = Render(View, ESceneRenderPass::ObjectId);
        ASSERT_EQ(Image.Legend.size(), 1u) << Case.Name;
        EXPECT_EQ(Image.Legend[0].Component, Marker->GetStaticMeshComponent());
        double SumX = 0, SumY = 0;
        for (int32_t Y = 0; Y < View.Height; ++Y)
            for (int32_t X = 0; X < View.Width; ++X)
                if (Image.Ids[static_cast<size_t>(Y * View.Width + X)] != 0)
                {
                    SumX += X + 0.5;
                    SumY += Y + 0.5;
                }
        const double Count = static_cast<double>(Image.Legend[0].PixelCount);
        EXPECT_NEAR(SumX / Count, Expected.X, 0.6) << Case.Name;
        EXPECT_NEAR(SumY / Count, Expected.Y, 0.6) << Case.Name;
        EXPECT_NE(
            Image.Ids[static_cast<size_t>(std::floor(Expected.Y) * View.Width + std::floor(Expected.X))], 0u)
            << Case.Name;
    }
}

TEST_F(RenderTest, DepthThroughACaptureIsTheAnalyticDepthOfAPlane)
{
    Place(Square(), FTransform(FQuat::Identity, FVector::ZeroVector, FVector(100000, 100000, 1)));
    ASceneCapture2D* Actor = World->SpawnActor<ASceneCapture2D>(FVector(0, 0, 300), FRotator(-30, 20, 0));
    USceneCaptureComponent2D* Capture = Actor->GetCaptureComponent2D();
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
    Target->InitCustomFormat(64, 48, PF_A32B32G32R32F, true);
    Capture->TextureTarget = Target;
    Capture->FOVAngle = 80.0f;
    const FMatrix M = Capture->GetRendererProjectionMatrix();
    const FQuat Q = Actor->GetRootComponent()->GetComponentQuat();
    const FVector F = Q.RotateVector(FVector(1, 0, 0)), R = Q.RotateVector(FVector(0, 1, 0)),
                  U = Q.RotateVector(FVector(0, 0, 1));

    for (const auto Source : {ESceneCaptureSource::SCS_SceneDepth, ESceneCaptureSource::SCS_DeviceDepth})
    {
        Capture->CaptureSource = Source;
        ASSERT_TRUE(Capture->CaptureScene());
        std::vector<FLinearColor> Pixels;
        ASSERT_TRUE(Target->ReadLinearColorPixels(Pixels));
        int Floor = 0, Sky = 0;
        for (int32_t Y = 0; Y < 48; ++Y)
            for (int32_t X = 0; X < 64; ++X)
            {
                // The pixel's ray with view depth 1, and where it meets z = 0.
                const double NX = 2.0 * (X + 0.5) / 64 - 1.0, NY = 1.0 - 2.0 * (Y + 0.5) / 48;
                const FVector Dir = F + R * (NX / M.M[0][0]) + U * (NY / M.M[1][1]);
                const float Value = Pixels[static_cast<size_t>(Y * 64 + X)].R;
                if (Dir.Z >= -1e-3)
                {
                    EXPECT_EQ(Value, Source == ESceneCaptureSource::SCS_SceneDepth
                                         ? FRayTracedSceneRenderer::SkyDepth
                                         : 0.0f);
                    ++Sky;
                    continue;
                }
                const double Depth = 300.0 / -Dir.Z;
                if (Source == ESceneCaptureSource::SCS_SceneDepth)
                {
                    EXPECT_NEAR(Value, Depth, Depth * 2e-5) << X << "," << Y;
                }
                else
                {
                    EXPECT_NEAR(Value, 10.0 / Depth, 1e-6) << X << "," << Y; // near plane / depth
                }
                ++Floor;
            }
        EXPECT_GT(Floor, 500);
        EXPECT_GT(Sky, 50);
    }
}

TEST_F(RenderTest, ObjectIdsFollowPathNamesAndTheLegendCountsEveryPixel)
{
    UStaticMesh* Box = Cube();
    std::vector<AStaticMeshActor*> Boxes;
    for (int Index = 0; Index < 4; ++Index)
    {
        Boxes.push_back(
            Place(Box, FTransform(FQuat::Identity, FVector(400, -150 + 100 * Index, 0), FVector(60))));
    }
    const FSceneRenderView Wide = MakeView(FVector::ZeroVector, FRotator::ZeroRotator, 97, 61);
    const FSceneRenderImage Image = Render(Wide, ESceneRenderPass::ObjectId);
    ASSERT_EQ(Image.Legend.size(), 4u);
    uint64_t Counted = 0;
    for (size_t Index = 0; Index < Image.Legend.size(); ++Index)
    {
        const FSceneObjectLegendEntry& Entry = Image.Legend[Index];
        EXPECT_EQ(Entry.ComponentPath, Entry.Component->GetPathName());
        EXPECT_EQ(Entry.PixelCount,
                  static_cast<uint64_t>(std::count(Image.Ids.begin(), Image.Ids.end(), Entry.Id)));
        if (Index > 0)
        {
            EXPECT_GT(Entry.Id, Image.Legend[Index - 1].Id);
            EXPECT_GT(Entry.ComponentPath, Image.Legend[Index - 1].ComponentPath);
        }
        Counted += Entry.PixelCount;
    }
    const uint64_t Sky = static_cast<uint64_t>(std::count(Image.Ids.begin(), Image.Ids.end(), 0u));
    EXPECT_GT(Sky, 0u);
    EXPECT_EQ(Counted + Sky, 97u * 61u);

    // Another view of the same scene keeps each component's id.
    const FSceneRenderImage Turned =
        Render(MakeView(FVector::ZeroVector, FRotator(0, 15, 0), 40, 30), ESceneRenderPass::ObjectId);
    ASSERT_FALSE(Turned.Legend.empty());
    for (const FSceneObjectLegendEntry& Entry : Turned.Legend)
    {
        const auto Same =
            std::find_if(Image.Legend.begin(), Image.Legend.end(),
                         [&](const FSceneObjectLegendEntry& E) { return E.Component == Entry.Component; });
        ASSERT_NE(Same, Image.Legend.end());
        EXPECT_EQ(Same->Id, Entry.Id);
    }
}

TEST_F(RenderTest, HiddenShowOnlyShowFlagsVisibilityAndDistanceDecideWhatIsDrawn)
{
    UStaticMesh* Box = Cube();
    AStaticMeshActor* Near = Place(Box, FTransform(FQuat::Identity, FVector(300, -120, 0), FVector(60)));
    AStaticMeshActor* Far = Place(Box, FTransform(FQuat::Identity, FVector(900, 300, 0), FVector(150)));
    AActor* Grove = World->SpawnActor<AActor>();
    auto* Instanced = NewObject<UInstancedStaticMeshComponent>(Grove, FName("Trees"));
    Grove->SetRootComponent(Instanced);
    Instanced->RegisterComponent();
    Instanced->SetStaticMesh(Box);
    Instanced->AddInstance(FTransform(FQuat::Identity, FVector(300, 0, 100), FVector(40)));
    ASkeletalMeshActor* Figure = World->SpawnActor<ASkeletalMeshActor>(FVector(400, -60, -350));
    Figure->SetActorScale3D(FVector(3));
    Figure->GetSkeletalMeshComponent()->SetSkeletalMesh(MakeTwoBoneMesh());
    std::string Error;
    ALandscape* Ground = FLandscapeEditing::CreateLandscape(
        World, FTransform(FQuat::Identity, FVector(250, 50, -150), FVector(50)), 1, 1, 4, nullptr, &Error);
    ASSERT_NE(Ground, nullptr) << Error;
    const UPrimitiveComponent* N = Near->GetStaticMeshComponent();
    const UPrimitiveComponent* F = Far->GetStaticMeshComponent();
    const UPrimitiveComponent* I = Instanced;
    const UPrimitiveComponent* S = Figure->GetSkeletalMeshComponent();
    const UPrimitiveComponent* L = Ground->LandscapeComponents[0];
    using FSet = std::set<const UPrimitiveComponent*>;

    struct FCase
    {
        const char* Name;
        std::function<void(FSceneRenderView&)> Adjust;
        FSet Expected;
    };
    const std::vector<FCase> Cases = {
        {"everything", [](FSceneRenderView&) {}, {N, F, I, S, L}},
        {"hidden actor", [&](FSceneRenderView& V) { V.HiddenActors = {Near}; }, {F, I, S, L}},
        {"show-only list",
         [&](FSceneRenderView& V)
         {
             V.bUseShowOnlyList = true;
             V.ShowOnlyActors = {Far, Grove};
         },
         {F, I}},
        {"empty show-only list", [&](FSceneRenderView& V) { V.bUseShowOnlyList = true; }, {}},
        {"no static meshes", [](FSceneRenderView& V) { V.DisabledShowFlags = {"StaticMeshes"}; }, {I, S, L}},
        {"no instanced meshes",
         [](FSceneRenderView& V) { V.DisabledShowFlags = {"InstancedStaticMeshes"}; },
         {N, F, S, L}},
        {"no skeletal meshes",
         [](FSceneRenderView& V) { V.DisabledShowFlags = {"SkeletalMeshes"}; },
         {N, F, I, L}},
        {"no landscape", [](FSceneRenderView& V) { V.DisabledShowFlags = {"Landscape"}; }, {N, F, I, S}},
        {"max view distance", [](FSceneRenderView& V) { V.MaxViewDistance = 700.0f; }, {N, I, S, L}},
    };
    for (const FCase& Case : Cases)
    {
        FSceneRenderView View = MakeView(FVector::ZeroVector, FRotator::ZeroRotator, 128, 96);
        Case.Adjust(View);
        EXPECT_EQ(Drawn(View), Case.Expected) << Case.Name;
    }

    // Components the world does not show are not drawn, and show again when they come back.
    const FSceneRenderView View = MakeView(FVector::ZeroVector, FRotator::ZeroRotator, 128, 96);
    Near->GetStaticMeshComponent()->SetVisibility(false);
    Instanced->SetHiddenInGame(true);
    EXPECT_EQ(Drawn(View), (FSet{F, S, L}));
    Near->GetStaticMeshComponent()->SetVisibility(true);
    Instanced->SetHiddenInGame(false);
    World->DestroyActor(Figure);
    EXPECT_EQ(Drawn(View), (FSet{N, F, I, L}));
}

TEST_F(RenderTest, LightingAndShadowsFollowTheirShowFlagsAndTheColourScale)
{
    const FLinearColor Ground(0.2f, 0.6f, 0.4f);
    Place(Square(), FTransform(FQuat::Identity, FVector::ZeroVector, FVector(4000, 4000, 1)), Paint(Ground));
    Place(Cube(), FTransform(FQuat::Identity, FVector(0, 0, 150), FVector(120)),
          Paint(FLinearColor(0.9f, 0.1f, 0.1f)));
    FSceneRenderView View = MakeView(FVector(-600, -300, 500), FRotator(-35, 25, 0), 80, 60);
    View.ColorScale = FLinearColor(2.0f, 1.0f, 0.5f);
    const FSceneRenderImage Ids = Render(View, ESceneRenderPass::ObjectId);
    const FSceneRenderImage Base = Render(View, ESceneRenderPass::BaseColor);
    const FSceneRenderImage Shadowed = Render(View, ESceneRenderPass::FinalColor);
    View.DisabledShowFlags = {"Shadows"};
    const FSceneRenderImage Unshadowed = Render(View, ESceneRenderPass::FinalColor);
    View.DisabledShowFlags = {"Lighting"};
    const FSceneRenderImage Unlit = Render(View, ESceneRenderPass::FinalColor);

    const float SunCosine = SurfaceShading::GetSun(World).Direction.Z; // the ground faces straight up
    const float LitScale = SurfaceShading::Ambient + SurfaceShading::SunIntensity * SunCosine;
    int InShadow = 0, Sky = 0;
    for (size_t Index = 0; Index < Ids.Ids.size(); ++Index)
    {
        const FLinearColor& B = Base.Pixels[Index];
        if (Ids.Ids[Index] == 0)
        {
            EXPECT_EQ(Shadowed.Pixels[Index].A, 0.0f);
            EXPECT_NEAR(Shadowed.Pixels[Index].R, SurfaceShading::SkyColor.R * 2.0f, 1e-6f);
            ++Sky;
            continue;
        }
        EXPECT_EQ(Shadowed.Pixels[Index].A, 1.0f);
        EXPECT_NEAR(Unlit.Pixels[Index].R, B.R * 2.0f, 1e-6f);
        EXPECT_NEAR(Unlit.Pixels[Index].B, B.B * 0.5f, 1e-6f);
        EXPECT_LE(Shadowed.Pixels[Index].G, Unshadowed.Pixels[Index].G + 1e-6f);
        if (B == Ground)
        {
            EXPECT_NEAR(Unshadowed.Pixels[Index].G, Ground.G * LitScale, 1e-5f);
            if (Shadowed.Pixels[Index].G < Unshadowed.Pixels[Index].G - 1e-4f)
            {
                EXPECT_NEAR(Shadowed.Pixels[Index].G, Ground.G * SurfaceShading::Ambient, 1e-5f);
                ++InShadow;
            }
        }
    }
    EXPECT_GT(InShadow, 20);
    EXPECT_GT(Sky, 20);
}

TEST_F(RenderTest, TheWorldsDirectionalLightGivesTheSunItsDirectionAndColour)
{
    // A ground facing straight up, seen from above: its centre pixel is lit by the cosine of the sun's
    // height.
    const FLinearColor Ground(0.2f, 0.6f, 0.4f);
    Place(Square(), FTransform(FQuat::Identity, FVector::ZeroVector, FVector(4000, 4000, 1)), Paint(Ground));
    const FSceneRenderView View = MakeView(FVector(0, 0, 500), FRotator(-90, 0, 0), 9, 9);
    const auto Centre = [&] { return Render(View, ESceneRenderPass::FinalColor).Pixels[4 * 9 + 4]; };
    const auto Lit = [&](float Base, float Sun, float Cosine)
    { return Base * (SurfaceShading::Ambient + Sun * Cosine); };
    const float DefaultCosine = SurfaceShading::DefaultSun().Direction.Z;
    EXPECT_NEAR(Centre().G, Lit(Ground.G, SurfaceShading::SunIntensity, DefaultCosine), 1e-5f);

    // Straight down, twice the reference illuminance, in orange: brighter, and tinted by the light's colour.
    ADirectionalLight* Sun = World->SpawnActor<ADirectionalLight>(FVector(0, 0, 1000), FRotator(-90, 0, 0));
    ASSERT_NE(Sun, nullptr);
    UDirectionalLightComponent* Light = Sun->GetDirectionalLightComponent();
    Light->SetIntensity(2.0f * SurfaceShading::ReferenceSunIlluminance);
    Light->SetLightColor(FLinearColor(1.0f, 0.5f, 0.0f));
    const FLinearColor Colour = Light->GetLightColor();
    const FLinearColor Pixel = Centre();
    EXPECT_NEAR(Pixel.R, Lit(Ground.R, 2.0f * SurfaceShading::SunIntensity * Colour.R, 1.0f), 1e-4f);
    EXPECT_NEAR(Pixel.G, Lit(Ground.G, 2.0f * SurfaceShading::SunIntensity * Colour.G, 1.0f), 1e-4f);
    EXPECT_NEAR(Pixel.B, Lit(Ground.B, 0.0f, 1.0f), 1e-4f);
    EXPECT_GT(Pixel.R, Lit(Ground.R, SurfaceShading::SunIntensity, DefaultCosine));

    // Lighting from below the ground leaves only the ambient light; a light switched off, or gone, gives the
    // fixed sun back.
    Sun->SetActorRotation(FRotator(90, 0, 0));
    EXPECT_NEAR(Centre().G, Ground.G * SurfaceShading::Ambient, 1e-5f);
    Sun->SetEnabled(false);
    EXPECT_NEAR(Centre().G, Lit(Ground.G, SurfaceShading::SunIntensity, DefaultCosine), 1e-5f);
    Sun->SetEnabled(true);
    World->DestroyActor(Sun);
    EXPECT_NEAR(Centre().G, Lit(Ground.G, SurfaceShading::SunIntensity, DefaultCosine), 1e-5f);
}

TEST_F(RenderTest, BaseColourTexturesMultiplyTheMaterialColourAtTheHitsTextureCoordinate)
{
    UStaticMesh* Mesh = Square();
    FMeshDescription& D = *Mesh->GetMeshDescription(0);
    D.VertexInstanceUVs[0] = {FVector2f(0, 1), FVector2f(1, 1), FVector2f(1, 0), FVector2f(0, 0)};
    UTexture2D* Texture = NewObject<UTexture2D>();
    Texture->SRGB = false;
    FTexture2DMipMap Mip;
    Mip.SizeX = 2;
    Mip.SizeY = 1;
    Mip.Bytes = {0, 0, 255, 255, 255, 0, 0, 255}; // red, then blue (B, G, R, A)
    ASSERT_TRUE(Texture->SetPixels(PF_B8G8R8A8, {Mip}));
    UMaterial* Material = Paint(FLinearColor(1.0f, 1.0f, 0.5f));
    Material->BaseColorTexture = Texture;
    // U follows world +X (0 at x = -200, 1 at x = 200). Seen from above, the image's up is world +X; from
    // 640/3 cm the centres of rows 8 and 23 look at x = +100 and -100: U 0.75 and 0.25, the two texel
    // centres.
    Place(Mesh, FTransform(FQuat::Identity, FVector::ZeroVector, FVector(400, 400, 1)), Material);
    const FSceneRenderView View = MakeView(FVector(0, 0, 640.0 / 3.0), FRotator(-90, 0, 0), 32, 32);
    const FSceneRenderImage Image = Render(View, ESceneRenderPass::BaseColor);
    const FLinearColor Blue = Image.Pixels[static_cast<size_t>(8 * 32 + 16)];
    const FLinearColor Red = Image.Pixels[static_cast<size_t>(23 * 32 + 16)];
    EXPECT_NEAR(Blue.R, 0.0f, 1e-3f);
    EXPECT_NEAR(Blue.B, 0.5f, 1e-3f); // times the material's 0.5
    EXPECT_NEAR(Red.R, 1.0f, 1e-3f);
    EXPECT_NEAR(Red.B, 0.0f, 1e-3f);
}

TEST_F(RenderTest, TheSceneIsKeptUntilSomethingDrawnChanges)
{
    AStaticMeshActor* Box = Place(Cube(), FTransform(FQuat::Identity, FVector(300, 0, 0), FVector(50)));
    ACameraActor* Camera = World->SpawnActor<ACameraActor>(FVector::ZeroVector);
    FRenderSceneCache& Cache = FRenderSceneCache::Get();
    std::string Error;
    const std::shared_ptr<const FRayScene> First = Cache.Acquire(World, Error);
    ASSERT_NE(First, nullptr) << Error;
    const uint64_t Builds = Cache.GetBuildCount();
    Render(MakeView(FVector::ZeroVector, FRotator::ZeroRotator, 8, 8), ESceneRenderPass::BaseColor);
    Camera->SetActorLocation(FVector(-50, 0, 0));
    EXPECT_EQ(Cache.Acquire(World, Error), First);
    EXPECT_EQ(Cache.GetBuildCount(), Builds);

    Box->SetActorLocation(FVector(300, 200, 0));
    const std::shared_ptr<const FRayScene> Moved = Cache.Acquire(World, Error);
    EXPECT_NE(Moved, First);
    EXPECT_EQ(Cache.GetBuildCount(), Builds + 1);
    // The old scene stays usable by whoever still holds it, and the new one has the box where it went.
    FRay Ray;
    Ray.Origin = FVector3f(0, 0, 0);
    Ray.Direction = FVector3f(1, 0, 0);
    FRayHit Hit;
    EXPECT_TRUE(First->Intersect(Ray, Hit));
    EXPECT_NEAR(Hit.Distance, 275.0f, 1e-3f);
    EXPECT_NEAR(Hit.Normal.X, -1.0f, 1e-6f);
    EXPECT_EQ(Hit.Component, Box->GetStaticMeshComponent());
    EXPECT_FALSE(Moved->Intersect(Ray, Hit));
    Ray.Direction = FVector3f(300, 200, 0);
    EXPECT_TRUE(Moved->Intersect(Ray, Hit));
    std::vector<FRay> Batch(37, Ray);
    std::vector<FRayHit> Hits(Batch.size());
    Moved->IntersectBatch(Batch.data(), Hits.data(), Batch.size());
    EXPECT_TRUE(std::all_of(Hits.begin(), Hits.end(),
                            [&](const FRayHit& H) { return H.bHit && H.Distance == Hit.Distance; }));
    FPrimitiveExclusion Skip = {1};
    EXPECT_FALSE(Moved->Occluded(Ray, &Skip));
    EXPECT_TRUE(Moved->Occluded(Ray));
}

TEST_F(RenderTest, ImpossibleViewsFailWithAMessage)
{
    struct FCase
    {
        const char* Name;
        std::function<void(FSceneRenderView&)> Break;
        const char* Message;
    };
    const std::vector<FCase> Cases = {
        {"no world", [](FSceneRenderView& V) { V.World = nullptr; }, "no world"},
        {"no pixels", [](FSceneRenderView& V) { V.Width = 0; }, "size"},
        {"no projection",
         [](FSceneRenderView& V)
         {
             V.ProjectionMatrix = FMatrix(FVector4(0, 0, 0, 0), FVector4(0, 0, 0, 0), FVector4(0, 0, 0, 1),
                                          FVector4(0, 0, 1, 0));
         },
         "maps no ray"},
        {"looking backwards", [](FSceneRenderView& V) { V.ProjectionMatrix.M[2][3] = -1.0; }, "looks away"},
        {"not a number", [](FSceneRenderView& V) { V.ProjectionMatrix.M[0][0] = NAN; }, "not a number"},
    };
    for (const FCase& Case : Cases)
    {
        FSceneRenderView View = MakeView(FVector::ZeroVector, FRotator::ZeroRotator, 8, 8);
        Case.Break(View);
        FSceneRenderImage Image;
        std::string Error;
        EXPECT_FALSE(FSceneRendererRegistry::Get()->Render(View, ESceneRenderPass::FinalColor, Image, Error))
            << Case.Name;
        EXPECT_NE(Error.find(Case.Message), std::string::npos) << Case.Name << ": " << Error;
    }
}

#include "world/Material.h"
#include "world/MaterialInstanceConstant.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshComponent.h"
#include "world/Texture.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MaterialTest, UsedMaterialsPreferOverridesAndLeaveDebugMaterialsOutUnlessAsked)
{
    UMaterial* Stone = NewObject<UMaterial>();
    UMaterial* Moss = NewObject<UMaterial>();
    UMaterial* Paint = NewObject<UMaterial>();
    UMaterial* Wire = NewObject<UMaterial>();
    UStaticMesh* Mesh = NewObject<UStaticMesh>();
    Mesh->AddMaterial(Stone, "Stone");
    Mesh->AddMaterial(Moss, "Moss");
    UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>();
    Component->SetStaticMesh(Mesh);
    ASSERT_TRUE(Component->SetMaterial(1, Paint));
    Component->DebugMaterials.push_back(Wire);

    EXPECT_EQ(Component->GetNumMaterials(), 2);
    EXPECT_EQ(Component->GetMaterial(0), Stone);
    EXPECT_EQ(Component->GetMaterial(1), Paint);
    std::vector<UMaterialInterface*> Used;
    Component->GetUsedMaterials(Used, false);
    EXPECT_EQ(Used, (std::vector<UMaterialInterface*>{Stone, Paint}));
    Used.clear();
    Component->GetUsedMaterials(Used, true);
    EXPECT_EQ(Used, (std::vector<UMaterialInterface*>{Stone, Paint, Wire}));

    // An override past the mesh's slots adds a slot; the empty one between is skipped; repeats are listed
    // once.
    ASSERT_TRUE(Component->SetMaterial(3, Stone));
    EXPECT_FALSE(Component->SetMaterial(-1, Stone));
    EXPECT_EQ(Component->GetNumMaterials(), 4);
    EXPECT_EQ(Component->GetMaterial(2), nullptr);
    Used.clear();
    Component->GetUsedMaterials(Used);
    EXPECT_EQ(Used, (std::vector<UMaterialInterface*>{Stone, Paint}));
    EXPECT_EQ(Mesh->GetMaterialIndex("moss"), 1);
}

TEST(MaterialTest, InstancesResolveTheirBaseAndOverridesAndRefuseCycles)
{
    UMaterial* Base = NewObject<UMaterial>();
    Base->BlendMode = BLEND_Masked;
    Base->bEnableDisplacement = true;
    Base->BaseColor = FLinearColor(0.5f, 0.25f, 0.125f, 1.0f);
    UMaterialInstanceConstant* First = NewObject<UMaterialInstanceConstant>();
    UMaterialInstanceConstant* Second = NewObject<UMaterialInstanceConstant>();
    ASSERT_TRUE(First->SetParentEditorOnly(Base));
    ASSERT_TRUE(Second->SetParentEditorOnly(First));
    Second->bOverrideBlendMode = true;
    Second->BlendModeOverride = BLEND_Translucent;

    EXPECT_EQ(Second->GetBaseMaterial(), Base);
    EXPECT_EQ(First->GetBlendMode(), BLEND_Masked);
    EXPECT_EQ(Second->GetBlendMode(), BLEND_Translucent);
    EXPECT_TRUE(Second->IsDisplacementEnabled());
    EXPECT_EQ(Second->GetBaseColor().G, 0.25f);
    EXPECT_EQ(Second->GetBaseColorTexture(), nullptr);
    UTexture2D* Checker = NewObject<UTexture2D>();
    Base->BaseColorTexture = Checker;
    Base->BaseColorUVChannel = 1;
    EXPECT_EQ(Second->GetBaseColorTexture(), Checker); // instances draw their base material's texture
    EXPECT_EQ(Second->GetBaseColorUVChannel(), 1);

    EXPECT_FALSE(First->SetParentEditorOnly(Second));
    EXPECT_FALSE(First->SetParentEditorOnly(First));
    EXPECT_EQ(First->GetParent(), Base);

    // A loop that arrives by other means (a damaged file) resolves to nothing instead of hanging.
    First->Parent = Second;
    EXPECT_EQ(Second->GetBaseMaterial(), nullptr);
    EXPECT_EQ(First->GetBlendMode(), BLEND_Translucent); // the override is met before the loop closes
    EXPECT_FALSE(First->IsDisplacementEnabled());
    EXPECT_EQ(First->GetBaseColorTexture(), nullptr);
    EXPECT_EQ(NewObject<UMaterialInstanceConstant>()->GetBaseMaterial(), nullptr);
}

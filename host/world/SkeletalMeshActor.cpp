#include "world/SkeletalMeshActor.h"

#include "object/ClassBuilder.h"
#include "world/SkeletalMeshComponent.h"

TARVIX_IMPLEMENT_CLASS(ASkeletalMeshActor, "/Script/Engine")
{
    Builder.Super<AActor>().Property(
        "SkeletalMeshComponent", &ASkeletalMeshActor::SkeletalMeshComponent,
        CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_SkipSerialization,
        {{"Category", "SkeletalMeshActor"}, {"ToolTip", "The component that draws the skeletal mesh."}});
}

ASkeletalMeshActor::ASkeletalMeshActor()
{
    SkeletalMeshComponent = CreateDefaultSubobject<USkeletalMeshComponent>("SkeletalMeshComponent0");
    RootComponent = SkeletalMeshComponent;
}

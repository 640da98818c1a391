#include "world/StaticMeshActor.h"

#include "object/ClassBuilder.h"
#include "world/StaticMeshComponent.h"

TARVIX_IMPLEMENT_CLASS(AStaticMeshActor, "/Script/Engine")
{
    Builder.Super<AActor>().Property(
        "StaticMeshComponent", &AStaticMeshActor::StaticMeshComponent,
        CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_SkipSerialization,
        {{"Category", "StaticMeshActor"}, {"ToolTip", "The component that draws the mesh."}});
}

AStaticMeshActor::AStaticMeshActor()
{
    StaticMeshComponent = CreateDefaultSubobject<UStaticMeshComponent>("StaticMeshComponent0");
    RootComponent = StaticMeshComponent;
}

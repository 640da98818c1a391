#include "TarvixSpawnMachine.h"

#include "TarvixScriptPackage.h"
#include "TarvixSpawnControls.h"
#include "TarvixSpawnTexts.h"

#include "object/ClassBuilder.h"
#include "world/ArrowComponent.h"

namespace Texts = TarvixSpawnTexts;

TARVIX_IMPLEMENT_CLASS(ATarvixSpawnMachine, TarvixScriptPackage)
{
    Builder.Super<AActor>()
        .Meta("ToolTip", Texts::SpawnMachineTooltip)
        .Property("ProxyCarrierId", &ATarvixSpawnMachine::ProxyCarrierId, CPF_DefaultEdit,
                  {{"Category", Texts::Category}})
        .Property("bViewportControls", &ATarvixSpawnMachine::bViewportControls, CPF_DefaultEdit,
                  {{"Category", Texts::Category}});
}

namespace
{
UArrowComponent* MakeAxis(ATarvixSpawnMachine* Machine, const char* Name, USceneComponent* Root,
                          const FRotator& Rotation, const FLinearColor& Color, bool bPropagateHidden)
{
    UArrowComponent* Arrow = Machine->CreateDefaultSubobject<UArrowComponent>(Name);
    Arrow->SetupAttachment(Root);
    Arrow->SetRelativeRotation(Rotation);
    Arrow->SetArrowColor(Color);
    Arrow->ArrowSize = 0.5f;
    Arrow->SetHiddenInGame(true, bPropagateHidden);
    // The axes are markers only, like the crop actor's outlines: nothing collides with them.
    Arrow->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    return Arrow;
}
} // namespace

ATarvixSpawnMachine::ATarvixSpawnMachine()
{
    PlacementFrame = CreateDefaultSubobject<UTarvixSpawnControls>(Texts::PlacementFrameName);
    SetRootComponent(PlacementFrame);
    AxisX = MakeAxis(this, Texts::AxisXName, PlacementFrame, FRotator(0, 0, 0), FLinearColor::Red, true);
    AxisY = MakeAxis(this, Texts::AxisYName, PlacementFrame, FRotator(0, 90, 0), FLinearColor::Green, false);
    AxisZ = MakeAxis(this, Texts::AxisZName, PlacementFrame, FRotator(90, 0, 0), FLinearColor::Blue, false);
    Tags.push_back(Texts::HelperTag);
    Tags.push_back(Texts::SpawnMachineTag);
}

#include "TarvixInspectorCrop.h"

#include "object/ClassBuilder.h"
#include "world/SceneComponent.h"

TARVIX_IMPLEMENT_CLASS(ATarvixInspectorCrop, "/Script/TarvixEditor")
{
    Builder.Super<AActor>().Meta("ToolTip", "Mesh Inspector crop volume and carrier helper (editor only).");
}

ATarvixInspectorCrop::ATarvixInspectorCrop()
{
    RootComponent = CreateDefaultSubobject<USceneComponent>("Root");
}

namespace
{
// The class leaves the registry before the module's code unloads.
struct FUnregisterInspectorCrop
{
    ~FUnregisterInspectorCrop() { UClass::Unregister("TarvixInspectorCrop"); }
};
const FUnregisterInspectorCrop UnregisterInspectorCrop;
} // namespace

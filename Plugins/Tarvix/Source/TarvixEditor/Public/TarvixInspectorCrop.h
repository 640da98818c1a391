#pragma once
// ATarvixInspectorCrop: the editor-only helper actor that marks the Mesh Inspector's crop volume and carrier
// placement. Its edits are the rig's own bookkeeping, so the scene revision tracker never counts them.

#include "world/Actor.h"

class ATarvixInspectorCrop : public AActor
{
  public:
    static UClass* StaticClass();
    ATarvixInspectorCrop();
};

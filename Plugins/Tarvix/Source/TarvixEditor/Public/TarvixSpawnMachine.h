#pragma once
// ATarvixSpawnMachine: the empty placement marker of manual rig placement. It is moved to where a carrier
// should be created, or stands in for an existing carrier (ProxyCarrierId) while its pose is edited; the
// Python layer does the rest. Selected, it shows the viewport buttons of UTarvixSpawnControls.

#include "world/Actor.h"

#include <string>

class UArrowComponent;
class UTarvixSpawnControls;

class ATarvixSpawnMachine : public AActor
{
    GENERATED_BODY()

  public:
    ATarvixSpawnMachine();

    // Not empty: the marker stands in for the carrier with this id, and no Spawn button is offered.
    std::string ProxyCarrierId;
    // False: no viewport buttons are drawn.
    bool bViewportControls = true;

    UTarvixSpawnControls* GetPlacementFrame() const { return PlacementFrame; }

  private:
    UTarvixSpawnControls* PlacementFrame = nullptr;
    UArrowComponent* AxisX = nullptr;
    UArrowComponent* AxisY = nullptr;
    UArrowComponent* AxisZ = nullptr;
};

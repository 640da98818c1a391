#pragma once

// ALandscape: the main landscape actor. Its class makes the scene component "RootComponent0" as its root;
// the landscape components attach to it.

#include "world/LandscapeProxy.h"

class ALandscape : public ALandscapeProxy
{
    GENERATED_BODY()

  public:
    ALandscape();
};

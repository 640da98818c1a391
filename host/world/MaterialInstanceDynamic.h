#pragma once

// UMaterialInstanceDynamic: a material instance made at run time (by code, not from an asset file). It
// behaves as a constant instance of its parent and is transient: never saved.

#include "world/MaterialInstanceConstant.h"

class UMaterialInstanceDynamic : public UMaterialInstanceConstant
{
    GENERATED_BODY()

  public:
    // A new transient instance of Parent inside Outer (the transient package when null). Null when Parent is
    // not valid.
    static UMaterialInstanceDynamic* Create(UMaterialInterface* Parent, UObject* Outer);
};

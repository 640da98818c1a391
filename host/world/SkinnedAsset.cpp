#include "world/SkinnedAsset.h"

#include "object/ClassBuilder.h"

TARVIX_IMPLEMENT_CLASS(USkinnedAsset, "/Script/Engine")
{
    Builder.Super<UObject>().Flags(CLASS_Abstract);
}

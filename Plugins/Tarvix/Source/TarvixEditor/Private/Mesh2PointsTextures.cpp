#include "Mesh2PointsTextures.h"

#include "Mesh2PointsDataTexts.h"
#include "Mesh2PointsTexelPacking.h"

#include "object/Class.h"
#include "object/Function.h"
#include "object/Object.h"
#include "object/TypeOf.h"
#include "world/Texture.h"
#include "world/TexturePlatformData.h"

#include <span>

namespace Mesh2PointsTextures
{
namespace
{
// Locks mip 0 for writing; null when the texture has no such mip or it does not hold Texels texels of T.
template <typename T> T* LockMip0(UTexture2D& Texture, size_t Texels)
{
    FTexturePlatformData* Data = Texture.GetPlatformData();
    if (!Data || Data->Mips.empty())
    {
        return nullptr;
    }
    FByteBulkData& Bulk = Data->Mips[0].BulkData;
    void* Bytes = Bulk.Lock(LOCK_READ_WRITE);
    if (Bytes && static_cast<size_t>(Bulk.GetBulkDataSize()) != Texels * sizeof(T))
    {
        Bulk.Unlock();
        return nullptr;
    }
    return static_cast<T*>(Bytes);
}

void UnlockMip0(UTexture2D& Texture)
{
    Texture.GetPlatformData()->Mips[0].BulkData.Unlock();
}

// The parameter list the lock passes: exactly one vector of three doubles, nothing returned or written back.
bool TakesOneVector(const UFunction& Function)
{
    if (Function.Params.size() != 1 || Function.ParmsSize != sizeof(FVector))
    {
        return false;
    }
    const FProperty& Parameter = *Function.Params[0];
    return Parameter.Type == TypeOf<FVector>() && Parameter.Offset == 0 &&
           !Parameter.HasAnyPropertyFlags(CPF_OutParm | CPF_ReturnParm);
}
} // namespace

bool CreateNiagaraPositionColorTextures(const std::vector<FVector>& WorldPointsCm,
                                        const std::vector<FColor>& Colors, UTexture2D*& OutPositionTexture,
                                        UTexture2D*& OutColorTexture)
{
    using namespace Mesh2PointsTexelPacking;
    OutPositionTexture = nullptr;
    OutColorTexture = nullptr;
    // Beyond the largest side the texel sizes would overflow: refused rather than wrapped.
    const int32_t Side = SideForPointCount(static_cast<int64_t>(WorldPointsCm.size()));
    if (Side == 0)
    {
        return false;
    }
    OutPositionTexture = UTexture2D::CreateTransient(Side, Side, PF_A32B32G32R32F);
    OutColorTexture = UTexture2D::CreateTransient(Side, Side, PF_B8G8R8A8);
    if (!OutPositionTexture || !OutColorTexture)
    {
        return false;
    }
    OutPositionTexture->SRGB = false;
    OutColorTexture->SRGB = true;

    const size_t Texels = static_cast<size_t>(Side) * static_cast<size_t>(Side);
    FPositionTexel* Positions = LockMip0<FPositionTexel>(*OutPositionTexture, Texels);
    FColor* ColorTexels = Positions ? LockMip0<FColor>(*OutColorTexture, Texels) : nullptr;
    if (!ColorTexels)
    {
        if (Positions)
        {
            UnlockMip0(*OutPositionTexture);
        }
        return false;
    }
    PackPositions(WorldPointsCm, std::span<FPositionTexel>(Positions, Texels));
    PackColors(WorldPointsCm.size(), Colors, std::span<FColor>(ColorTexels, Texels));
    UnlockMip0(*OutPositionTexture);
    UnlockMip0(*OutColorTexture);

    // Points are looked up texel by texel: no filtering between neighbours.
    OutPositionTexture->Filter = TF_Nearest;
    OutColorTexture->Filter = TF_Nearest;
    OutPositionTexture->UpdateResource();
    OutColorTexture->UpdateResource();
    return true;
}

bool LockLidarPointCloudZeroOffset(UObject* LidarPointCloudAssetOrActor)
{
    if (!LidarPointCloudAssetOrActor)
    {
        return false;
    }
    UFunction* Function =
        LidarPointCloudAssetOrActor->FindFunction(FName(Mesh2PointsDataTexts::SetLocationOffsetFunction));
    if (!Function || !TakesOneVector(*Function))
    {
        return false;
    }
    struct FSetLocationOffsetParms
    {
        FVector Offset;
    } Parms{FVector::ZeroVector};
    LidarPointCloudAssetOrActor->ProcessEvent(Function, &Parms);
    return true;
}
} // namespace Mesh2PointsTextures

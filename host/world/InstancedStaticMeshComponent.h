#pragma once

// UInstancedStaticMeshComponent: draws its static mesh once per instance. Each instance's transform is
// relative to the component; the component's own transform places them all in the world.

#include "core/Math/Transform.h"
#include "world/StaticMeshComponent.h"

#include <cstdint>
#include <vector>

struct FInstancedStaticMeshInstanceData
{
    // The instance's transform relative to the component.
    FTransform Transform;

    bool operator==(const FInstancedStaticMeshInstanceData& Other) const
    {
        return Transform.Equals(Other.Transform, 0.0);
    }
};

class UInstancedStaticMeshComponent : public UStaticMeshComponent
{
    GENERATED_BODY()

  public:
    int32_t GetInstanceCount() const { return static_cast<int32_t>(PerInstanceSMData.size()); }
    // The instance's transform, in world space or relative to the component; false (OutTransform untouched)
    // out of range.
    bool GetInstanceTransform(int32_t InstanceIndex, FTransform& OutTransform,
                              bool bWorldSpace = false) const;
    // Adds an instance (undoable) and returns its index.
    int32_t AddInstance(const FTransform& InstanceTransform, bool bWorldSpace = false);
    // Replaces an instance's transform (undoable); false out of range.
    bool UpdateInstanceTransform(int32_t InstanceIndex, const FTransform& NewInstanceTransform,
                                 bool bWorldSpace = false);
    // Removes one instance (undoable); false out of range.
    bool RemoveInstance(int32_t InstanceIndex);
    // Removes every instance (undoable).
    void ClearInstances();

    std::vector<FInstancedStaticMeshInstanceData> PerInstanceSMData;
};

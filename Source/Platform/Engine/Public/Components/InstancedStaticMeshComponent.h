#pragma once

// UInstancedStaticMeshComponent: one static mesh placed many times. Each instance has a
// transform relative to the component; world-space forms follow the component's transform.

#include "CoreMinimal.h"
#include "Components/StaticMeshComponent.h"
#include "InstancedStaticMeshComponent.generated.h"

UCLASS()
class ENGINE_API UInstancedStaticMeshComponent : public UStaticMeshComponent
{
    GENERATED_BODY()

public:
    /** Adds an instance and returns its index. With bWorldSpace, Transform is a world transform. */
    int32 AddInstance(const FTransform& InstanceTransform, bool bWorldSpace = false);
    /** False (OutInstanceTransform untouched) when InstanceIndex is not an instance. */
    bool GetInstanceTransform(int32 InstanceIndex, FTransform& OutInstanceTransform, bool bWorldSpace = false) const;
    /** bMarkRenderStateDirty and bTeleport have no effect here: nothing is drawn or simulated between frames. */
    bool UpdateInstanceTransform(int32 InstanceIndex, const FTransform& NewInstanceTransform, bool bWorldSpace = false,
                                 bool bMarkRenderStateDirty = false, bool bTeleport = false);
    /** Removes an instance; the later ones move down one index. */
    bool RemoveInstance(int32 InstanceIndex);
    void ClearInstances() { InstanceTransforms.Empty(); }
    int32 GetInstanceCount() const { return InstanceTransforms.Num(); }
    bool IsValidInstance(int32 InstanceIndex) const { return InstanceTransforms.IsValidIndex(InstanceIndex); }

protected:
    void GetWorldPlacements(TArray<FTransform>& OutPlacements, TArray<int32>& OutItems) const override;

private:
    /** Relative to the component. */
    UPROPERTY()
    TArray<FTransform> InstanceTransforms;
};

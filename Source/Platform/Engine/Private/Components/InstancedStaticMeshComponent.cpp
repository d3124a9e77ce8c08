/*
 * Keeps instance transforms relative to the component, converting world-space input on the way in
 * and out; an instance's index is its position in the array.
 */
#include "Components/InstancedStaticMeshComponent.h"

int32 UInstancedStaticMeshComponent::AddInstance(const FTransform& InstanceTransform, bool bWorldSpace)
{
    // World space is made relative: with the component at X=100 and no rotation or scale, a world
    // X=150 is stored as X=50.
    return InstanceTransforms.Add(bWorldSpace ? InstanceTransform.GetRelativeTransform(GetComponentTransform())
                                              : InstanceTransform);
}

bool UInstancedStaticMeshComponent::GetInstanceTransform(int32 InstanceIndex, FTransform& OutInstanceTransform,
                                                         bool bWorldSpace) const
{
    if (!IsValidInstance(InstanceIndex))
    {
        return false;
    }
    const FTransform& Relative = InstanceTransforms[InstanceIndex];
    // Relative times the component transform gives world space.
    OutInstanceTransform = bWorldSpace ? Relative * GetComponentTransform() : Relative;
    return true;
}

bool UInstancedStaticMeshComponent::UpdateInstanceTransform(int32 InstanceIndex, const FTransform& NewInstanceTransform,
                                                            bool bWorldSpace, bool /*bMarkRenderStateDirty*/, bool /*bTeleport*/)
{
    if (!IsValidInstance(InstanceIndex))
    {
        return false;
    }
    InstanceTransforms[InstanceIndex] =
        bWorldSpace ? NewInstanceTransform.GetRelativeTransform(GetComponentTransform()) : NewInstanceTransform;
    return true;
}

bool UInstancedStaticMeshComponent::RemoveInstance(int32 InstanceIndex)
{
    if (!IsValidInstance(InstanceIndex))
    {
        return false;
    }
    // Later instances shift down one index, so indices handed out earlier change.
    InstanceTransforms.RemoveAt(InstanceIndex);
    return true;
}

void UInstancedStaticMeshComponent::GetWorldPlacements(TArray<FTransform>& OutPlacements, TArray<int32>& OutItems) const
{
    const FTransform Component = GetComponentTransform();
    // Appends to the output arrays without clearing them; OutItems holds each placement's instance
    // index.
    for (int32 Index = 0; Index < InstanceTransforms.Num(); ++Index)
    {
        OutPlacements.Add(InstanceTransforms[Index] * Component);
        OutItems.Add(Index);
    }
}

/*
 * Per-slot material overrides for a mesh, with null meaning no override for that slot.
 */
#include "Components/MeshComponent.h"

#include "Materials/MaterialInterface.h"

DEFINE_LOG_CATEGORY_STATIC(LogMeshComponent, Log, All)

UMaterialInterface* UMeshComponent::GetMaterial(int32 ElementIndex) const
{
    return OverrideMaterials.IsValidIndex(ElementIndex) ? OverrideMaterials[ElementIndex].Get() : nullptr;
}

void UMeshComponent::SetMaterial(int32 ElementIndex, UMaterialInterface* Material)
{
    // The slot count comes from GetNumMaterials, not the override array, which may be shorter.
    if (ElementIndex < 0 || ElementIndex >= GetNumMaterials())
    {
        UE_LOG(LogMeshComponent, Warning, TEXT("SetMaterial: %s has no material slot %d"), *GetName(), ElementIndex);
        return;
    }
    if (OverrideMaterials.Num() <= ElementIndex)
    {
        // Grows the overrides to reach the slot: setting slot 2 on an empty array gives three
        // entries, the first two default.
        OverrideMaterials.SetNum(ElementIndex + 1);
    }
    OverrideMaterials[ElementIndex] = Material;
}

TArray<UMaterialInterface*> UMeshComponent::GetMaterials() const
{
    TArray<UMaterialInterface*> Materials;
    for (int32 Index = 0; Index < GetNumMaterials(); ++Index)
    {
        Materials.Add(GetMaterial(Index));
    }
    return Materials;
}

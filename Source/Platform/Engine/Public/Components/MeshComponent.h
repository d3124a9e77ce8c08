#pragma once

// UMeshComponent: a primitive component drawn from a mesh. Materials set on it override the
// mesh's own slot by slot; slots it has not set show the mesh's default material.

#include "CoreMinimal.h"
#include "Components/PrimitiveComponent.h"
#include "Materials/MaterialInterface.h"
#include "MeshComponent.generated.h"

UCLASS(Abstract)
class ENGINE_API UMeshComponent : public UPrimitiveComponent
{
    GENERATED_BODY()

public:
    int32 GetNumMaterials() const override { return OverrideMaterials.Num(); }
    UMaterialInterface* GetMaterial(int32 ElementIndex) const override;
    /** Ignored (logged) for an index below 0 or not below GetNumMaterials(). */
    void SetMaterial(int32 ElementIndex, UMaterialInterface* Material) override;
    /** Every slot's material in slot order (null entries for slots without one). */
    TArray<UMaterialInterface*> GetMaterials() const;
    /** The slot of that name; INDEX_NONE when the mesh has none. */
    virtual int32 GetMaterialIndex(FName MaterialSlotName) const { return INDEX_NONE; }
    virtual TArray<FName> GetMaterialSlotNames() const { return TArray<FName>(); }

protected:
    UPROPERTY()
    TArray<TObjectPtr<UMaterialInterface>> OverrideMaterials;
};

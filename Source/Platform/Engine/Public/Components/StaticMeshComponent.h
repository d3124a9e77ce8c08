#pragma once

// UStaticMeshComponent: places one static mesh in the world with the component's transform. Its
// material slots are the mesh's; traces and sweeps hit the mesh's triangles where it is placed.

#include "CoreMinimal.h"
#include "Components/MeshComponent.h"
#include "Engine/StaticMesh.h"
#include "StaticMeshComponent.generated.h"

UCLASS()
class ENGINE_API UStaticMeshComponent : public UMeshComponent
{
    GENERATED_BODY()

public:
    UStaticMesh* GetStaticMesh() const { return StaticMesh; }
    /** False when NewMesh is already the mesh. */
    virtual bool SetStaticMesh(UStaticMesh* NewMesh);

    /** The mesh's slot count (none without a mesh). */
    int32 GetNumMaterials() const override;
    UMaterialInterface* GetMaterial(int32 ElementIndex) const override;
    int32 GetMaterialIndex(FName MaterialSlotName) const override;
    TArray<FName> GetMaterialSlotNames() const override;
    UMaterialInterface* GetMaterialFromCollisionFaceIndex(int32 FaceIndex, int32& SectionIndex) const override;

    FBox GetWorldBounds() const override;
    bool LineTraceComponent(FHitResult& OutHit, const FVector& Start, const FVector& End) const override;
    bool OverlapsBox(const FVector& Center, const FQuat& Rotation, const FVector& HalfExtent, int32& OutItem) const override;

protected:
    /** Where the mesh stands in the world, once per placement; Items gets the instance index of each (INDEX_NONE for one placement). */
    virtual void GetWorldPlacements(TArray<FTransform>& OutPlacements, TArray<int32>& OutItems) const;

private:
    UPROPERTY()
    TObjectPtr<UStaticMesh> StaticMesh;
};

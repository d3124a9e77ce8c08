#pragma once

// UStaticMeshComponent: places one static mesh in the world with the component's transform.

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

private:
    UPROPERTY()
    TObjectPtr<UStaticMesh> StaticMesh;
};

#pragma once

// UMeshComponent: a primitive component drawn from a mesh.

#include "CoreMinimal.h"
#include "Components/PrimitiveComponent.h"
#include "MeshComponent.generated.h"

UCLASS(Abstract)
class ENGINE_API UMeshComponent : public UPrimitiveComponent
{
    GENERATED_BODY()
};

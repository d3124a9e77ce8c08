#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "MaterialInterface.generated.h"

// Base of materials and material instances. Materials are drawn by the renderer, which adds
// their per-pixel functions; until then a material is only a named reference.
UCLASS(Abstract, BlueprintType)
class ENGINE_API UMaterialInterface : public UObject
{
    GENERATED_BODY()
};

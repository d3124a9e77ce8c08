#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Texture.generated.h"

// Base of every texture asset.
UCLASS(Abstract)
class ENGINE_API UTexture : public UObject
{
    GENERATED_BODY()

public:
    virtual float GetSurfaceWidth() const { return 0.0f; }
    virtual float GetSurfaceHeight() const { return 0.0f; }
};

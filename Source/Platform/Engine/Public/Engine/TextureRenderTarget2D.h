#pragma once

// UTextureRenderTarget2D: a texture that is drawn into. Only its size and clear colour so far.

#include "CoreMinimal.h"
#include "Engine/Texture.h"
#include "TextureRenderTarget2D.generated.h"

UCLASS()
class ENGINE_API UTextureRenderTarget2D : public UTexture
{
    GENERATED_BODY()

public:
    UPROPERTY()
    int32 SizeX = 0;

    UPROPERTY()
    int32 SizeY = 0;

    UPROPERTY()
    FLinearColor ClearColor = FLinearColor(0.0f, 1.0f, 0.0f, 1.0f);
};

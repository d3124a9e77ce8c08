#pragma once

// USceneCaptureComponent2D: a component that renders the scene into a render target.

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "SceneCaptureComponent2D.generated.h"

class UTextureRenderTarget2D;

UCLASS()
class ENGINE_API USceneCaptureComponent2D : public USceneComponent
{
    GENERATED_BODY()

public:
    /** The render target the capture is drawn into. */
    UPROPERTY()
    TObjectPtr<UTextureRenderTarget2D> TextureTarget;
};

#pragma once

// USceneCaptureComponent2D: a component that renders the scene into a render target. The world
// here has nothing that draws itself, so a capture shows the empty scene: its opaque black
// background. Nothing captures on its own; bCaptureEveryFrame tells whoever shows the target
// (the image element) to refresh it every frame.

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include "SceneCaptureComponent2D.generated.h"

class AActor;
class UTextureRenderTarget2D;

UCLASS()
class ENGINE_API USceneCaptureComponent2D : public USceneComponent
{
    GENERATED_BODY()

public:
    /** The render target the capture is drawn into. */
    UPROPERTY()
    TObjectPtr<UTextureRenderTarget2D> TextureTarget;

    /** Whether the capture is refreshed every frame. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "SceneCapture")
    bool bCaptureEveryFrame = true;

    /** The actors the capture is limited to (empty: the whole scene). */
    TArray<TWeakObjectPtr<AActor>> ShowOnlyActors;

    /**
     * Limits the capture to InActor's components. Actors here have no child actors, so
     * bIncludeFromChildActors adds nothing more.
     */
    void ShowOnlyActorComponents(AActor* InActor, bool bIncludeFromChildActors = false);

    // Draws the scene into TextureTarget (making its image when it has none). Logged and nothing
    // drawn without a target or with one that has no usable size.
    void CaptureScene();
};

#pragma once

// USceneCaptureComponent2D: a component that renders the scene into a render target. It draws the
// world it lies in as a camera at its place sees it, through the GPU world view (WorldViewRenderer.h),
// over an opaque black background; where no GPU world backend runs, or the component lies in no
// world, the capture shows the empty scene: the black background alone. Nothing captures on its
// own: whoever draws the world calls CaptureScene (the host's world mode does for its level's
// camera, every frame while a scene capture viewer it was handed to is open and only while its
// bCaptureEveryFrame is set), and bCaptureEveryFrame tells whoever shows the target (the image
// element) to refresh it every frame.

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

    /** The camera's horizontal field of view, in degrees. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "SceneCapture")
    float FOVAngle = 90.0f;

    /** The actors the capture is limited to (empty: the whole scene). */
    TArray<TWeakObjectPtr<AActor>> ShowOnlyActors;

    /**
     * Limits the capture to InActor's components. Actors here have no child actors, so
     * bIncludeFromChildActors adds nothing more.
     */
    void ShowOnlyActorComponents(AActor* InActor, bool bIncludeFromChildActors = false);

    // Draws the scene into TextureTarget (making its image when it has none): the world, or the
    // empty scene (see above). Logged and nothing drawn without a target or with one that has no
    // usable size.
    void CaptureScene();
};

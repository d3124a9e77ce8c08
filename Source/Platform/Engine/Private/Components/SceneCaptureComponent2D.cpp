/*
 * Renders the world from the component's location, rotation and field of view into its render
 * target, optionally limited to a list of actors held by weak pointer. Without a world or a world
 * render backend, the target is instead filled with black on the render thread.
 */
#include "Components/SceneCaptureComponent2D.h"

#include "Engine/TextureRenderTarget2D.h"
#include "GameFramework/Actor.h"
#include "Engine/World.h"
#include "RenderingThread.h"
#include "WorldRenderBackend.h"
#include "WorldViewRenderer.h"

DEFINE_LOG_CATEGORY_STATIC(LogSceneCapture, Log, All)

void USceneCaptureComponent2D::CaptureScene()
{
    if (TextureTarget == nullptr)
    {
        UE_LOG(LogSceneCapture, Warning, TEXT("USceneCaptureComponent2D::CaptureScene: %s has no texture target"), *GetName());
        return;
    }
    // A target without a resource is asked to make one now; if it still has none, the capture is
    // skipped without a warning.
    if (TextureTarget->GameThread_GetRenderTargetResource() == nullptr)
    {
        TextureTarget->UpdateResourceImmediate(false);
    }
    FTextureRenderTargetResource* Resource = TextureTarget->GameThread_GetRenderTargetResource();
    if (Resource == nullptr)
    {
        return;
    }
    if (UWorld* World = GetWorld(); World != nullptr && GetWorldRenderBackend() != nullptr)
    {
        FWorldViewCamera Camera;
        Camera.Location = GetComponentLocation();
        Camera.Rotation = GetComponentRotation();
        Camera.FOVDegrees = FOVAngle;
        TArray<const AActor*> ShownActors;
        for (const TWeakObjectPtr<AActor>& Actor : ShowOnlyActors)
        {
            // An actor gone since it was named is left out; the list still limits the capture.
            if (const AActor* Shown = Actor.Get())
            {
                ShownActors.Add(Shown);
            }
        }
        // A null list, meaning no limit, is passed only when no actor was ever named.
        FWorldViewRenderer::Render(World, Camera, TextureTarget, FLinearColor::Black,
                                   ShowOnlyActors.IsEmpty() ? nullptr : &ShownActors);
        return;
    }
    // The empty scene: every pixel is the opaque black background.
    TSharedPtr<FTextureImage> Image = Resource->GetImage();
    // The lambda holds the image's shared pointer, which keeps the image alive until the render
    // thread runs the fill.
    ENQUEUE_RENDER_COMMAND(SceneCaptureDraw)([Image](FRHICommandListImmediate&) {
        Image->FillFloat(FLinearColor::Black);
        Image->bGPUNewer = false;
        Image->MarkWritten();
    });
}

// Adds the actor once, by weak pointer, so an actor destroyed later is skipped at capture time;
// null is ignored.
void USceneCaptureComponent2D::ShowOnlyActorComponents(AActor* InActor, bool /*bIncludeFromChildActors*/)
{
    if (InActor != nullptr)
    {
        ShowOnlyActors.AddUnique(TWeakObjectPtr<AActor>(InActor));
    }
}

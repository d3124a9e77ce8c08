/*
 * Shares the optional GPU render backend and window presenter across threads, and moves texture
 * pixels drawn on the GPU back into CPU memory. Both pointers are atomics; the release store on
 * set pairs with the acquire load on get, so the render thread sees the object as it was when it
 * was installed. FGPUDrawGroupScope queues a matched begin and end on the render thread. The sync
 * functions run from the game thread: they flush render commands, check whether the image needs
 * syncing, queue a read-back, and flush again so the pixels are ready on return.
 */
#include "GPURenderBackend.h"
#include "GPUWindowPresenter.h"
#include "CPUDrawGroup.h"

#include "Engine/Texture.h"
#include "Materials/MaterialInterface.h"
#include "RenderCounters.h"
#include "RenderingThread.h"

#include <atomic>

namespace
{
std::atomic<IGPURenderBackend*> GBackend{nullptr};
} // namespace

IGPURenderBackend* GetGPURenderBackend()
{
    return GBackend.load(std::memory_order_acquire);
}

void SetGPURenderBackend(IGPURenderBackend* Backend)
{
    GBackend.store(Backend, std::memory_order_release);
}

FGPUDrawGroupScope::FGPUDrawGroupScope()
{
    // The work is queued rather than run here, so it keeps its place among other render commands.
    // The CPU group opens first here and closes last in the destructor, so the backend's group
    // sits inside it.
    ENQUEUE_RENDER_COMMAND(BeginGPUDrawGroup)([](FRHICommandListImmediate&) {
        BeginCPUDrawGroup_RenderThread();
        if (IGPURenderBackend* Backend = GetGPURenderBackend())
        {
            Backend->BeginDrawGroup();
        }
    });
}

FGPUDrawGroupScope::~FGPUDrawGroupScope()
{
    ENQUEUE_RENDER_COMMAND(EndGPUDrawGroup)([](FRHICommandListImmediate&) {
        if (IGPURenderBackend* Backend = GetGPURenderBackend())
        {
            Backend->EndDrawGroup();
        }
        EndCPUDrawGroup_RenderThread();
    });
}

void SyncTextureImageToCPU_RenderThread(FTextureImage& Image)
{
    // When the GPU copy is not newer, no read-back is needed; the CPU pixels only have to exist.
    if (!Image.bGPUNewer)
    {
        Image.EnsureCPUPixels();
        return;
    }
    IGPURenderBackend* Backend = GetGPURenderBackend();
    // An image marked GPU-newer with no backend installed stops the program through checkf.
    checkf(Backend != nullptr, TEXT("SyncTextureImageToCPU: an image holds GPU drawing but no GPU backend is installed"));
    Backend->ReadBack(Image);
    // Cleared after the read-back, so the next sync of an unchanged image skips the GPU.
    Image.bGPUNewer = false;
    FRenderCounters::AddReadBack();
}

void SyncTextureImageToCPU(const TSharedPtr<FTextureImage>& Image)
{
    if (!Image)
    {
        return;
    }
    // The first flush lets queued draws into the image finish before NeedsCPUSync is asked.
    FlushRenderingCommands();
    if (!Image->NeedsCPUSync())
    {
        return;
    }
    ENQUEUE_RENDER_COMMAND(SyncTextureImageToCPU)([Image](FRHICommandListImmediate&) { SyncTextureImageToCPU_RenderThread(*Image); });
    // The second flush waits for the queued read-back, so the caller can read the image's bytes as
    // soon as this returns.
    FlushRenderingCommands();
}

void SyncResourceObjectToCPU(UObject* TextureOrMaterial)
{
    if (TextureOrMaterial == nullptr)
    {
        return;
    }
    // Without a backend only a pending fill (of a target made while one was installed) is left.
    const bool bBackend = GetGPURenderBackend() != nullptr;
    TArray<UTexture*> Textures;
    if (UTexture* Texture = Cast<UTexture>(TextureOrMaterial))
    {
        Textures.Add(Texture);
    }
    else if (UMaterialInterface* Material = Cast<UMaterialInterface>(TextureOrMaterial))
    {
        // For a material, each texture it reports as used is synced in turn.
        Material->GetUsedTextures(Textures);
    }
    for (UTexture* Texture : Textures)
    {
        FTextureResource* Resource = IsValid(Texture) ? Texture->GetResource() : nullptr;
        // With a backend, every valid texture that has a resource is synced; without one, only
        // textures whose image has a pending fill are synced.
        if (Resource != nullptr && (bBackend || (Resource->GetImage() && Resource->GetImage()->HasPendingFill())))
        {
            SyncTextureImageToCPU(Resource->GetImage());
        }
    }
}

namespace
{
std::atomic<IGPUWindowPresenter*> GPresenter{nullptr};
} // namespace

IGPUWindowPresenter* GetGPUWindowPresenter()
{
    return GPresenter.load(std::memory_order_acquire);
}

void SetGPUWindowPresenter(IGPUWindowPresenter* Presenter)
{
    GPresenter.store(Presenter, std::memory_order_release);
}

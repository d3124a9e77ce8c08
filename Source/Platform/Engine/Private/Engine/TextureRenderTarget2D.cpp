/*
 * Keeps a 2D render target's size, format and clear colour and gives it a CPU float image through
 * FTextureRenderTargetResource. Every init path stores its settings and ends in
 * UpdateResourceImmediate. That call builds a new image, filled with ClearColor, whenever the size
 * changes; otherwise it queues a render-thread clear.
 */
#include "Engine/TextureRenderTarget2D.h"

#include "GPURenderBackend.h"
#include "RenderingThread.h"

DEFINE_LOG_CATEGORY_STATIC(LogRenderTarget, Log, All)

std::atomic<bool> GHalfFloatRenderTargets{true};

UTextureRenderTarget2D::UTextureRenderTarget2D()
{
    SRGB = false;
}

void UTextureRenderTarget2D::InitCustomFormat(uint32 InSizeX, uint32 InSizeY, EPixelFormat InOverrideFormat, bool bInForceLinearGamma)
{
    // Sizes above MAX_int32 are clamped rather than wrapped. CanHoldSize then rejects any side
    // that is too large.
    SizeX = static_cast<int32>(FMath::Min<uint32>(InSizeX, MAX_int32));
    SizeY = static_cast<int32>(FMath::Min<uint32>(InSizeY, MAX_int32));
    OverrideFormat = InOverrideFormat;
    bForceLinearGamma = bInForceLinearGamma;
    UpdateResourceImmediate(true);
}

void UTextureRenderTarget2D::ResizeTarget(uint32 InSizeX, uint32 InSizeY)
{
    InitCustomFormat(InSizeX, InSizeY, OverrideFormat, bForceLinearGamma);
}

void UTextureRenderTarget2D::InitAutoFormat(uint32 InSizeX, uint32 InSizeY)
{
    // The automatic format is half-float RGBA with forced linear gamma.
    InitCustomFormat(InSizeX, InSizeY, PF_FloatRGBA, true);
}

void UTextureRenderTarget2D::UpdateResourceImmediate(bool bClearRenderTarget)
{
    // An unusable size releases the resource instead of keeping the old one at a stale size.
    if (!CanHoldSize(SizeX, SizeY))
    {
        UE_LOG(LogRenderTarget, Error, TEXT("UTextureRenderTarget2D::UpdateResourceImmediate: %s has no usable size (%d x %d)"),
               *GetName(), SizeX, SizeY);
        ReleaseResource();
        return;
    }
    FTextureResource* Current = GetResource();
    // A size change builds a new image. It starts in ClearColor whatever bClearRenderTarget says,
    // and it is half-float only when the override is PF_FloatRGBA and GHalfFloatRenderTargets is
    // set.
    if (Current == nullptr || Current->GetSizeX() != static_cast<uint32>(SizeX) || Current->GetSizeY() != static_cast<uint32>(SizeY))
    {
        // While a GPU backend draws targets, their CPU pixels are filled only if a CPU reader asks.
        const ECPUPixelFill Fill = GetGPURenderBackend() != nullptr ? ECPUPixelFill::WhenRead : ECPUPixelFill::Now;
        SetResource(std::make_unique<FTextureRenderTargetResource>(MakeShared<FTextureImage>(
            SizeX, SizeY, ClearColor, OverrideFormat == PF_FloatRGBA && GHalfFloatRenderTargets.load() ? PF_FloatRGBA : PF_A32B32G32R32F,
            Fill)));
        return;
    }
    if (bClearRenderTarget)
    {
        TSharedPtr<FTextureImage> Image = Current->GetImage();
        const FLinearColor Color = ClearColor;
        // The lambda captures the image by shared pointer, so the image lives until the render
        // thread runs the clear. With a GPU backend the backend clears it; otherwise the CPU
        // pixels are filled and the revision is bumped.
        ENQUEUE_RENDER_COMMAND(ClearRenderTarget)([Image, Color](FRHICommandListImmediate&) {
            if (IGPURenderBackend* Backend = GetGPURenderBackend())
            {
                Backend->Clear(*Image, Color);
                return;
            }
            Image->FillFloat(Color);
            Image->MarkWritten();
        });
    }
}

bool UTextureRenderTarget2D::CanHoldSize(int64 InSizeX, int64 InSizeY)
{
    // Dividing instead of multiplying keeps the pixel-count test from overflowing: a width of 1000
    // allows at most MaxPixels / 1000 rows.
    return InSizeX >= 1 && InSizeY >= 1 && InSizeX <= MaxPixels && InSizeY <= MaxPixels / InSizeX;
}

FTextureRenderTargetResource* UTextureRenderTarget2D::GameThread_GetRenderTargetResource() const
{
    return static_cast<FTextureRenderTargetResource*>(GetResource());
}

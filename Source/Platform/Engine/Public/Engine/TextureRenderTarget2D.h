#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture.h"
#include "PixelFormat.h"

#include <atomic>

#include "TextureRenderTarget2D.generated.h"

// PF_FloatRGBA render targets whose image is made while this is set keep 16-bit halves (the
// default, as the GPU keeps them); cleared, they keep 32-bit floats (for comparing the two).
extern ENGINE_API std::atomic<bool> GHalfFloatRenderTargets;

// The formats a render target can be asked for; the image itself always holds float RGBA.
enum ETextureRenderTargetFormat : uint8
{
    RTF_R8,
    RTF_RGBA8,
    RTF_R32f,
    RTF_RGBA16f,
    RTF_RGBA32f,
};

// A 2D render target: a float RGBA image that material draws write and materials sample, of
// halves for PF_FloatRGBA (see GHalfFloatRenderTargets) and of 32-bit floats for other formats.
// InitCustomFormat (or InitAutoFormat) sizes it and makes its image, cleared to ClearColor.
UCLASS(BlueprintType)
class ENGINE_API UTextureRenderTarget2D : public UTexture
{
    GENERATED_BODY()

public:
    UTextureRenderTarget2D();

    // Sets the size, format and gamma, then makes the image (cleared).
    void InitCustomFormat(uint32 InSizeX, uint32 InSizeY, EPixelFormat InOverrideFormat, bool bInForceLinearGamma);
    // Takes a new size; the image is made anew for it (cleared), the format and gamma stay.
    void ResizeTarget(uint32 InSizeX, uint32 InSizeY);
    // InitCustomFormat with PF_FloatRGBA and forced linear gamma.
    void InitAutoFormat(uint32 InSizeX, uint32 InSizeY);

    // Makes the image for the current size when it has none or its size changed (cleared to
    // ClearColor); otherwise, with bClearRenderTarget, queues a clear of the existing image.
    void UpdateResourceImmediate(bool bClearRenderTarget = true);
    void UpdateResource() override { UpdateResourceImmediate(true); }

    // Whether the layer can hold an image of that size: each side at least 1 and at most
    // MaxPixels pixels in all (float RGBA, 16 bytes a pixel, addressed with int32 byte offsets).
    static bool CanHoldSize(int64 InSizeX, int64 InSizeY);
    static constexpr int64 MaxPixels = MAX_int32 / 16;

    // The resource, or null before the target was initialised (or after ReleaseResource).
    FTextureRenderTargetResource* GameThread_GetRenderTargetResource() const;

    EPixelFormat GetFormat() const { return OverrideFormat; }
    float GetSurfaceWidth() const override { return static_cast<float>(SizeX); }
    float GetSurfaceHeight() const override { return static_cast<float>(SizeY); }

    UPROPERTY(BlueprintReadWrite, Category = "TextureRenderTarget2D")
    int32 SizeX = 1;

    UPROPERTY(BlueprintReadWrite, Category = "TextureRenderTarget2D")
    int32 SizeY = 1;

    UPROPERTY(BlueprintReadWrite, Category = "TextureRenderTarget2D")
    FLinearColor ClearColor = FLinearColor(0.0f, 1.0f, 0.0f, 1.0f);

    UPROPERTY()
    bool bAutoGenerateMips = false;

    UPROPERTY()
    bool bForceLinearGamma = true;

    // The format asked for by name; the engine's default is half-float RGBA.
    ETextureRenderTargetFormat RenderTargetFormat = RTF_RGBA16f;
    TextureAddress AddressX = TA_Wrap;
    TextureAddress AddressY = TA_Wrap;
    // The pixel format asked for; the image holds float RGBA, as halves for PF_FloatRGBA.
    EPixelFormat OverrideFormat = PF_FloatRGBA;

protected:
    TextureAddress GetSamplerAddressX() const override { return AddressX; }
    TextureAddress GetSamplerAddressY() const override { return AddressY; }
};

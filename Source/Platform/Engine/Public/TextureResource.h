#pragma once

// The render-side resources of textures and render targets.

#include "CoreMinimal.h"
#include "TextureImage.h"

// One rectangle of a texture region update, in pixels.
struct FUpdateTextureRegion2D
{
    FUpdateTextureRegion2D() = default;
    FUpdateTextureRegion2D(uint32 InDestX, uint32 InDestY, int32 InSrcX, int32 InSrcY, uint32 InWidth, uint32 InHeight)
        : DestX(InDestX), DestY(InDestY), SrcX(InSrcX), SrcY(InSrcY), Width(InWidth), Height(InHeight)
    {
    }

    uint32 DestX = 0;
    uint32 DestY = 0;
    int32 SrcX = 0;
    int32 SrcY = 0;
    uint32 Width = 0;
    uint32 Height = 0;
};

// Read-back options: float pixels are sRGB-encoded unless linear-to-gamma is turned off.
class FReadSurfaceDataFlags
{
public:
    void SetLinearToGamma(bool bValue) { bLinearToGamma = bValue; }
    bool GetLinearToGamma() const { return bLinearToGamma; }

private:
    bool bLinearToGamma = true;
};

// A texture's render-side image. The image is shared with the render commands that use it.
class ENGINE_API FTextureResource
{
public:
    explicit FTextureResource(TSharedPtr<FTextureImage> InImage) : Image(MoveTemp(InImage)) {}
    virtual ~FTextureResource() = default;

    const TSharedPtr<FTextureImage>& GetImage() const { return Image; }
    uint32 GetSizeX() const { return Image ? static_cast<uint32>(Image->SizeX) : 0u; }
    uint32 GetSizeY() const { return Image ? static_cast<uint32>(Image->SizeY) : 0u; }

    // Waits for the queued render commands, then converts the image to FColor. False (OutData
    // empty) when the image has no per-pixel read-back (block-compressed formats).
    bool ReadPixels(TArray<FColor>& OutData, FReadSurfaceDataFlags InFlags = FReadSurfaceDataFlags()) const;
    // Waits for the queued render commands, then copies float pixels (decoding byte images).
    bool ReadLinearColorPixels(TArray<FLinearColor>& OutData) const;

protected:
    TSharedPtr<FTextureImage> Image;
};

// A render target's resource: a float RGBA image.
class ENGINE_API FTextureRenderTargetResource : public FTextureResource
{
public:
    using FTextureResource::FTextureResource;
    FIntPoint GetSizeXY() const { return FIntPoint(static_cast<int32>(GetSizeX()), static_cast<int32>(GetSizeY())); }
};

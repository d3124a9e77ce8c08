#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture.h"
#include "MediaTexture.generated.h"

// A texture that shows a video's current frame. No media player runs here: whoever plays the
// video (or a test) hands each frame over with SetFrame, and the frame becomes the texture's
// render-side image in the order of the render commands.
UCLASS(BlueprintType)
class MEDIAASSETS_API UMediaTexture : public UTexture
{
    GENERATED_BODY()

public:
    UMediaTexture();

    // Shows Pixels (Width x Height, row by row, sRGB) as the current frame. False (logged, the
    // frame unchanged) when the pixel count does not match the size.
    bool SetFrame(int32 Width, int32 Height, const TArray<FColor>& Pixels);

    // The current frame's size; 0 before the first frame.
    int32 GetWidth() const { return Width; }
    int32 GetHeight() const { return Height; }

    float GetSurfaceWidth() const override { return static_cast<float>(Width); }
    float GetSurfaceHeight() const override { return static_cast<float>(Height); }

protected:
    TextureAddress GetSamplerAddressX() const override { return TA_Clamp; }
    TextureAddress GetSamplerAddressY() const override { return TA_Clamp; }

private:
    int32 Width = 0;
    int32 Height = 0;
};

#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture.h"
#include "MediaTexture.generated.h"

class UMediaPlayer;

// A texture that shows a video's current frame. The media player set with SetMediaPlayer hands
// each new frame over on the game thread (SetFrame, which anything else may call too), and the
// frame becomes the texture's render-side image in the order of the render commands; reading the
// resource back waits for them, so a read on the game thread sees the newest frame handed over.
UCLASS(BlueprintType)
class MEDIAASSETS_API UMediaTexture : public UTexture
{
    GENERATED_BODY()

public:
    UMediaTexture();

    // Shows Pixels (Width x Height, row by row, sRGB) as the current frame. False (logged, the
    // frame unchanged) when the pixel count does not match the size.
    bool SetFrame(int32 Width, int32 Height, const TArray<FColor>& Pixels);

    // Shows Player's frames from its next one on (null: keeps the current frame, takes no more).
    void SetMediaPlayer(UMediaPlayer* Player);
    UMediaPlayer* GetMediaPlayer() const { return MediaPlayer; }

    // The current frame's size; 0 before the first frame.
    int32 GetWidth() const { return Width; }
    int32 GetHeight() const { return Height; }

    float GetSurfaceWidth() const override { return static_cast<float>(Width); }
    float GetSurfaceHeight() const override { return static_cast<float>(Height); }

protected:
    TextureAddress GetSamplerAddressX() const override { return TA_Clamp; }
    TextureAddress GetSamplerAddressY() const override { return TA_Clamp; }

private:
    UPROPERTY()
    TObjectPtr<UMediaPlayer> MediaPlayer;

    int32 Width = 0;
    int32 Height = 0;
};

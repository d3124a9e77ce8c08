#pragma once

// What the host's terminal shows behind itself for the shell's openbg: an image or a video file,
// played by the engine layer's media player (FFmpeg decodes both; an image is a video of one
// frame) into a media texture that an image fills the widget with. Videos loop.

#include "CoreMinimal.h"
#include "Blueprint/UserWidget.h"
#include "Styling/SlateBrush.h"
#include "HostBackgroundMedia.generated.h"

class UMediaPlayer;
class UMediaTexture;

UCLASS()
class UQuorvinHostBackgroundMedia : public UUserWidget
{
    GENERATED_BODY()

public:
    /** Opens Path (bLoop for videos); false, with the player's error logged, when it cannot be played. */
    bool Open(const FString& Path, bool bLoop);

    UMediaTexture* GetTexture() const { return Texture; }

protected:
    TSharedRef<SWidget> RebuildWidget() override;

private:
    UPROPERTY()
    UMediaPlayer* Player = nullptr;
    UPROPERTY()
    UMediaTexture* Texture = nullptr;
    FSlateBrush Brush;
};

#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "ScreenObjects/Elements/QVImageElement.h"
#include "QVImageViewerApp.generated.h"

class UQVTextElement;
class UTexture2D;

/**
 * Shows the media library's videos and images in cells: the first video at start, Right the next
 * video, Left the next image, Up the next image style, A the aspect ratio. While it has nothing to
 * show (no media library, an empty one, no video, a video that cannot be played) a notice says why.
 */
UCLASS()
class QUORVIN_API UQVImageViewerApp : public UQuorvinApp
{
    GENERATED_BODY()

public:
    UQVImageViewerApp();

    virtual void DisplayImage(UTexture2D* Texture);
    UQVImageElement* GetImageElem() const { return ImageElem; }

protected:
    virtual void ExtraScreenObjectInit_Implementation() override;
    virtual bool OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent) override;
    /** Watches the playing video: a file that stops on a decoding error, or ends without a picture, is said on the notice. */
    virtual bool OnTickStart_Implementation(float DeltaTime) override;

    UPROPERTY()
    TObjectPtr<UQVImageElement> ImageElem;

    /** Says why nothing shows; hidden while a picture shows. */
    UPROPERTY()
    TObjectPtr<UQVTextElement> NoticeElem;

    TArray<FName> ImageNames;
    TArray<FName> VideoNames;
    int32 ImageIndex = 0;
    int32 VideoIndex = 0;
    /** The video being played; none while a picture shows or nothing plays. */
    FName PlayingVideoName;
    /** Whether the notice says that the playing video gave no picture or stopped on an error. */
    bool bPlaybackFailureShown = false;

private:
    /** Loads the media library's video VideoName into the element; the notice says so when it cannot play. */
    void PlayVideo(const UQuorvinWidget& Widget, FName VideoName);
};

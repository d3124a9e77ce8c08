#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "ScreenObjects/Elements/QVImageElement.h"
#include "QVImageViewerApp.generated.h"

class UTexture2D;

/**
 * Shows the media library's videos and images in cells: the first video at start, Right the next
 * video, Left the next image, Up the next image style, A the aspect ratio.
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

    UPROPERTY()
    TObjectPtr<UQVImageElement> ImageElem;

    TArray<FName> ImageNames;
    TArray<FName> VideoNames;
    int32 ImageIndex = 0;
    int32 VideoIndex = 0;
};

#pragma once

// UQVEyeFramesAnimWidget: makes a character blink by stepping its eye frames forward and back
// (frame 0 the open eye, the last the closed one), on demand or at random moments, with chances
// of single and multiple blinks.

#include "CoreMinimal.h"
#include "Blueprint/UserWidget.h"
#include "Engine/Texture2D.h"
#include "Styling/SlateBrush.h"
#include "QVEyeFramesAnimWidget.generated.h"

class SImage;
class SOverlay;

UCLASS(meta = (ToolTip = "EYE FRAMES ANIM WIDGET\n\nFor animating eye frames."))
class QUORVIN_API UQVEyeFramesAnimWidget : public UUserWidget
{
    GENERATED_BODY()

public:
    UQVEyeFramesAnimWidget();

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|EyeFramesAnimWidget",
              meta = (ExposeOnSpawn = "true",
                      ToolTip = "If true, eyes will auto blink based on blink cluster data in BlinkChanceMap\n\nIf false, blinks must be triggered with BlinkEyes()"))
    bool bAutoBlink = true;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|EyeFramesAnimWidget",
              meta = (ExposeOnSpawn = "true", ToolTip = "The eye animation frames. Will be drawn in order."))
    TArray<TObjectPtr<UTexture2D>> EyeFrames;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|EyeFramesAnimWidget",
              meta = (ExposeOnSpawn = "true", ToolTip = "The time between blink animation frames"))
    float TimeBetweenFrames = 0.025f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|EyeFramesAnimWidget",
              meta = (ExposeOnSpawn = "true", ToolTip = "Minimum time between blinks"))
    float MinTimeBetweenBlinks = 3.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|EyeFramesAnimWidget",
              meta = (ExposeOnSpawn = "true", ToolTip = "A random time range to add between blinks"))
    float RandomTimeBetweenBlinks = 0.5f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|EyeFramesAnimWidget",
              meta = (ExposeOnSpawn = "true", ToolTip = "Map number of blinks to chance to blink\n\nChance is a value from 0 .. 1.0"))
    TMap<int32, float> BlinkChanceMap = {{1, 1.0f}};

    /** Appends an image of the frame (EyeFrames stays as it is). Nothing before the Slate content exists. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|EyeFramesAnimWidget")
    void AddEyeFrame(UTexture2D* _EyeFrame);

    UFUNCTION(BlueprintCallable, Category = "Quorvin|EyeFramesAnimWidget", meta = (ToolTip = "Instantly blink BlinkCount times"))
    void BlinkEyes(int32 BlinkCount);

    void ReleaseSlateResources(bool bReleaseChildren) override;
    void NativePreConstruct() override;
    void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;

    /** The frame shown (the last one shown when all are hidden). */
    int32 GetCurrentFrame() const { return CurrentFrame; }
    /** The index of the visible image; INDEX_NONE when none is visible. */
    int32 GetVisibleFrame() const;
    int32 NumImages() const { return Images.Num(); }

protected:
    TSharedRef<SWidget> RebuildWidget() override;
    void HideAllFrames();
    void ShowFrame(int32 Index);
    void ShowNextFrame();

    float BlinkTimer = 0.0f;
    int32 BlinksRemaining = 0;
    int32 CurrentFrame = 0;
    float FrameTimer = 0.0f;
    bool bForward = false;
    int32 LastBlinkCount = 0;
    TSharedPtr<SOverlay> RootOverlay;
    TArray<TSharedPtr<FSlateBrush>> Brushes;
    TArray<TSharedPtr<SImage>> Images;

private:
    /** The C runtime's rand() in 0 .. 1. */
    static float Rand01();
    void TryAutoBlink();
};

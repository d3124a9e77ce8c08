#pragma once

// UQVFramesAnimWidget: plays named flip-book animations (frame sets) of textures, several at a
// time, stacked in one Slate overlay in the order they were added.

#include "CoreMinimal.h"
#include "Blueprint/UserWidget.h"
#include "Engine/Texture2D.h"
#include "Styling/SlateBrush.h"
#include "QVFramesAnimWidget.generated.h"

class SImage;
class SOverlay;

/** One flip-book animation: its frames and timing, and, at run time, where it is and its Slate images. */
USTRUCT(BlueprintType, meta = (ToolTip = "FRAMES ANIM DATA"))
struct QUORVIN_API FQuorvinFrameSet
{
    GENERATED_BODY()

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|FramesAnimData", meta = (ToolTip = "Name used to invoke this frame set"))
    FName Name;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|FramesAnimData")
    TArray<TObjectPtr<UTexture2D>> Frames;

    /** Seconds each frame is shown. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|FramesAnimData")
    float TimeBetweenFrames = 0.25f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|FramesAnimData")
    bool bLoop = true;

    /** Seconds after which the set stops showing. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|FramesAnimData", meta = (ToolTip = "<=0 will play forever"))
    float PlayTime = 0.0f;

    bool bPaused = false;
    int32 CurrentFrame = 0;
    float FrameTime = 0.0f;
    float TotalTime = 0.0f;
    TSharedPtr<SOverlay> SetOverlay;
    /** One per frame; each image points at its brush, so the brushes keep their addresses when the set is copied. */
    TArray<TSharedPtr<FSlateBrush>> Brushes;
    TArray<TSharedPtr<SImage>> Images;

    void HideFrames();
    /** Shows frame Index alone; nothing once PlayTime is used up. */
    void ShowFrame(int32 Index);
    void Play();
    void Stop();
    void Advance(float DeltaTime);
    void ReleaseSlate();
};

UCLASS(meta = (ToolTip = "FRAMES ANIM WIDGET\n\nFor animating frames."))
class QUORVIN_API UQVFramesAnimWidget : public UUserWidget
{
    GENERATED_BODY()

public:
    UQVFramesAnimWidget();

    /** Stores a set with frames and a name (replacing one of that name), stopped. Nothing before the Slate content exists. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|FramesAnimWidget")
    void AddFrameSet(FQuorvinFrameSet AnimData);

    UFUNCTION(BlueprintCallable, Category = "Quorvin|FramesAnimWidget")
    void PlayFrameSet(FName FrameSetName);

    UFUNCTION(BlueprintCallable, Category = "Quorvin|FramesAnimWidget")
    void PauseFrameSet(FName FrameSetName);

    UFUNCTION(BlueprintCallable, Category = "Quorvin|FramesAnimWidget")
    void StopFrameSet(FName FrameSetName);

    void ReleaseSlateResources(bool bReleaseChildren) override;
    void NativePreConstruct() override;
    void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;

    /** The stored set of a name; null when there is none. */
    const FQuorvinFrameSet* FindFrameSet(FName FrameSetName) const { return FrameSetMap.Find(FrameSetName); }

protected:
    TSharedRef<SWidget> RebuildWidget() override;
    void HideAllFrameSets();

    TSharedPtr<SOverlay> RootOverlay;

    UPROPERTY(Transient, meta = (ToolTip = "Prevent texture objects from being garbage collected"))
    TArray<TObjectPtr<UTexture2D>> FrameStore;

    UPROPERTY(Transient)
    TMap<FName, FQuorvinFrameSet> FrameSetMap;

    TSet<FName> PlayingFrameSets;
};

/*
 * Animates child screen objects by showing one at a time as frames. Frames holds each frame's
 * object and timing as AddFrame records them. The private counters are the state that ticking,
 * LoadFrame and ResetAnimation work on: the current frame, its settled delay, the time spent in it
 * and the time spent in the pause between loops. Completion and each new cycle are reported
 * through both a dynamic delegate and a native one.
 */
#pragma once

#include "CoreMinimal.h"
#include "QuorvinDelegates.h"
#include "ScreenObjects/QVAnimFrameInfo.h"
#include "ScreenObjects/QuorvinScreenObject.h"
#include "QVAnimationLoop.generated.h"

/* A native delegate with no arguments, bound from C++. One sits beside each dynamic delegate
   below, so C++ callers can listen without going through reflection. */
DECLARE_DELEGATE(FQVAnimationLoopNativeDelegate);

/**
 * A flip-book: screen objects as frames, one shown at a time for its delay (plus an optional
 * random amount); after the last frame it reports completion and, looping, starts again after
 * LoopDelay.
 */
UCLASS(meta = (ToolTip = "ANIMATION LOOP\n\nAnimates one or more ScreenObjects as frames."))
class QUORVIN_API UQVAnimationLoop : public UQuorvinScreenObject
{
    GENERATED_BODY()

public:
    UQVAnimationLoop();

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|AnimationLoop", meta = (ExposeOnSpawn = true, ToolTip = "If true the animation will loop endlessly after completing."))
    bool bLoop = true;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|AnimationLoop", meta = (ExposeOnSpawn = true, ToolTip = "The amount of time (in seconds) to wait before looping the animation."))
    float LoopDelay = 0.0f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|AnimationLoop", meta = (ExposeOnSpawn = true))
    bool bStartPaused = false;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|AnimationLoop", meta = (ToolTip = "Called each time the animation completes"))
    FQVDynamicDelegate _OnDoneDelegate;
    FQVAnimationLoopNativeDelegate NativeOnDoneDelegate;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|AnimationLoop", meta = (ToolTip = "Called each time the animation begins a new loop cycle"))
    FQVDynamicDelegate _OnLoopDelegate;
    FQVAnimationLoopNativeDelegate NativeOnLoopDelegate;

    UFUNCTION(BlueprintCallable, Category = "Quorvin|AnimationLoop")
    void AddFrame(UQuorvinScreenObject* Frame, FQVAnimFrameInfo FrameInfo);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|AnimationLoop")
    void DeleteAllFrames();
    UFUNCTION(BlueprintCallable, Category = "Quorvin|AnimationLoop", meta = (ToolTip = "Load frame with index FrameNum"))
    void LoadFrame(const int32 FrameNumber);
    UFUNCTION(BlueprintCallable, Category = "Quorvin|AnimationLoop")
    void PauseAnimation() { bPaused = true; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|AnimationLoop")
    void UnpauseAnimation() { bPaused = false; }
    UFUNCTION(BlueprintCallable, Category = "Quorvin|AnimationLoop", meta = (ToolTip = "Resets the animation to the beginning of the first frame."))
    void ResetAnimation();

    /* Read-only views of playback state for hosts and tests. Frames is returned by reference, so
       the reference stays valid only while the loop lives and its array is unchanged. */
    int32 GetCurrentFrame() const { return CurrentFrame; }
    float GetCurrentFrameDelay() const { return CurrentFrameDelay; }
    bool IsDone() const { return bDone; }
    const TArray<FQVAnimFrameInfo>& GetFrames() const { return Frames; }

protected:
    virtual void ExtraScreenObjectInit_Implementation() override;
    virtual bool OnTickStart_Implementation(float DeltaTime) override;

private:
    float FrameElapsed = 0.0f;
    int32 CurrentFrame = 0;
    /* The delay settled for the current frame. It is held apart from the frame's own Delay and
       random range, which only describe how to choose it. */
    float CurrentFrameDelay = 0.0f;
    float LoopElapsed = 0.0f;
    bool bPaused = false;
    bool bDone = false;
    TArray<FQVAnimFrameInfo> Frames;
};

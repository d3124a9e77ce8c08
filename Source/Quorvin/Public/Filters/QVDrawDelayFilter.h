#pragma once

#include "CoreMinimal.h"
#include "Filters/QVFilterEnums.h"
#include "Filters/QuorvinFilter.h"
#include "QuorvinDelegates.h"
#include "QVDrawDelayFilter.generated.h"

/**
 * Reveals its owner's cells one by one over time, with a simulated cursor on the last revealed
 * cell. Cycles: start delay, drawing, done (cursor shown, blinking or hidden), complete once
 * EndDelay has passed (the delegate runs once), and with bLoops back to the start after LoopDelay.
 */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "Prints the cells it's filtering sequentially over a set period of time.\nDoes not work with FastRectangles."))
class QUORVIN_API UQVDrawDelayFilter : public UQuorvinFilter
{
    GENERATED_BODY()

    friend struct FQVDrawDelayFilterPayload;

public:
    UQVDrawDelayFilter();

    /** Nothing reads it. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    bool bPauseDraw = false;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    EQuorvinSpeedMode SpeedMode = EQuorvinSpeedMode::CellsPerSecond;

    /** Seconds for the whole reveal in FixedTime mode; taken in whole seconds, at least 1. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    float FixedDrawTime = 1.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    int32 CellsPerSecond = 300;

    /** The last revealed cell is drawn as a cursor cell; the terminal's cursor does not move. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    bool bDrawCursorAnimation = true;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    bool bShowCursorWhenDone = true;

    /** Seconds; <= 0 disables blinking but keeps the cursor shown. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    float CursorBlinkRate = 0.333f;

    /** Else the theme's cursor colour. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    bool bUseCustomCursorColor = false;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    FLinearColor CustomCursorColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    bool bLoops = false;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    float LoopDelay = 2.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    float StartDelay = 0.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    float EndDelay = 0.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ToolTip = "Called every time the draw completes and EndDelay has elapsed."))
    FQVDynamicDelegate DrawCompleteDelegate;

    UFUNCTION(BlueprintPure, Category = "Quorvin|Filters|DrawDelay", meta = (ToolTip = "EndDelay must elapse and DrawCompleteDelegate must be called for the draw to be considered complete."))
    bool DrawComplete() const { return bDrawComplete; }

    UFUNCTION(BlueprintPure, Category = "Quorvin|Filters|DrawDelay", meta = (ToolTip = "EndDelay is not considered part of drawing."))
    bool IsDrawing() const { return !bDrawDone; }

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Filters|DrawDelay", meta = (ToolTip = "Restarts the draw animation"))
    void StartRedraw();

    virtual TSharedPtr<FQVFilterPayload> GetPayload() const override;

    float GetDrawProgress() const { return DrawProgress; }
    bool IsCursorHidden() const { return bCursorHidden; }

protected:
    virtual bool OnTick(float DeltaTime) override;

private:
    /** Waiting for the start delay, then drawing: reports a change every frame so the owner redraws. */
    bool TickDrawing(float DeltaTime);
    /** Done: blinks the cursor, completes after EndDelay and loops after LoopDelay. */
    bool TickDone(float DeltaTime);

    float DrawProgress = 0.0f;
    float DrawTime = 0.0f;
    float StartDelayTime = 0.0f;
    float EndDelayTime = 0.0f;
    float LoopDelayTime = 0.0f;
    float CursorBlinkTime = 0.0f;
    bool bCursorHidden = false;
    bool bDrawDone = false;
    bool bDrawComplete = false;
};

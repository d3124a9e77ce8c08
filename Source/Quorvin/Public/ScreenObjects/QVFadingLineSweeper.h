/*
 * Sweeps a line across the draw rectangle again and again, leaving cells of LineColor behind it
 * that fade out. Its settings and positions mirror those of FQVFadingLineSweeperPayload. On the
 * screen worker, that payload fades the cells swept earlier and sweeps every position crossed
 * since the previous render. The fading cells never live in the sweeper: they sit in SweepState,
 * which the sweeper shares with its payloads. A payload still queued when the sweeper goes away
 * therefore works on memory that lives.
 */
#pragma once

#include "CoreMinimal.h"
#include "Filters/QVFilterEnums.h"
#include "ScreenObjects/QVFadingCell.h"
#include "ScreenObjects/QuorvinScreenObject.h"
#include "QVFadingLineSweeper.generated.h"

/**
 * A line that sweeps across the draw rectangle again and again, leaving cells of its colour that
 * fade out. The fading cells live in a state shared with the payloads and touched only by them on
 * the screen worker.
 */
UCLASS(meta = (ToolTip = "FADING LINE SWEEPER"))
class QUORVIN_API UQVFadingLineSweeper : public UQuorvinScreenObject
{
    GENERATED_BODY()

public:
    UQVFadingLineSweeper();
    /* Destruction is when the shared state's owner-gone flag is set on the game thread. Payloads
       still queued keep the state alive through their shared pointers, but they draw nothing
       afterwards. */
    virtual void BeginDestroy() override;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|FadingLineSweeper", meta = (ExposeOnSpawn = true, ToolTip = "The color of the line sweep"))
    FLinearColor LineColor = FLinearColor(0.0f, 1.0f, 0.5f, 0.6f);
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|FadingLineSweeper", meta = (ExposeOnSpawn = true, ToolTip = "If true, cell fade time will be within [MinFadeTime, MaxFadeTime]\n\nIf false, cell fade time is the greater of MinFadeTime and MaxFadeTime"))
    bool bRandomFadeTime = true;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|FadingLineSweeper", meta = (ExposeOnSpawn = true, ToolTip = "Min cell fade time in seconds"))
    float MinFadeTime = 1.0f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|FadingLineSweeper", meta = (ExposeOnSpawn = true, ToolTip = "Max cell fade time in seconds"))
    float MaxFadeTime = 2.0f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|FadingLineSweeper", meta = (ExposeOnSpawn = true, ToolTip = "Line sweep direction"))
    EQuorvinDirection SweepDirection = EQuorvinDirection::Right;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|FadingLineSweeper", meta = (ExposeOnSpawn = true, ToolTip = "The line sweep speed mode"))
    EQuorvinSpeedMode SpeedMode = EQuorvinSpeedMode::CellsPerSecond;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|FadingLineSweeper", meta = (ExposeOnSpawn = true, ToolTip = "Line sweep speed in cells per second (how many term cells to traverse per second)"))
    float SweepSpeed_CellsPerSecond = 30.0f;
    /* The fixed time is spread over the whole area. For example, 3 seconds across a rectangle 90
       cells wide comes to 30 cells per second, the same pace as the CellsPerSecond default. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|FadingLineSweeper", meta = (ExposeOnSpawn = true, ToolTip = "Line sweep speed in seconds (number of seconds it takes to sweep across entire area)"))
    float SweepSpeed_FixedTime = 3.0f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|FadingLineSweeper", meta = (ExposeOnSpawn = true, ToolTip = "If false, the sweep cells will only redraw when the sweep line moves.\n\nIf true, each cell will redraw every frame.\n\nLeaving this set to false will provide the best performance, but fading cells will only change their opacity when the sweep line moves.\n\nIf the line is moving very slowly, and you want the fading cells to fade out when the line is stationary, set this to true."))
    bool bRenderEveryFrame = false;

    /* Together with the previous position, this bounds the range a payload sweeps in one render.
       The two can differ by several cells when the line crosses more than one cell between
       renders. */
    int32 GetLinePos() const { return LinePos; }
    int32 GetPrevLinePos() const { return PrevLinePos; }

protected:
    virtual void ExtraScreenObjectInit_Implementation() override {}
    virtual bool OnTickStart_Implementation(float DeltaTime) override;
    virtual void OnRender_Implementation() override;

private:
    float SweepTime = 0.0f;
    int32 LinePos = 0;
    int32 PrevLinePos = 0;
    /* Jointly owned with the payloads. Only the screen worker reads or writes FadeCells, one
       payload at a time, so game-thread code must not touch the map. */
    TSharedPtr<FQVFadingSweepState> SweepState;
};

/*
 * Moves a line across the draw rectangle over time and has a payload paint it on the cell buffer,
 * where crossed cells fade out. OnTickStart works out the line position from the elapsed time and
 * the speed mode; OnRender copies that position and the settings into a payload. SweepState is
 * shared with every payload, and BeginDestroy marks it so that payloads still queued do nothing.
 */
#include "ScreenObjects/QVFadingLineSweeper.h"

#include "ScreenObjects/QVFadingLineSweeperPayload.h"

UQVFadingLineSweeper::UQVFadingLineSweeper() : SweepState(MakeShared<FQVFadingSweepState>())
{
    AuthorName = TEXT("HALVEX");
}

void UQVFadingLineSweeper::BeginDestroy()
{
    if (SweepState)
    {
        // Queued payloads hold the shared state and may outlive this object; the flag tells them
        // to stop.
        SweepState->bOwnerGone = true;
    }
    Super::BeginDestroy();
}

bool UQVFadingLineSweeper::OnTickStart_Implementation(float DeltaTime)
{
    const FQVIntRect Rect = GetDrawRect();
    if (Rect.Width() < 1 || Rect.Height() < 1)
    {
        return false;
    }
    // Kept so the payload can fill every position the line passed, not just the latest.
    PrevLinePos = LinePos;
    SweepTime += DeltaTime;
    const bool bRows = SweepDirection == EQuorvinDirection::Up || SweepDirection == EQuorvinDirection::Down;
    const float Extent = static_cast<float>(bRows ? Rect.Height() : Rect.Width());
    float Progress = 0.0f;
    if (SpeedMode == EQuorvinSpeedMode::FixedTime)
    {
        SweepSpeed_FixedTime = FMath::Max(SweepSpeed_FixedTime, 0.001f);
        // Here SweepSpeed_FixedTime is seconds per whole sweep, clamped to stay above zero.
        Progress = SweepTime / SweepSpeed_FixedTime;
    }
    else
    {
        SweepSpeed_CellsPerSecond = FMath::Max(SweepSpeed_CellsPerSecond, 1.0f);
        // Example: 40 cells high, 20 cells per second, 0.5 s elapsed gives progress 0.25, so
        // LinePos 10 going down or 30 going up.
        Progress = SweepSpeed_CellsPerSecond * SweepTime / Extent;
    }
    Progress = FMath::Min(Progress, 1.0f);
    const bool bForward = SweepDirection == EQuorvinDirection::Right || SweepDirection == EQuorvinDirection::Down;
    LinePos = static_cast<int32>(bForward ? Extent * Progress : Extent - Extent * Progress);
    if (Progress >= 1.0f)
    {
        // After a full sweep the time starts again, so the next tick begins from the starting
        // edge.
        SweepTime = 0.0f;
    }
    return bRenderEveryFrame || LinePos != PrevLinePos;
}

void UQVFadingLineSweeper::OnRender_Implementation()
{
    TSharedRef<FQVFadingLineSweeperPayload> Payload = MakePayload<FQVFadingLineSweeperPayload>(0, false);
    // The state is shared, not copied; the settings below are copies.
    Payload->State = SweepState;
    Payload->LineColor = LineColor;
    Payload->SweepDirection = SweepDirection;
    Payload->LinePos = LinePos;
    Payload->PrevLinePos = PrevLinePos;
    Payload->bRandomFadeTime = bRandomFadeTime;
    Payload->MinFadeTime = MinFadeTime;
    Payload->MaxFadeTime = MaxFadeTime;
    DispatchPayload(Payload);
}

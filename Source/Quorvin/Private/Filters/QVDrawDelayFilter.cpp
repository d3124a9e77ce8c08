// The draw-delay filter's cycle on the game thread and its reveals: each dispatched payload gets
// a reveal of its own, so payloads of one owner and the two threads never share a count.

#include "Filters/QVDrawDelayFilter.h"
#include "Filters/Payloads/QVDrawDelayFilterPayload.h"

#include "CellBuffer/Payloads/QVCellBufferPayload.h"
#include "CellBuffer/QuorvinCell.h"
#include "CoreGlobals.h"
#include "Themes/QuorvinTheme.h"

UQVDrawDelayFilter::UQVDrawDelayFilter()
{
    ParamName = FName(TEXT("drawdelay"));
    FilterName = TEXT("Draw Delay");
}

void UQVDrawDelayFilter::StartRedraw()
{
    DrawProgress = 0.0f;
    DrawTime = 0.0f;
    StartDelayTime = 0.0f;
    EndDelayTime = 0.0f;
    LoopDelayTime = 0.0f;
    CursorBlinkTime = 0.0f;
    bCursorHidden = false;
    bDrawDone = false;
    bDrawComplete = false;
}

bool UQVDrawDelayFilter::OnTick(float DeltaTime)
{
    return bDrawDone ? TickDone(DeltaTime) : TickDrawing(DeltaTime);
}

bool UQVDrawDelayFilter::TickDrawing(float DeltaTime)
{
    StartDelayTime += DeltaTime;
    if (StartDelayTime < StartDelay)
    {
        return false;
    }
    DrawTime += DeltaTime;
    if (DrawProgress == 1.0f)
    {
        bDrawDone = true;
        StartDelayTime = 0.0f;
        EndDelayTime = 0.0f;
        LoopDelayTime = 0.0f;
        CursorBlinkTime = 0.0f;
        bCursorHidden = !bShowCursorWhenDone;
    }
    return true;
}

bool UQVDrawDelayFilter::TickDone(float DeltaTime)
{
    bool bChanged = false;
    if (bShowCursorWhenDone)
    {
        if (CursorBlinkRate > 0.0f)
        {
            CursorBlinkTime += DeltaTime;
            if (CursorBlinkTime >= CursorBlinkRate)
            {
                CursorBlinkTime = 0.0f;
                bCursorHidden = !bCursorHidden;
                bChanged = true;
            }
        }
        else
        {
            bCursorHidden = false;
        }
    }
    EndDelayTime += DeltaTime;
    if (EndDelayTime >= EndDelay)
    {
        if (!bDrawComplete)
        {
            bDrawComplete = true;
            DrawCompleteDelegate.ExecuteIfBound();
        }
        if (bLoops)
        {
            LoopDelayTime += DeltaTime;
            if (LoopDelayTime >= LoopDelay)
            {
                StartRedraw();
                bChanged = true;
            }
        }
    }
    return bChanged;
}

TSharedPtr<FQVFilterPayload> UQVDrawDelayFilter::GetPayload() const
{
    TSharedPtr<FQVDrawDelayFilterPayload> Payload = MakeShared<FQVDrawDelayFilterPayload>();
    Payload->Filter = const_cast<UQVDrawDelayFilter*>(this);
    Payload->SpeedMode = SpeedMode;
    // Truncated to whole seconds; a value no int32 holds (or NaN) saturates instead.
    const float Seconds = FixedDrawTime > 2147483520.0f ? 2147483520.0f
                                                        : (FixedDrawTime >= -2147483648.0f ? FixedDrawTime : -2147483648.0f);
    Payload->FixedDrawTime = static_cast<int32>(Seconds);
    Payload->CellsPerSecond = CellsPerSecond;
    Payload->bDrawCursorAnimation = bDrawCursorAnimation;
    Payload->bCursorHidden = bCursorHidden;
    const FQuorvinTheme* Theme = bUseCustomCursorColor ? nullptr : GetTermTheme();
    Payload->CursorColor = Theme != nullptr ? Theme->CursorColor : CustomCursorColor;
    return Payload;
}

void FQVDrawDelayFilterPayload::OnDispatch(FQVCellBufferPayload* Payload)
{
    UQVDrawDelayFilter* Owner = IsInGameThread() ? Filter.Get() : nullptr;
    if (Owner == nullptr || Payload == nullptr)
    {
        return;
    }
    TSharedRef<FQVDrawDelayFilterPayload> Reveal = MakeShared<FQVDrawDelayFilterPayload>(*this);
    Reveal->bReveal = true;
    Reveal->Filter.Reset();

    const int32 NumCells = Payload->GetCost();
    if (NumCells < 1)
    {
        Owner->DrawProgress = 0.0f;
        Reveal->CellsToDraw = 0;
    }
    else
    {
        Reveal->FixedDrawTime = FMath::Max(FixedDrawTime, 1);
        Reveal->CellsPerSecond = FMath::Max(CellsPerSecond, 1);
        const float Progress = SpeedMode == EQuorvinSpeedMode::FixedTime
                                   ? Owner->DrawTime / static_cast<float>(Reveal->FixedDrawTime)
                                   : static_cast<float>(Reveal->CellsPerSecond) * Owner->DrawTime / static_cast<float>(NumCells);
        Owner->DrawProgress = FMath::Clamp(Progress, 0.0f, 1.0f);
        Reveal->CellsToDraw = static_cast<int32>(static_cast<float>(NumCells) * Owner->DrawProgress);
    }

    // The reveal takes this snapshot's place in the payload. The swapped-out reference is the
    // last thing released here: when the payload held the snapshot's only reference, this object
    // ends with it, and nothing of it is touched afterwards.
    for (TSharedPtr<FQVFilterPayload>& Entry : Payload->FilterPayloads)
    {
        if (Entry.Get() == this)
        {
            TSharedPtr<FQVFilterPayload> Released = Reveal;
            Swap(Entry, Released);
            return;
        }
    }
}

void FQVDrawDelayFilterPayload::OnCellClipped(FQuorvinCellBuffer* Buffer, const FQuorvinCell& Cell, const FQVCoord& Coord)
{
    if (bReveal)
    {
        --CellsToDraw;
    }
}

void FQVDrawDelayFilterPayload::FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord)
{
    // The shared snapshot reaches the worker only in payloads that were never dispatched through
    // their object (a root screen's own drawing): nothing of those is revealed, and the snapshot
    // is left unchanged.
    const int32 Remaining = bReveal ? --CellsToDraw : -1;
    if (bDrawCursorAnimation && !bCursorHidden && Remaining == 0)
    {
        Cell.Glyph = 32;
        Cell.CellStyle = EQuorvinCellStyle::Normal;
        Cell.BGColor = CursorColor;
    }
    else if (Remaining < 0)
    {
        Cell.Glyph = 0;
        Cell.BGColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
        Cell.FGColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
        Cell.Brightness = 1.0f;
    }
}

/*
 * On the worker, first redraws every fading cell with an alpha that falls linearly from its base
 * to zero over its own fade time, and forgets those that reached zero. Then it lays fresh line
 * cells on each position the line crossed since the previous render and records them, with the
 * current wall-clock time, so that later dispatches fade them.
 */
#include "ScreenObjects/QVFadingLineSweeperPayload.h"

#include "CellBuffer/QuorvinCellBufferLayer.h"
#include "HAL/PlatformTime.h"
#include "Utils/QVRandom.h"

void FQVFadingLineSweeperPayload::OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer)
{
    // Nothing is drawn once the owning sweeper is being destroyed.
    if (!State || State->bOwnerGone.load())
    {
        return;
    }
    const double Now = FPlatformTime::Seconds();

    TArray<FIntPoint> Faded;
    for (TPair<FIntPoint, FQVFadingCell>& Entry : State->FadeCells)
    {
        FQVFadingCell& Fading = Entry.Value;
        Fading.FadeTime = FMath::Max(Fading.FadeTime, 0.001);
        // Example: base alpha 0.8, fade time 2 s, 1 s elapsed gives 0.4.
        const float Alpha = static_cast<float>((1.0 - (Now - Fading.StartTime) / Fading.FadeTime) * Fading.BaseAlpha);
        Fading.Cell.BGColor.A = Alpha;
        if (Alpha > 0.0f)
        {
            WriteCell(Layer, Fading.Cell, Entry.Key);
        }
        else
        {
            // Gathered and removed after the loop, since the map cannot lose entries while it is
            // walked.
            Faded.Add(Entry.Key);
        }
    }
    for (const FIntPoint& Key : Faded)
    {
        State->FadeCells.Remove(Key);
    }

    // Every position the line crossed since the previous render.
    const bool bForward = SweepDirection == EQuorvinDirection::Right || SweepDirection == EQuorvinDirection::Down;
    int32 First = LinePos;
    int32 Last = LinePos;
    // Example: going down from 10 to 14 fills 11 to 14; going up from 30 to 26 fills 26 to 29; a
    // wrap back to the start fills only LinePos.
    if (bForward && LinePos > PrevLinePos)
    {
        First = PrevLinePos + 1;
    }
    else if (!bForward && LinePos < PrevLinePos)
    {
        Last = PrevLinePos - 1;
    }
    const bool bRows = SweepDirection == EQuorvinDirection::Up || SweepDirection == EQuorvinDirection::Down;
    FQuorvinCell Cell = MakeCell(0, LineColor, FLinearColor(0.0f, 0.0f, 0.0f, 0.0f));
    for (int32 Position = First; Position <= Last; ++Position)
    {
        const int32 Count = static_cast<int32>(bRows ? DrawRect.Width() : DrawRect.Height());
        for (int32 Along = 0; Along < Count; ++Along)
        {
            const FIntPoint Coordinate = bRows ? FIntPoint(DrawRect.X0 + Along, DrawRect.Y0 + Position)
                                               : FIntPoint(DrawRect.X0 + Position, DrawRect.Y0 + Along);
            // A random time per cell, or the larger of the two bounds for all.
            const double FadeTime = bRandomFadeTime ? MinFadeTime + QVRandom::Rand01() * (MaxFadeTime - MinFadeTime)
                                                    : FMath::Max(MinFadeTime, MaxFadeTime);
            // A cell already fading is replaced, so its fade starts over at full alpha.
            State->FadeCells.Add(Coordinate, FQVFadingCell{Cell, LineColor.A, Now, FadeTime});
            WriteCell(Layer, Cell, Coordinate);
        }
    }
}

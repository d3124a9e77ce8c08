/*
 * Draws one frame of rain into a cell layer. OnDispatch takes the pending steps, locks the drop
 * list and glyph map, and calls Update. Update spawns drops in free columns and moves each drop
 * down a row on a step. It draws the drop's head and a streak above it that fades with distance,
 * and clears the cell where the streak ends. Chars keeps each drawn cell's glyph, so a streak
 * keeps its characters between frames and changes them only at random on steps.
 */
#include "ScreenObjects/Apps/QVRainPayload.h"

#include "CellBuffer/QuorvinCellBuffer.h"
#include "Misc/ScopeLock.h"
#include "ScreenObjects/Apps/QVRainApp.h"
#include "Utils/QVRandom.h"

void FQVRainPayload::OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer)
{
    if (!State || State->bOwnerGone.load())
    {
        return;
    }
    // Exchanging for zero takes every pending step at once, and none counted in the meantime is
    // lost.
    const int32 Taken = State->PendingSteps.exchange(0);
    // Both locks are held through the whole update, so the applet's locked accessors never see a
    // half-updated list.
    FScopeLock LocsLock(&State->RainLocsLock);
    FScopeLock CharsLock(&State->RainCharsLock);
    Update(Buffer, Layer, Taken != 0);
}

void FQVRainPayload::Update(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer, bool bStep)
{
    const int32 W = static_cast<int32>(DrawRect.Width());
    const int32 H = static_cast<int32>(DrawRect.Height());
    if (W < 1 || H < 1)
    {
        return;
    }
    // Streak length: with H 20, L is 15 rows.
    const int32 L = static_cast<int32>(static_cast<float>(H) * 0.75f);
    const float Lf = static_cast<float>(H) * 0.75f;
    // With W 80 and PercentRainDrops 0.5, at most 40 drops live at once.
    const int32 MaxDrops = static_cast<int32>(static_cast<float>(W) * PercentRainDrops);
    TArray<FQVCoord>& Locs = State->RainLocs;
    TMap<FQVCoord, int32>& Chars = State->RainChars;

    if (bStep && MaxSpawnPerFrame > 0)
    {
        for (int32 Attempt = 0; Attempt < MaxSpawnPerFrame; ++Attempt)
        {
            if (Locs.Num() >= MaxDrops)
            {
                continue;
            }
            const int32 Column = QVRandom::RandBelow(W);
            const FQVCoord* Newest = Locs.FindByPredicate([Column](const FQVCoord& Drop) { return Drop.X == Column; });
            // After the last frame's sort, the first match is the column's highest drop. A new
            // drop starts only once that one reaches Y >= 2L, row 30 when L is 15.
            if (Newest == nullptr || static_cast<float>(Newest->Y - L) >= Lf)
            {
                Locs.Add(FQVCoord(Column, 0));
            }
        }
    }
    // Sorting by Y lets the backward loop handle the lowest drops first. RemoveAt then leaves the
    // entries not yet visited in place.
    Locs.StableSort([](const FQVCoord& A, const FQVCoord& B) { return A.Y < B.Y; });

    const FLinearColor Transparent(0.0f, 0.0f, 0.0f, 0.0f);
    for (int32 Index = Locs.Num() - 1; Index >= 0; --Index)
    {
        if (Buffer.IsWorkerStopRequested())
        {
            return;
        }
        FQVCoord& Drop = Locs[Index];
        const int32 NewY = Drop.Y + 1;
        // The drop goes once its next row passes H+L, when its whole streak has left the rect.
        // With H 20 and L 15, that is at Y 35.
        if (NewY > H + L || Drop.X < 0 || Drop.X >= W)
        {
            Chars.Remove(Drop);
            Locs.RemoveAt(Index);
            continue;
        }
        if (bStep)
        {
            Drop.Y = NewY;
        }
        const int32 X = Drop.X;
        const int32 Y = Drop.Y;
        // The head is drawn only inside the rect, with a new glyph every frame. Below the rect
        // only its streak shows.
        if (Y < H)
        {
            const int32 Glyph = UQVRainApp::GetRandChar();
            FQuorvinCell Head = MakeCell(Glyph, Transparent, RainDropColor);
            Head.ScreenObjectID = FQuorvinID(-1);
            WriteCell(Layer, Head, FIntPoint(DrawRect.X0 + X, DrawRect.Y0 + Y));
            Chars.Add(FQVCoord(X, Y), Glyph);
        }
        // K walks up from the row above the head, or from the last row, and stops L rows above the
        // head.
        for (int32 K = FMath::Min(Y, H) - 1; K >= 0 && Y - K <= L; --K)
        {
            if (Buffer.IsWorkerStopRequested())
            {
                return;
            }
            // With L 15 and a cell 6 rows above the head, D is 0.4 and alpha 0.6. At D 1 the cell
            // is the one the streak just left, so it is cleared.
            const float D = static_cast<float>(Y - K) / static_cast<float>(L);
            const FIntPoint Cell(DrawRect.X0 + X, DrawRect.Y0 + K);
            if (D >= 1.0f)
            {
                FQuorvinCell Empty;
                Empty.ZIndex = ZIndex;
                WriteCell(Layer, Empty, Cell);
                Chars.Remove(FQVCoord(X, K));
                continue;
            }
            const int32* Stored = Chars.Find(FQVCoord(X, K));
            // The stored glyph is kept unless there is none yet, or this is a step and Rand01
            // falls at or below ChanceRandChar.
            const int32 Glyph = Stored == nullptr || (bStep && QVRandom::Rand01() <= ChanceRandChar) ? UQVRainApp::GetRandChar() : *Stored;
            FLinearColor Color = RainStreakColor;
            Color.A = 1.0f - D;
            WriteCell(Layer, MakeCell(Glyph, Transparent, Color), Cell);
            Chars.Add(FQVCoord(X, K), Glyph);
        }
    }
}

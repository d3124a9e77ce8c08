// The cell store: moving the rows of a rectangle up within it (a terminal's scrolling region).

#include "CellBuffer/QVCellStore.h"

#include <algorithm>
#include <cstring>

void FQVCellStore::MoveRowsUp(const FIntPoint& Min, const FIntPoint& Max, int32 Lines)
{
    const int64 Columns = static_cast<int64>(Max.X) - Min.X;
    const int64 Rows = static_cast<int64>(Max.Y) - Min.Y;
    if (Lines <= 0 || Columns <= 0 || Rows <= 0)
    {
        return;
    }
    const int32 Distance = static_cast<int32>(FMath::Min<int64>(Lines, Rows));
    const bool bInWindow = IsInWindow(Min) && IsInWindow(FIntPoint(Max.X - 1, Max.Y - 1));
    if (bInWindow && !bDenseWindow)
    {
        // A rectangle inside a window still sparse (a region scrolling on a mostly empty screen)
        // makes it dense: its rows then move a row of heads at a time, where the map would move
        // them position by position at every scroll.
        MakeWindowDense();
    }
    if (bInWindow)
    {
        const FIntPoint First = FIntPoint(static_cast<int32>(static_cast<uint32>(Min.X) - static_cast<uint32>(Origin.X)),
                                          static_cast<int32>(static_cast<uint32>(Min.Y) - static_cast<uint32>(Origin.Y)));
        MoveWindowRowsUp(First.X, First.Y, First.X + static_cast<int32>(Columns), First.Y + static_cast<int32>(Rows), Distance);
        return;
    }
    // Anywhere else (a sparse window, positions in the map or the history), position by position:
    // each target loses what it held and takes the list of the position Distance rows below it.
    for (int64 Y = Min.Y; Y < Max.Y; ++Y)
    {
        for (int64 X = Min.X; X < Max.X; ++X)
        {
            const FIntPoint Target(static_cast<int32>(X), static_cast<int32>(Y));
            EraseAll(Target);
            const int64 SourceY = Y + Distance;
            if (SourceY >= Max.Y)
            {
                continue;
            }
            const FIntPoint Source(static_cast<int32>(X), static_cast<int32>(SourceY));
            const int32 Head = FindHead(Source);
            if (Head != INDEX_NONE)
            {
                RemovePosition(Source);
                AdoptList(Target, Head);
            }
        }
    }
}

void FQVCellStore::MoveWindowRowsUp(int32 X0, int32 Y0, int32 X1, int32 Y1, int32 Lines)
{
    const int32 Count = X1 - X0;
    // The rows that leave at the top free their cells; their heads and bits are written over below.
    for (int32 Y = Y0; Y < Y0 + Lines; ++Y)
    {
        const int32* Heads = WindowHeads.GetData() + RingRow(Y) * Width;
        if (!bStacked)
        {
            // Each position holds one slot: the row's slots join the free ones in one go.
            const int32 First = FreeSlots.AddUninitialized(Count);
            int32* Freed = FreeSlots.GetData() + First;
            int32 NumFreed = 0;
            for (int32 X = X0; X < X1; ++X)
            {
                Freed[NumFreed] = Heads[X];
                NumFreed += Heads[X] != INDEX_NONE;
            }
            FreeSlots.SetNumUninitialized(First + NumFreed, false);
            NumUsedPositions -= NumFreed;
        }
        else
        {
            for (int32 X = X0; X < X1; ++X)
            {
                if (Heads[X] != INDEX_NONE)
                {
                    FreeList(Heads[X]);
                    --NumUsedPositions;
                }
            }
        }
    }
    // Every row takes the heads of the row Lines below it (top first, so each is read before it
    // is written), and its occupancy with them; the rows brought in are emptied. A source row is
    // not emptied: it is a later target, which takes other heads or is emptied.
    for (int32 Y = Y0; Y < Y1; ++Y)
    {
        const int32 Row = RingRow(Y);
        int32* Target = WindowHeads.GetData() + Row * Width + X0;
        const bool bMoved = Y + Lines < Y1;
        const int32 SourceRow = bMoved ? RingRow(Y + Lines) : Row;
        if (bMoved)
        {
            std::memcpy(Target, WindowHeads.GetData() + SourceRow * Width + X0, sizeof(int32) * static_cast<SIZE_T>(Count));
        }
        else
        {
            std::fill_n(Target, Count, INDEX_NONE);
        }
        WindowOccupancy.SetRangeFrom(Row, SourceRow, X0, X1, bMoved);
    }
}

// The history rows of a cell store: rows scrolled off the top of a dense window, kept dense above
// it, and the trim that drops the positions farthest off screen.

#include "CellBuffer/QVCellStore.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
/**
 * History rows a store keeps, per position outside the window it may hold (heads are 4 bytes).
 * Rows past this bound go to the map one position at a time until the position bound trims them
 * away, which costs far more than keeping them as rows: the bound lets a history of short lines
 * (down to Width / 24 positions a row, such as numbered lines on a terminal of 116 columns) meet
 * the position bound first, so its rows never pass through the map.
 */
constexpr int64 HistoryHeadsPerOuterPosition = 24;
/** How many rows ahead the trim asks for the heads of the rows it drops. */
constexpr int32 TrimPrefetchRows = 8;

/**
 * Calls Visit(Head) for every head of a history row (Heads) that names a slot, of which there are
 * Count. The walk stops at the row's last position (the count is exact): a short line's row is read
 * only as far as it reaches, which matters for rows that have gone cold in a long history.
 */
template <typename FVisit>
FORCEINLINE void ForEachHeadOfRow(const int32* Heads, int32 Count, FVisit&& Visit)
{
    for (int32 X = 0, Left = Count; Left > 0; ++X)
    {
        if (Heads[X] != INDEX_NONE)
        {
            Visit(Heads[X]);
            --Left;
        }
    }
}
} // namespace

int32 FQVCellStore::ComputeMaxHistoryRows() const
{
    // Sparse rows (short lines) hold few positions each: the bound on heads, not on positions,
    // keeps the memory of a history of mostly empty rows in proportion.
    const int64 Rows = HistoryHeadsPerOuterPosition * MaxOuterPositions / FMath::Max(Width, 1);
    return static_cast<int32>(FMath::Clamp<int64>(Rows, 1, MAX_int32 / FMath::Max(Width, 1)));
}

void FQVCellStore::AppendHistory(int32 Count)
{
    check(bDenseWindow && Count > 0 && Count <= Height);
    // Past the bound the top rows go to the map, where the trim finds them first.
    const int32 Excess = HistoryRows + Count - MaxHistoryRows();
    if (Excess > 0)
    {
        SpillHistory(FMath::Min(Excess, HistoryRows));
    }
    const int32 Needed = HistoryRows + Count;
    if (Needed > HistoryCapacity)
    {
        // The ring grows by doubling, its rows laid out anew from the start.
        const int32 NewCapacity =
            FMath::Max(Needed, static_cast<int32>(FMath::Min<int64>(FMath::Max<int64>(2 * static_cast<int64>(HistoryCapacity), 16), MaxHistoryRows())));
        TArray<int32> NewHeads;
        NewHeads.SetNumUninitialized(NewCapacity * Width);
        TArray<int32> NewCounts;
        NewCounts.SetNumZeroed(NewCapacity);
        for (int32 Row = 0; Row < HistoryRows; ++Row)
        {
            const int32 Ring = HistoryRingRow(Row);
            std::memcpy(NewHeads.GetData() + Row * Width, HistoryHeads.GetData() + Ring * Width, sizeof(int32) * Width);
            NewCounts[Row] = HistoryCounts[Ring];
        }
        HistoryHeads = MoveTemp(NewHeads);
        HistoryCounts = MoveTemp(NewCounts);
        HistoryCapacity = NewCapacity;
        HistoryFirst = 0;
    }
    for (int32 Y = 0; Y < Count; ++Y)
    {
        const int32 Row = RingRow(Y);
        const int32 Ring = HistoryRingRow(HistoryRows);
        int32* Heads = WindowHeads.GetData() + Row * Width;
        std::memcpy(HistoryHeads.GetData() + Ring * Width, Heads, sizeof(int32) * Width);
        const int32 Moved = WindowOccupancy.EmptyRow(Row);
        if (Moved > 0)
        {
            std::fill(Heads, Heads + Width, INDEX_NONE);
        }
        HistoryCounts[Ring] = Moved;
        NumHistoryCells += Moved;
        ++HistoryRows;
    }
    DropEmptyHistoryTop();
}

int32 FQVCellStore::TakeHistory(int32 Count)
{
    const int32 Taken = FMath::Min(Count, HistoryRows);
    // History rows HistoryRows - Taken .. HistoryRows - 1 are window rows Count - Taken .. Count - 1 now.
    for (int32 Index = 0; Index < Taken; ++Index)
    {
        const int32 Ring = HistoryRingRow(HistoryRows - Taken + Index);
        const int32 Row = RingRow(Count - Taken + Index);
        const int32* From = HistoryHeads.GetData() + Ring * Width;
        std::memcpy(WindowHeads.GetData() + Row * Width, From, sizeof(int32) * Width);
        if (HistoryCounts[Ring] > 0)
        {
            for (int32 X = 0; X < Width; ++X)
            {
                if (From[X] != INDEX_NONE)
                {
                    WindowOccupancy.Add(FIntPoint(X, Row));
                }
            }
        }
        NumHistoryCells -= HistoryCounts[Ring];
    }
    HistoryRows -= Taken;
    return Taken;
}

void FQVCellStore::SpillHistory(int32 Count)
{
    ForEachHistoryHead(Count, [this](const FIntPoint& Position, int32 Head) { AddOuter(Position, Head); });
    for (int32 Row = 0; Row < Count; ++Row)
    {
        NumHistoryCells -= HistoryCounts[HistoryRingRow(Row)];
    }
    HistoryFirst = HistoryRingRow(Count);
    HistoryRows -= Count;
    if (HistoryRows == 0)
    {
        HistoryFirst = 0;
    }
}

void FQVCellStore::DropEmptyHistoryTop()
{
    while (HistoryRows > 0 && HistoryCounts[HistoryFirst] == 0)
    {
        HistoryFirst = HistoryRingRow(1);
        --HistoryRows;
    }
    if (HistoryRows == 0)
    {
        HistoryFirst = 0;
    }
}

void FQVCellStore::ForgetHistory()
{
    HistoryFirst = 0;
    HistoryRows = 0;
    NumHistoryCells = 0;
}

void FQVCellStore::FreeHistoryPosition(int32 Ring, int32 Index)
{
    FreeList(HistoryHeads[Index]);
    HistoryHeads[Index] = INDEX_NONE;
    --HistoryCounts[Ring];
    --NumHistoryCells;
    --NumUsedPositions;
}

void FQVCellStore::FreeHistoryRow(int32 Ring, bool bRowStays)
{
    const int32 Count = HistoryCounts[Ring];
    if (Count == 0)
    {
        return;
    }
    int32* Heads = HistoryHeads.GetData() + Ring * Width;
    if (bStacked)
    {
        // The row's slots are cold: their reads overlap when asked for together.
        ForEachHeadOfRow(Heads, Count, [this](int32 Head) { __builtin_prefetch(SlotAt(Head)); });
        ForEachHeadOfRow(Heads, Count, [this](int32 Head) { FreeList(Head); });
    }
    else
    {
        // Lists of one slot: the heads are the slots, freed without reading them. The free list
        // grows by its own rule: a trim frees many rows one after another, and an exact reserve
        // per row would copy the whole list each time.
        ForEachHeadOfRow(Heads, Count, [this](int32 Head) { FreeSlots.Add(Head); });
    }
    if (bRowStays)
    {
        std::fill(Heads, Heads + Width, INDEX_NONE);
    }
    HistoryCounts[Ring] = 0;
    NumHistoryCells -= Count;
    NumUsedPositions -= Count;
}

void FQVCellStore::TrimOuterPositions(const FIntPoint& KeepMin, const FIntPoint& KeepMax)
{
    // Distances in 64 bits: the rectangle and the positions may lie at opposite ends of the range.
    const auto DistanceX = [&KeepMin, &KeepMax](int64 X)
    { return FMath::Max<int64>(FMath::Max<int64>(int64(KeepMin.X) - X, X - (int64(KeepMax.X) - 1)), 0); };
    const auto DistanceY = [&KeepMin, &KeepMax](int64 Y)
    { return FMath::Max<int64>(FMath::Max<int64>(int64(KeepMin.Y) - Y, Y - (int64(KeepMax.Y) - 1)), 0); };
    const auto Distance = [&](const FIntPoint& P) { return FMath::Max(DistanceX(P.X), DistanceY(P.Y)); };
    // A history row lies in the window's columns: when the rectangle spans them, all of its
    // positions are as far as the row is.
    const bool bRowsWhole = HistoryRows == 0 || (DistanceX(Origin.X) == 0 && DistanceX(int64(Origin.X) + Width - 1) == 0);

    const int64 Keep = MaxOuterPositions / 2;
    if (bRowsWhole && HistoryRows > 0 && OuterHeads.Num() == NumSparseInWindow && int64(KeepMin.Y) > HistoryRowY(HistoryRows - 1))
    {
        // Only history rows lie off screen, each farther than the one below it: the top rows go,
        // whole, until at most Keep positions are left.
        int64 Left = NumHistoryCells;
        int32 Dropped = 0;
        while (Left > Keep)
        {
            // The rows dropped here were written long ago: their heads are asked for a few rows
            // ahead, so that the misses overlap.
            if (Dropped + TrimPrefetchRows < HistoryRows)
            {
                __builtin_prefetch(HistoryHeads.GetData() + HistoryRingRow(Dropped + TrimPrefetchRows) * Width);
            }
            const int32 Ring = HistoryRingRow(Dropped++);
            Left -= HistoryCounts[Ring];
            // The top rows emptied here are dropped right after: their heads are never read again.
            FreeHistoryRow(Ring, false);
        }
        DropEmptyHistoryTop();
        return;
    }

    // The positions (or whole history rows) off screen, each with its distance and how many.
    struct FGroup
    {
        int64 Distance;
        int32 Count;
    };
    std::vector<FGroup> Groups;
    int64 NumOffScreen = 0;
    const auto Note = [&Groups, &NumOffScreen](int64 Far, int32 Count)
    {
        if (Far > 0 && Count > 0)
        {
            // Neighbours at one distance (the positions of a row spilled to the map) are one
            // group: fewer to sort, and the same cut.
            if (!Groups.empty() && Groups.back().Distance == Far)
            {
                Groups.back().Count += Count;
            }
            else
            {
                Groups.push_back({Far, Count});
            }
            NumOffScreen += Count;
        }
    };
    // The map first: rows spilled from the history's top lie there, in the order they were spilled
    // (farthest first), so that a scrolled history gives its groups already sorted.
    for (const TPair<FIntPoint, int32>& Pair : OuterHeads)
    {
        if (!IsInWindow(Pair.Key))
        {
            Note(Distance(Pair.Key), 1);
        }
    }
    for (int32 Row = 0; Row < HistoryRows; ++Row)
    {
        const int32 Ring = HistoryRingRow(Row);
        if (bRowsWhole)
        {
            Note(DistanceY(HistoryRowY(Row)), HistoryCounts[Ring]);
            continue;
        }
        for (int32 X = 0; X < Width; ++X)
        {
            if (HistoryHeads[Ring * Width + X] != INDEX_NONE)
            {
                Note(Distance(FIntPoint(WindowPosition(X, 0).X, HistoryRowY(Row))), 1);
            }
        }
    }
    if (NumOffScreen <= Keep)
    {
        return;
    }
    // The farthest distance that goes: every position at least that far is dropped, so that the
    // positions left never depend on the order they are visited in.
    const auto Farther = [](const FGroup& A, const FGroup& B) { return A.Distance > B.Distance; };
    if (!std::is_sorted(Groups.begin(), Groups.end(), Farther))
    {
        std::sort(Groups.begin(), Groups.end(), Farther);
    }
    int64 Dropped = 0;
    int64 Cut = 0;
    for (const FGroup& Group : Groups)
    {
        if (Dropped >= NumOffScreen - Keep)
        {
            break;
        }
        Dropped += Group.Count;
        Cut = Group.Distance;
    }

    for (int32 Row = 0; Row < HistoryRows; ++Row)
    {
        const int32 Ring = HistoryRingRow(Row);
        const int32 Y = HistoryRowY(Row);
        if (HistoryCounts[Ring] == 0 || (bRowsWhole && DistanceY(Y) < Cut))
        {
            continue;
        }
        if (bRowsWhole)
        {
            FreeHistoryRow(Ring, true);
            continue;
        }
        for (int32 X = 0; X < Width; ++X)
        {
            const int32 Index = Ring * Width + X;
            if (HistoryHeads[Index] != INDEX_NONE && Distance(FIntPoint(WindowPosition(X, 0).X, Y)) >= Cut)
            {
                FreeHistoryPosition(Ring, Index);
            }
        }
    }
    DropEmptyHistoryTop();
    // Removed where they are found: no second look-up per position.
    for (auto It = OuterHeads.CreateIterator(); It; ++It)
    {
        if (!IsInWindow(It.Key()) && Distance(It.Key()) >= Cut)
        {
            FreeList(It.Value());
            It.RemoveCurrent();
            --NumUsedPositions;
        }
    }
}

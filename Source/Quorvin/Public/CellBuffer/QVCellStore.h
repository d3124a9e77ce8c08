#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/QVCellBitmap.h"
#include "CellBuffer/QuorvinCell.h"

/**
 * One stored cell and the slot of the next cell at its position, of a lower z-index. A slot is
 * one cache line, and the store's chunks start on a line: compositing a slot reads one line.
 */
struct QUORVIN_API FQVCellSlot
{
    static constexpr SIZE_T LineSize = 64;

    FQuorvinCell Cell;
    int32 Next = INDEX_NONE;
};
static_assert(sizeof(FQVCellSlot) == FQVCellSlot::LineSize, "a stored cell fills exactly one cache line");

/**
 * The cells of one layer, in layer coordinates, at most one per position and z-index. Each
 * position holds a list of slots, highest z-index first. Positions inside the window Origin ..
 * Origin + (Width, Height) are found through a dense array with an occupancy bitmap once enough
 * of them are used; positions outside it, and all positions of a sparse layer, through a map.
 * The dense window is a ring of rows: moving its origin by a few rows moves only the rows that
 * leave or enter it, so a layer that scrolls keeps its on-screen positions in the array.
 * The rows a downward move takes off the window's top join the history: dense rows of the
 * window's columns directly above it, a ring too, so that scrolled-off output costs a row copy
 * rather than a map entry per cell, and comes back the same way when the window moves up.
 * Slots live in chunks that never move, so a cell's address stays valid until it is erased.
 */
class QUORVIN_API FQVCellStore
{
public:
    FQVCellStore();
    ~FQVCellStore();
    FQVCellStore(const FQVCellStore&) = delete;
    FQVCellStore& operator=(const FQVCellStore&) = delete;

    /** Takes a new window size; every cell is kept. */
    void SetWindowSize(int32 InWidth, int32 InHeight);
    /**
     * Moves the window so that it starts at layer position NewOrigin; every cell is kept. A layer
     * whose window was moved keeps it dense, so the positions it shows are found without the map.
     */
    void SetWindowOrigin(const FIntPoint& NewOrigin);
    const FIntPoint& GetWindowOrigin() const { return Origin; }
    /** Drops every cell; keeps the memory of a small layer for the next frame's cells when bKeepMemory. */
    void Reset(bool bKeepMemory);

    /** Positions that hold a cell. */
    int32 NumPositions() const { return NumUsedPositions; }
    /** Slots that hold a cell: every slot made but those freed for reuse. */
    int32 NumSlotsInUse() const { return NumSlots - FreeSlots.Num(); }
    /** The first (highest z-index) slot at P, or INDEX_NONE. */
    FORCEINLINE int32 FindHead(const FIntPoint& P) const
    {
        // Unsigned differences: no overflow, and a position left of or above the window wraps to
        // a large value.
        const uint32 X = static_cast<uint32>(P.X) - static_cast<uint32>(Origin.X);
        const uint32 Y = static_cast<uint32>(P.Y) - static_cast<uint32>(Origin.Y);
        if (bDenseWindow && X < static_cast<uint32>(Width) && Y < static_cast<uint32>(Height))
        {
            return WindowHeads[RingRow(static_cast<int32>(Y)) * Width + static_cast<int32>(X)];
        }
        int32 Index;
        if (FindHistoryIndex(P, Index))
        {
            return HistoryHeads[Index];
        }
        return OuterHeads.Num() > 0 ? FindOuterHead(P) : INDEX_NONE;
    }
    FORCEINLINE const FQVCellSlot& GetSlot(int32 Index) const { return *SlotAt(Index); }
    FORCEINLINE FQVCellSlot& GetSlot(int32 Index) { return *SlotAt(Index); }

    /**
     * Whether a cell may be stored at P. Positions outside the window are bounded: a layer keeps at
     * most GetMaxOuterPositions() of them, so a huge shape drawn off screen cannot exhaust memory.
     * A position that already holds a cell, or lies inside the window, always has room.
     */
    bool HasRoomFor(const FIntPoint& P) const
    {
        return IsInWindow(P) || NumOuterPositions() < GetMaxOuterPositions() || FindHead(P) != INDEX_NONE;
    }
    /** How many positions outside the window a layer keeps: 16 windows' worth, and at least 65536. */
    int32 GetMaxOuterPositions() const { return MaxOuterPositions; }
    /**
     * GetMaxOuterPositions of a store whose window is WindowWidth x WindowHeight. A trim leaves at
     * most half of them, those nearest the window.
     */
    static int32 MaxOuterPositionsFor(int32 WindowWidth, int32 WindowHeight);

    /** Stores Cell at P, replacing the cell of the same z-index; true when none had that z-index. */
    bool Store(const FIntPoint& P, const FQuorvinCell& Cell);
    /**
     * Stores Cells[I] at (P.X + I, P.Y) for I below Count, as Count calls of Store do, writing the
     * window's ring row a run at a time. The positions must lie in the window, which must be dense.
     */
    void StoreRun(const FIntPoint& P, const FQuorvinCell* Cells, int32 Count);
    /** StoreRun of one cell, Style with Glyph: the cell is put together in its slot when one holds its z-index. */
    void StoreGlyphInWindow(const FIntPoint& P, const FQuorvinCell& Style, int32 Glyph);
    /** Asks the memory for the top slot at P ahead of a store there, when P lies in the dense window. */
    FORCEINLINE void PrefetchWindowSlot(const FIntPoint& P) const
    {
        if (bDenseWindow && IsInWindow(P))
        {
            const FIntPoint Cell = WindowCell(P);
            const int32 Head = WindowHeads.GetData()[Cell.Y * Width + Cell.X];
            if (Head != INDEX_NONE)
            {
                __builtin_prefetch(SlotAt(Head));
            }
        }
    }
    /** Erases the cell of ZIndex at P; false when there is none. */
    bool Erase(const FIntPoint& P, int32 ZIndex);
    /** Erases every cell at P; false when there was none. */
    bool EraseAll(const FIntPoint& P);

    /**
     * Moves every position of the rectangle Min .. Max (exclusive) Lines rows up within it, with all
     * its cells: the rows that leave it at the top are dropped, those brought in at the bottom are
     * empty, and no position outside it changes. Inside the window, which a move there makes dense,
     * only the heads move, a row of them at a time (QVCellStore_MoveRows.cpp).
     */
    void MoveRowsUp(const FIntPoint& Min, const FIntPoint& Max, int32 Lines);

    /** Whether the window's positions are dense; GetWindowOccupancy then has their bits. */
    bool HasDenseWindow() const { return bDenseWindow; }
    /** The window's occupancy, its rows in ring order: window row Y is bitmap row RingRow(Y). */
    const FQVCellBitmap& GetWindowOccupancy() const { return WindowOccupancy; }
    /** Occupancy word W of window row Y; the window must be dense. */
    uint64 GetWindowOccupancyWord(int32 Y, int32 W) const { return WindowOccupancy.GetWord(RingRow(Y), W); }
    /** The head slots of window row Y (INDEX_NONE where empty); the window must be dense. */
    const int32* GetWindowRowHeads(int32 Y) const { return WindowHeads.GetData() + RingRow(Y) * Width; }
    /**
     * The layer position of window cell (X, Y). Window arithmetic wraps (as unsigned numbers do),
     * so a window at the edge of the coordinate range stays consistent instead of overflowing.
     */
    FORCEINLINE FIntPoint WindowPosition(int32 X, int32 Y) const
    {
        return FIntPoint(static_cast<int32>(static_cast<uint32>(Origin.X) + static_cast<uint32>(X)),
                         static_cast<int32>(static_cast<uint32>(Origin.Y) + static_cast<uint32>(Y)));
    }
    /** Where window row Y (0 .. Height - 1) lives in the ring of rows. */
    FORCEINLINE int32 RingRow(int32 Y) const
    {
        const int32 Row = Y + FirstRow;
        return Row >= Height ? Row - Height : Row;
    }
    /**
     * Whether positions in the map hold cells: any outside the window and its history rows (the
     * history lies in the window's columns), or, while the window is sparse, any at all.
     */
    bool HasMappedPositions() const { return OuterHeads.Num() > 0; }
    /** Rows of history above the window (dense windows only), and the positions they hold. */
    int32 GetHistoryRows() const { return HistoryRows; }
    int32 NumHistoryPositions() const { return NumHistoryCells; }

    /**
     * Drops the positions outside the window farthest from the rectangle KeepMin .. KeepMax
     * (exclusive; distance in rows or columns, whichever is greater) once more than half of
     * GetMaxOuterPositions() lie outside the window and the rectangle, until at most half are left.
     * Positions at the same distance go together, so history rows are dropped whole.
     */
    void TrimOuterPositions(const FIntPoint& KeepMin, const FIntPoint& KeepMax);
    int32 GetWindowWidth() const { return Width; }
    int32 GetWindowHeight() const { return Height; }

    /** Calls Visit(Position, HeadSlot) for every position that holds a cell. */
    template <typename FVisit>
    void ForEachPosition(FVisit&& Visit) const
    {
        if (bDenseWindow)
        {
            for (int32 Y = 0; Y < Height; ++Y)
            {
                const int32 Row = RingRow(Y);
                for (int32 W = 0; W < WindowOccupancy.GetWordsPerRow(); ++W)
                {
                    for (uint64 Bits = WindowOccupancy.GetWord(Row, W); Bits != 0; Bits &= Bits - 1)
                    {
                        const int32 X = W * 64 + FMath::CountTrailingZeros64(Bits);
                        Visit(WindowPosition(X, Y), WindowHeads[Row * Width + X]);
                    }
                }
            }
        }
        ForEachHistoryHead(HistoryRows, Visit);
        for (const TPair<FIntPoint, int32>& Pair : OuterHeads)
        {
            Visit(Pair.Key, Pair.Value);
        }
    }

    bool IsInWindow(const FIntPoint& P) const
    {
        return static_cast<uint32>(P.X) - static_cast<uint32>(Origin.X) < static_cast<uint32>(Width) &&
               static_cast<uint32>(P.Y) - static_cast<uint32>(Origin.Y) < static_cast<uint32>(Height);
    }

private:
    /** Calls Visit(Position, HeadSlot) for every cell of the top Count history rows, top row first. */
    template <typename FVisit>
    void ForEachHistoryHead(int32 Count, FVisit&& Visit) const
    {
        for (int32 Row = 0; Row < Count; ++Row)
        {
            const int32 Ring = HistoryRingRow(Row);
            if (HistoryCounts[Ring] == 0)
            {
                continue;
            }
            const int32* Heads = HistoryHeads.GetData() + Ring * Width;
            const int32 Y = HistoryRowY(Row);
            for (int32 X = 0; X < Width; ++X)
            {
                if (Heads[X] != INDEX_NONE)
                {
                    Visit(FIntPoint(WindowPosition(X, 0).X, Y), Heads[X]);
                }
            }
        }
    }

    int32 NumOuterPositions() const { return OuterHeads.Num() - NumSparseInWindow + NumHistoryCells; }
    /** Whether P lies in the history rows; OutIndex is then its index in HistoryHeads. */
    FORCEINLINE bool FindHistoryIndex(const FIntPoint& P, int32& OutIndex) const
    {
        // Unsigned as FindHead: 0 for the row just above the window, large below or far above it.
        const uint32 X = static_cast<uint32>(P.X) - static_cast<uint32>(Origin.X);
        const uint32 Above = static_cast<uint32>(Origin.Y) - static_cast<uint32>(P.Y) - 1u;
        if (X >= static_cast<uint32>(Width) || Above >= static_cast<uint32>(HistoryRows))
        {
            return false;
        }
        OutIndex = HistoryRingRow(HistoryRows - 1 - static_cast<int32>(Above)) * Width + static_cast<int32>(X);
        return true;
    }
    /** Where history row Row (0 the top, HistoryRows - 1 just above the window) lives in its ring. */
    FORCEINLINE int32 HistoryRingRow(int32 Row) const
    {
        const int32 Ring = HistoryFirst + Row;
        return Ring >= HistoryCapacity ? Ring - HistoryCapacity : Ring;
    }
    /** The layer row of history row Row (the history never reaches past the int32 range). */
    int32 HistoryRowY(int32 Row) const { return static_cast<int32>(static_cast<int64>(Origin.Y) - HistoryRows + Row); }
    /** Moves window rows 0 .. Count - 1 to the bottom of the history, before the origin moves down by Count. */
    void AppendHistory(int32 Count);
    /** Moves the bottom rows of the history, up to Count, into window rows, after the origin moved up by Count; how many. */
    int32 TakeHistory(int32 Count);
    /** Moves the top Count history rows into the map. */
    void SpillHistory(int32 Count);
    /** Forgets the top history rows that hold nothing. */
    void DropEmptyHistoryTop();
    /** Drops the history without touching its slots (they are kept elsewhere or freed). */
    void ForgetHistory();
    /** Frees the slots of P's list (Head its first) and forgets P in the history row Ring at Index. */
    void FreeHistoryPosition(int32 Ring, int32 Index);
    /**
     * Frees every position of the history row Ring, leaving it empty; its heads are cleared only
     * when bRowStays (a row dropped from the history at once is never read again).
     */
    void FreeHistoryRow(int32 Ring, bool bRowStays);
    /** The most history rows kept before the top ones go to the map. */
    int32 MaxHistoryRows() const { return MaxHistoryRowCount; }
    /** MaxHistoryRows for the current window size. */
    int32 ComputeMaxHistoryRows() const;
    /** The bound of GetMaxOuterPositions for the current window size. */
    int32 ComputeMaxOuterPositions() const;
    int32 FindOuterHead(const FIntPoint& P) const;
    /** Chunks double from FirstChunkSlots slots up to MaxChunkSlots, which the rest keep. */
    static constexpr int32 FirstChunkSlots = 16;
    static constexpr int32 NumGrowingChunks = 9;
    static constexpr int32 MaxChunkSlots = FirstChunkSlots << (NumGrowingChunks - 1);
    static constexpr int32 NumGrowingSlots = FirstChunkSlots * ((1 << NumGrowingChunks) - 1);
    static int32 FirstSlotOf(int32 Chunk)
    {
        return Chunk <= NumGrowingChunks ? FirstChunkSlots * ((1 << Chunk) - 1)
                                         : NumGrowingSlots + (Chunk - NumGrowingChunks) * MaxChunkSlots;
    }
    // The chunk table is read through its raw data: every composited cell comes here, and a
    // slot index names an allocated slot by construction.
    // (Unsigned arithmetic: a slot index is never negative, and the divisions become shifts.)
    FORCEINLINE FQVCellSlot* SlotAt(int32 Index) const
    {
        FQVCellSlot* const* Table = Chunks.GetData();
        const uint32 Slot = static_cast<uint32>(Index);
        if (Slot >= static_cast<uint32>(NumGrowingSlots))
        {
            const uint32 Beyond = Slot - static_cast<uint32>(NumGrowingSlots);
            return Table[NumGrowingChunks + Beyond / MaxChunkSlots] + Beyond % MaxChunkSlots;
        }
        const uint32 Chunk = FMath::FloorLog2(Slot / FirstChunkSlots + 1);
        return Table[Chunk] + (Slot - static_cast<uint32>(FirstSlotOf(static_cast<int32>(Chunk))));
    }
    int32 AllocateSlot(const FQuorvinCell& Cell, int32 Next);
    /** AllocateSlot with a freed slot taken inline (new output reuses the slots of old output). */
    FORCEINLINE int32 AllocateSlotInline(const FQuorvinCell& Cell, int32 Next)
    {
        if (FreeSlots.Num() == 0)
        {
            return AllocateSlot(Cell, Next);
        }
        const int32 Index = FreeSlots.Pop(false);
        new (SlotAt(Index)) FQVCellSlot{Cell, Next};
        return Index;
    }
    void FreeSlot(int32 Index);
    /** Frees every slot of the list that starts at Head. */
    void FreeList(int32 Head);
    /** The head of P, made (INDEX_NONE) when missing; only valid until the next change. */
    int32& FindOrAddHead(const FIntPoint& P);
    void RemovePosition(const FIntPoint& P);
    /** The index of window position P in WindowHeads and its bitmap position; P must be in the window. */
    FORCEINLINE FIntPoint WindowCell(const FIntPoint& P) const
    {
        return FIntPoint(static_cast<int32>(static_cast<uint32>(P.X) - static_cast<uint32>(Origin.X)),
                         RingRow(static_cast<int32>(static_cast<uint32>(P.Y) - static_cast<uint32>(Origin.Y))));
    }
    /** Adds a position to the map, widening the rows the map is known to hold. */
    void AddOuter(const FIntPoint& P, int32 Head);
    /** Counts P, which has just got its first cell, in the window's occupancy, the history or the map's share. */
    void CountNewPosition(const FIntPoint& P);
    /** Stores the list that starts at Head at P, which holds nothing, counting the new position. */
    void AdoptList(const FIntPoint& P, int32 Head);
    /** MoveRowsUp for a rectangle of window cells (X0 .. X1, Y0 .. Y1 exclusive) of a dense window. */
    void MoveWindowRowsUp(int32 X0, int32 Y0, int32 X1, int32 Y1, int32 Lines);
    /** Moves window rows Y0 .. Y1 - 1 into the map, or map positions of those rows into the window. */
    void MoveRowsOut(int32 Y0, int32 Y1);
    void MoveRowsIn(int32 Y0, int32 Y1);
    /** Every position with its head slot, in ForEachPosition order. */
    TArray<TPair<FIntPoint, int32>> GatherHeads() const;
    /** Empties the window and the map (keeping the window's memory) and stores Heads anew. */
    void Relayout(const TArray<TPair<FIntPoint, int32>>& Heads);
    /**
     * Counts a new map position inside the sparse window; once the map holds its share of the
     * window's positions, the window becomes dense.
     */
    void CountSparseInWindow();
    /** Moves the window's positions from the map into the dense array. */
    void MakeWindowDense();
    void FreeChunks();

    int32 Width = 0;
    int32 Height = 0;
    int32 MaxOuterPositions = ComputeMaxOuterPositions();
    int32 MaxHistoryRowCount = ComputeMaxHistoryRows();
    /** The layer position of the window's first cell. */
    FIntPoint Origin = FIntPoint(0, 0);
    /** The ring row that holds window row 0. */
    int32 FirstRow = 0;
    /** No map position lies on a row outside OuterMinY .. OuterMaxY (a bound, not kept tight). */
    int32 OuterMinY = MAX_int32;
    int32 OuterMaxY = MIN_int32;
    bool bDenseWindow = false;
    /** Map positions inside the window, while it is not dense. */
    int32 NumSparseInWindow = 0;
    int32 NumUsedPositions = 0;
    TArray<int32> WindowHeads;
    FQVCellBitmap WindowOccupancy;
    TMap<FIntPoint, int32> OuterHeads;
    /** The history: HistoryRows rows of Width heads in a ring of HistoryCapacity rows from HistoryFirst. */
    TArray<int32> HistoryHeads;
    /** Positions held per ring row of the history. */
    TArray<int32> HistoryCounts;
    int32 HistoryCapacity = 0;
    int32 HistoryFirst = 0;
    int32 HistoryRows = 0;
    int32 NumHistoryCells = 0;
    /** Chunk C holds slots FirstSlotOf(C) .. FirstSlotOf(C + 1) - 1. */
    TArray<FQVCellSlot*> Chunks;
    int32 NumSlots = 0;
    /** Freed slots, the last freed reused first. */
    TArray<int32> FreeSlots;
    /**
     * Whether any position has held more than one slot since the store was last emptied; while
     * not, a position's list is its head alone and is freed without reading the slot.
     */
    bool bStacked = false;
};

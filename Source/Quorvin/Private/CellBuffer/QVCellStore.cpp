#include "CellBuffer/QVCellStore.h"

#include <cstdlib>
#include <new>
#include <type_traits>

// Slots are reused and dropped without running destructors.
static_assert(std::is_trivially_destructible_v<FQVCellSlot>, "cell slots must be trivially destructible");

namespace
{
/** A window whose map holds this share of its positions (1 / N) becomes dense. */
constexpr int32 DenseShareDivisor = 8;
/** Reset keeps the chunks of a layer with at most this many slots for the next frame. */
constexpr int32 MaxKeptSlots = 1 << 16;
/** Positions outside the window a layer keeps, per window cell and at the least. */
constexpr int64 OuterPositionsPerWindowCell = 16;
constexpr int64 MinMaxOuterPositions = 1 << 16;
} // namespace

FQVCellStore::FQVCellStore() = default;

FQVCellStore::~FQVCellStore() { FreeChunks(); }

void FQVCellStore::FreeChunks()
{
    for (FQVCellSlot* Chunk : Chunks)
    {
        std::free(Chunk);
    }
    Chunks = TArray<FQVCellSlot*>();
    NumSlots = 0;
    FreeSlots = TArray<int32>();
}

int32 FQVCellStore::ComputeMaxOuterPositions() const { return MaxOuterPositionsFor(Width, Height); }

int32 FQVCellStore::MaxOuterPositionsFor(int32 WindowWidth, int32 WindowHeight)
{
    // W x H fits in 64 bits, 16 x W x H may not: past the int32 range the bound is MAX_int32 anyway.
    const int64 WindowCells = static_cast<int64>(FMath::Max(WindowWidth, 0)) * FMath::Max(WindowHeight, 0);
    if (WindowCells > MAX_int32 / OuterPositionsPerWindowCell)
    {
        return MAX_int32;
    }
    return static_cast<int32>(FMath::Max(OuterPositionsPerWindowCell * WindowCells, MinMaxOuterPositions));
}

int32 FQVCellStore::FindOuterHead(const FIntPoint& P) const
{
    const int32* Head = OuterHeads.Find(P);
    return Head ? *Head : INDEX_NONE;
}

int32 FQVCellStore::AllocateSlot(const FQuorvinCell& Cell, int32 Next)
{
    int32 Index;
    if (FreeSlots.Num() > 0)
    {
        Index = FreeSlots.Pop(false);
    }
    else
    {
        if (NumSlots == FirstSlotOf(Chunks.Num()))
        {
            const SIZE_T Count = static_cast<SIZE_T>(FirstSlotOf(Chunks.Num() + 1) - FirstSlotOf(Chunks.Num()));
            // On a line boundary, so that no slot straddles two lines (a chunk's size is a whole
            // number of lines, as aligned_alloc asks).
            FQVCellSlot* Chunk =
                static_cast<FQVCellSlot*>(std::aligned_alloc(FQVCellSlot::LineSize, Count * sizeof(FQVCellSlot)));
            check(Chunk);
            Chunks.Add(Chunk);
        }
        Index = NumSlots++;
    }
    FQVCellSlot* Slot = SlotAt(Index);
    new (Slot) FQVCellSlot{Cell, Next};
    return Index;
}

void FQVCellStore::FreeSlot(int32 Index)
{
    // Kept apart from the slots: freeing and reusing one does not read its (cold) memory first.
    FreeSlots.Add(Index);
}

void FQVCellStore::FreeList(int32 Head)
{
    if (!bStacked)
    {
        if (Head != INDEX_NONE)
        {
            FreeSlot(Head);
        }
        return;
    }
    for (int32 Current = Head; Current != INDEX_NONE;)
    {
        const int32 Next = SlotAt(Current)->Next;
        FreeSlot(Current);
        Current = Next;
    }
}

// Inline: every stored cell looks its head up.
FORCEINLINE int32& FQVCellStore::FindOrAddHead(const FIntPoint& P)
{
    if (bDenseWindow && IsInWindow(P))
    {
        const FIntPoint Cell = WindowCell(P);
        return WindowHeads[Cell.Y * Width + Cell.X];
    }
    int32 Index;
    if (FindHistoryIndex(P, Index))
    {
        return HistoryHeads[Index];
    }
    OuterMinY = FMath::Min(OuterMinY, P.Y);
    OuterMaxY = FMath::Max(OuterMaxY, P.Y);
    return OuterHeads.FindOrAdd(P, INDEX_NONE);
}

void FQVCellStore::AddOuter(const FIntPoint& P, int32 Head)
{
    OuterMinY = FMath::Min(OuterMinY, P.Y);
    OuterMaxY = FMath::Max(OuterMaxY, P.Y);
    OuterHeads.Add(P, Head);
}

void FQVCellStore::RemovePosition(const FIntPoint& P)
{
    --NumUsedPositions;
    if (bDenseWindow && IsInWindow(P))
    {
        const FIntPoint Cell = WindowCell(P);
        WindowHeads[Cell.Y * Width + Cell.X] = INDEX_NONE;
        WindowOccupancy.Remove(Cell);
        return;
    }
    int32 Index;
    if (FindHistoryIndex(P, Index))
    {
        HistoryHeads[Index] = INDEX_NONE;
        --HistoryCounts[Index / Width];
        --NumHistoryCells;
        DropEmptyHistoryTop();
        return;
    }
    OuterHeads.Remove(P);
    if (IsInWindow(P))
    {
        --NumSparseInWindow;
    }
}

bool FQVCellStore::Store(const FIntPoint& P, const FQuorvinCell& Cell)
{
    int32& Head = FindOrAddHead(P);
    // Each slot is found once: finding one costs a little arithmetic on the chunk table.
    FQVCellSlot* PreviousSlot = nullptr;
    int32 Current = Head;
    while (Current != INDEX_NONE)
    {
        FQVCellSlot* CurrentSlot = SlotAt(Current);
        if (CurrentSlot->Cell.ZIndex <= Cell.ZIndex)
        {
            if (CurrentSlot->Cell.ZIndex == Cell.ZIndex)
            {
                CurrentSlot->Cell = Cell;
                return false;
            }
            break;
        }
        PreviousSlot = CurrentSlot;
        Current = CurrentSlot->Next;
    }
    const bool bNewPosition = Head == INDEX_NONE;
    bStacked |= !bNewPosition;
    // Allocating never moves the heads: slots live apart from them.
    const int32 Added = AllocateSlot(Cell, Current);
    if (PreviousSlot == nullptr)
    {
        Head = Added;
    }
    else
    {
        PreviousSlot->Next = Added;
    }
    if (bNewPosition)
    {
        CountNewPosition(P);
    }
    return true;
}

void FQVCellStore::AdoptList(const FIntPoint& P, int32 Head)
{
    FindOrAddHead(P) = Head;
    CountNewPosition(P);
}

void FQVCellStore::CountNewPosition(const FIntPoint& P)
{
    ++NumUsedPositions;
    int32 Index;
    if (bDenseWindow && IsInWindow(P))
    {
        WindowOccupancy.Add(WindowCell(P));
    }
    else if (FindHistoryIndex(P, Index))
    {
        ++HistoryCounts[Index / Width];
        ++NumHistoryCells;
    }
    else if (IsInWindow(P))
    {
        CountSparseInWindow();
    }
}

void FQVCellStore::StoreRun(const FIntPoint& P, const FQuorvinCell* Cells, int32 Count)
{
    // Positions count on as unsigned numbers do, as the window's own arithmetic does.
    const auto PositionAt = [&P](int32 Index) { return FIntPoint(static_cast<int32>(static_cast<uint32>(P.X) + static_cast<uint32>(Index)), P.Y); };
    check(bDenseWindow && Count >= 0);
    check(Count == 0 || (IsInWindow(P) && IsInWindow(PositionAt(Count - 1))));
    const FIntPoint First = WindowCell(P);
    int32* Heads = WindowHeads.GetData() + First.Y * Width + First.X;
    if (Count > 1 && Heads[0] == INDEX_NONE)
    {
        // A run that starts on a new position (new output below a scrolling terminal) takes freed
        // slots, whose memory went cold long ago: asked for together, their misses overlap.
        const int32* Free = FreeSlots.GetData();
        for (int32 Taken = 1; Taken <= FMath::Min(Count, FreeSlots.Num()); ++Taken)
        {
            const uint8* Slot = reinterpret_cast<const uint8*>(SlotAt(Free[FreeSlots.Num() - Taken]));
            __builtin_prefetch(Slot, 1);
            __builtin_prefetch(Slot + sizeof(FQVCellSlot) - 1, 1);
        }
    }
    for (int32 Index = 0; Index < Count; ++Index)
    {
        // The usual case, a position whose top cell has the new cell's z-index, is a copy; the
        // rest (a new position or z-index) takes Store's list walk.
        const int32 Head = Heads[Index];
        if (Head != INDEX_NONE)
        {
            FQVCellSlot* Slot = SlotAt(Head);
            if (Slot->Cell.ZIndex == Cells[Index].ZIndex)
            {
                Slot->Cell = Cells[Index];
                continue;
            }
            Store(PositionAt(Index), Cells[Index]);
            continue;
        }
        // A new position (new output below a scrolling terminal): one slot, no list to walk.
        Heads[Index] = AllocateSlotInline(Cells[Index], INDEX_NONE);
        WindowOccupancy.Add(FIntPoint(First.X + Index, First.Y));
        ++NumUsedPositions;
    }
}

void FQVCellStore::StoreGlyphInWindow(const FIntPoint& P, const FQuorvinCell& Style, int32 Glyph)
{
    check(bDenseWindow && IsInWindow(P));
    const FIntPoint Cell = WindowCell(P);
    const int32 Head = WindowHeads[Cell.Y * Width + Cell.X];
    if (Head != INDEX_NONE)
    {
        FQVCellSlot* Slot = SlotAt(Head);
        if (Slot->Cell.ZIndex == Style.ZIndex)
        {
            Slot->Cell = Style;
            Slot->Cell.Glyph = Glyph;
            return;
        }
    }
    FQuorvinCell Whole = Style;
    Whole.Glyph = Glyph;
    StoreRun(P, &Whole, 1);
}

bool FQVCellStore::Erase(const FIntPoint& P, int32 ZIndex)
{
    int32 Head = FindHead(P);
    int32 Previous = INDEX_NONE;
    for (int32 Current = Head; Current != INDEX_NONE; Previous = Current, Current = SlotAt(Current)->Next)
    {
        if (SlotAt(Current)->Cell.ZIndex != ZIndex)
        {
            continue;
        }
        const int32 Next = SlotAt(Current)->Next;
        FreeSlot(Current);
        if (Previous != INDEX_NONE)
        {
            SlotAt(Previous)->Next = Next;
        }
        else if (Next != INDEX_NONE)
        {
            FindOrAddHead(P) = Next;
        }
        else
        {
            RemovePosition(P);
        }
        return true;
    }
    return false;
}

bool FQVCellStore::EraseAll(const FIntPoint& P)
{
    const int32 Head = FindHead(P);
    if (Head == INDEX_NONE)
    {
        return false;
    }
    FreeList(Head);
    RemovePosition(P);
    return true;
}

void FQVCellStore::CountSparseInWindow()
{
    if (++NumSparseInWindow >= FMath::Max(Width * Height / DenseShareDivisor, 1))
    {
        MakeWindowDense();
    }
}

void FQVCellStore::MakeWindowDense()
{
    WindowHeads.Init(INDEX_NONE, Width * Height);
    WindowOccupancy.Init(Width, Height);
    bDenseWindow = true;
    FirstRow = 0;
    NumSparseInWindow = 0;
    TArray<FIntPoint> Moved;
    for (const TPair<FIntPoint, int32>& Pair : OuterHeads)
    {
        if (IsInWindow(Pair.Key))
        {
            const FIntPoint Cell = WindowCell(Pair.Key);
            WindowHeads[Cell.Y * Width + Cell.X] = Pair.Value;
            WindowOccupancy.Add(Cell);
            Moved.Add(Pair.Key);
        }
    }
    for (const FIntPoint& P : Moved)
    {
        OuterHeads.Remove(P);
    }
    // A map that gave up most of its entries is rebuilt without the holes they leave.
    if (Moved.Num() > OuterHeads.Num())
    {
        TMap<FIntPoint, int32> Compact;
        Compact.Reserve(OuterHeads.Num());
        for (const TPair<FIntPoint, int32>& Pair : OuterHeads)
        {
            Compact.Add(Pair.Key, Pair.Value);
        }
        OuterHeads = MoveTemp(Compact);
    }
}

TArray<TPair<FIntPoint, int32>> FQVCellStore::GatherHeads() const
{
    TArray<TPair<FIntPoint, int32>> Heads;
    Heads.Reserve(NumUsedPositions);
    ForEachPosition([&Heads](const FIntPoint& P, int32 Head) { Heads.Emplace(P, Head); });
    return Heads;
}

void FQVCellStore::Relayout(const TArray<TPair<FIntPoint, int32>>& Heads)
{
    if (bDenseWindow)
    {
        for (int32& Head : WindowHeads)
        {
            Head = INDEX_NONE;
        }
        WindowOccupancy.Empty();
    }
    ForgetHistory();
    OuterHeads = TMap<FIntPoint, int32>();
    OuterMinY = MAX_int32;
    OuterMaxY = MIN_int32;
    FirstRow = 0;
    NumSparseInWindow = 0;
    NumUsedPositions = 0;
    for (const TPair<FIntPoint, int32>& Entry : Heads)
    {
        FindOrAddHead(Entry.Key) = Entry.Value;
        ++NumUsedPositions;
        if (bDenseWindow && IsInWindow(Entry.Key))
        {
            WindowOccupancy.Add(WindowCell(Entry.Key));
        }
        else if (IsInWindow(Entry.Key))
        {
            CountSparseInWindow();
        }
    }
}

void FQVCellStore::SetWindowSize(int32 InWidth, int32 InHeight)
{
    InWidth = FMath::Max(InWidth, 0);
    InHeight = FMath::Max(InHeight, 0);
    if (InWidth == Width && InHeight == Height)
    {
        return;
    }
    const TArray<TPair<FIntPoint, int32>> Heads = GatherHeads();
    Width = InWidth;
    Height = InHeight;
    MaxOuterPositions = ComputeMaxOuterPositions();
    MaxHistoryRowCount = ComputeMaxHistoryRows();
    WindowHeads = TArray<int32>();
    WindowOccupancy.Free();
    // History rows are as wide as the window: laid out anew with the rest.
    HistoryHeads = TArray<int32>();
    HistoryCounts = TArray<int32>();
    HistoryCapacity = 0;
    bDenseWindow = false;
    Relayout(Heads);
    if (!bDenseWindow && Origin != FIntPoint(0, 0) && Width > 0 && Height > 0)
    {
        MakeWindowDense();
    }
}

void FQVCellStore::SetWindowOrigin(const FIntPoint& NewOrigin)
{
    if (NewOrigin == Origin)
    {
        return;
    }
    if (Width == 0 || Height == 0)
    {
        // No position is ever in an empty window.
        Origin = NewOrigin;
        return;
    }
    if (!bDenseWindow)
    {
        // The map's positions inside the new window are counted and moved by making it dense.
        Origin = NewOrigin;
        MakeWindowDense();
        return;
    }
    const int64 Rows = static_cast<int64>(NewOrigin.Y) - Origin.Y;
    // Windows at the very end of the coordinate range wrap: laid out anew, position by position.
    // (The history above the window starts on a row the window held, so it never wraps.)
    const bool bNearEnd = static_cast<int64>(FMath::Max(Origin.Y, NewOrigin.Y)) + Height > MAX_int32;
    // A move down by the window's whole height (each line of a one-row terminal) still turns the
    // ring: every row goes to the history and the rows that enter come from the map.
    if (NewOrigin.X != Origin.X || Rows > Height || Rows <= -Height || bNearEnd)
    {
        const TArray<TPair<FIntPoint, int32>> Heads = GatherHeads();
        Origin = NewOrigin;
        Relayout(Heads);
        return;
    }
    // A move by at most as many rows as the window has: only the rows that leave the window move,
    // those off the top to the history and those off the bottom to the map, and the ring turns so
    // that their storage takes the rows that enter, from the history's bottom or the map.
    const int32 Delta = static_cast<int32>(Rows);
    if (Delta > 0)
    {
        AppendHistory(Delta);
        FirstRow = (FirstRow + Delta) % Height;
        Origin = NewOrigin;
        MoveRowsIn(Height - Delta, Height);
    }
    else
    {
        MoveRowsOut(Height + Delta, Height);
        FirstRow = (FirstRow + Height + Delta) % Height;
        Origin = NewOrigin;
        const int32 Taken = TakeHistory(-Delta);
        MoveRowsIn(0, -Delta - Taken);
    }
}

void FQVCellStore::MoveRowsOut(int32 Y0, int32 Y1)
{
    for (int32 Y = Y0; Y < Y1; ++Y)
    {
        const int32 Row = RingRow(Y);
        for (int32 W = 0; W < WindowOccupancy.GetWordsPerRow(); ++W)
        {
            for (uint64 Bits = WindowOccupancy.GetWord(Row, W); Bits != 0; Bits &= Bits - 1)
            {
                const int32 X = W * 64 + FMath::CountTrailingZeros64(Bits);
                int32& Head = WindowHeads[Row * Width + X];
                AddOuter(WindowPosition(X, Y), Head);
                Head = INDEX_NONE;
                WindowOccupancy.Remove(FIntPoint(X, Row));
            }
        }
    }
}

void FQVCellStore::MoveRowsIn(int32 Y0, int32 Y1)
{
    if (OuterHeads.Num() == 0)
    {
        return;
    }
    // Rows outside what the map holds (new rows below a scrolling terminal) need no look-up.
    const int64 First = FMath::Max<int64>(static_cast<int64>(Origin.Y) + Y0, OuterMinY);
    const int64 Last = FMath::Min<int64>(static_cast<int64>(Origin.Y) + Y1 - 1, OuterMaxY);
    if (First > Last)
    {
        return;
    }
    const auto Take = [this](const FIntPoint& P, int32 Head)
    {
        const FIntPoint Cell = WindowCell(P);
        WindowHeads[Cell.Y * Width + Cell.X] = Head;
        WindowOccupancy.Add(Cell);
    };
    TArray<FIntPoint> Moved;
    if (OuterHeads.Num() < (Last - First + 1) * Width)
    {
        for (const TPair<FIntPoint, int32>& Pair : OuterHeads)
        {
            if (IsInWindow(Pair.Key) && Pair.Key.Y >= First && Pair.Key.Y <= Last)
            {
                Take(Pair.Key, Pair.Value);
                Moved.Add(Pair.Key);
            }
        }
    }
    else
    {
        for (int64 Y = First; Y <= Last; ++Y)
        {
            for (int32 X = 0; X < Width; ++X)
            {
                const FIntPoint P(WindowPosition(X, 0).X, static_cast<int32>(Y));
                if (const int32* Head = OuterHeads.Find(P))
                {
                    Take(P, *Head);
                    Moved.Add(P);
                }
            }
        }
    }
    for (const FIntPoint& P : Moved)
    {
        OuterHeads.Remove(P);
    }
}

void FQVCellStore::Reset(bool bKeepMemory)
{
    if (bKeepMemory && NumSlots <= MaxKeptSlots)
    {
        if (bDenseWindow)
        {
            ForEachPosition(
                [this](const FIntPoint& P, int32)
                {
                    if (IsInWindow(P))
                    {
                        const FIntPoint Cell = WindowCell(P);
                        WindowHeads[Cell.Y * Width + Cell.X] = INDEX_NONE;
                    }
                });
            WindowOccupancy.Empty();
        }
        OuterHeads.Empty();
        ForgetHistory();
        NumSlots = 0;
        FreeSlots.Reset();
    }
    else
    {
        WindowHeads = TArray<int32>();
        WindowOccupancy.Free();
        OuterHeads = TMap<FIntPoint, int32>();
        HistoryHeads = TArray<int32>();
        HistoryCounts = TArray<int32>();
        HistoryCapacity = 0;
        ForgetHistory();
        bDenseWindow = false;
        FirstRow = 0;
        FreeChunks();
    }
    OuterMinY = MAX_int32;
    OuterMaxY = MIN_int32;
    NumSparseInWindow = 0;
    NumUsedPositions = 0;
    bStacked = false;
}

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
    FirstFreeSlot = INDEX_NONE;
}

int32 FQVCellStore::GetMaxOuterPositions() const
{
    // W x H fits in 64 bits, 16 x W x H may not: past the int32 range the bound is MAX_int32 anyway.
    const int64 WindowCells = static_cast<int64>(FMath::Max(Width, 0)) * FMath::Max(Height, 0);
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
    int32 Index = FirstFreeSlot;
    if (Index != INDEX_NONE)
    {
        FirstFreeSlot = SlotAt(Index)->Next;
    }
    else
    {
        if (NumSlots == FirstSlotOf(Chunks.Num()))
        {
            const SIZE_T Count = static_cast<SIZE_T>(FirstSlotOf(Chunks.Num() + 1) - FirstSlotOf(Chunks.Num()));
            FQVCellSlot* Chunk = static_cast<FQVCellSlot*>(std::malloc(Count * sizeof(FQVCellSlot)));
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
    SlotAt(Index)->Next = FirstFreeSlot;
    FirstFreeSlot = Index;
}

// Inline: every stored cell looks its head up.
FORCEINLINE int32& FQVCellStore::FindOrAddHead(const FIntPoint& P)
{
    if (bDenseWindow && IsInWindow(P))
    {
        return WindowHeads[P.Y * Width + P.X];
    }
    return OuterHeads.FindOrAdd(P, INDEX_NONE);
}

void FQVCellStore::RemovePosition(const FIntPoint& P)
{
    --NumUsedPositions;
    if (bDenseWindow && IsInWindow(P))
    {
        WindowHeads[P.Y * Width + P.X] = INDEX_NONE;
        WindowOccupancy.Remove(P);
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
    int32 Previous = INDEX_NONE;
    int32 Current = Head;
    while (Current != INDEX_NONE && SlotAt(Current)->Cell.ZIndex > Cell.ZIndex)
    {
        Previous = Current;
        Current = SlotAt(Current)->Next;
    }
    if (Current != INDEX_NONE && SlotAt(Current)->Cell.ZIndex == Cell.ZIndex)
    {
        SlotAt(Current)->Cell = Cell;
        return false;
    }
    const bool bNewPosition = Head == INDEX_NONE;
    // Allocating never moves the heads: slots live apart from them.
    const int32 Added = AllocateSlot(Cell, Current);
    if (Previous == INDEX_NONE)
    {
        Head = Added;
    }
    else
    {
        SlotAt(Previous)->Next = Added;
    }
    if (bNewPosition)
    {
        ++NumUsedPositions;
        if (bDenseWindow && IsInWindow(P))
        {
            WindowOccupancy.Add(P);
        }
        else if (IsInWindow(P) && ++NumSparseInWindow >= FMath::Max(Width * Height / DenseShareDivisor, 1))
        {
            MakeWindowDense();
        }
    }
    return true;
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
    int32 Current = FindHead(P);
    if (Current == INDEX_NONE)
    {
        return false;
    }
    while (Current != INDEX_NONE)
    {
        const int32 Next = SlotAt(Current)->Next;
        FreeSlot(Current);
        Current = Next;
    }
    RemovePosition(P);
    return true;
}

void FQVCellStore::MakeWindowDense()
{
    WindowHeads.Init(INDEX_NONE, Width * Height);
    WindowOccupancy.Init(Width, Height);
    bDenseWindow = true;
    NumSparseInWindow = 0;
    TArray<FIntPoint> Moved;
    for (const TPair<FIntPoint, int32>& Pair : OuterHeads)
    {
        if (IsInWindow(Pair.Key))
        {
            WindowHeads[Pair.Key.Y * Width + Pair.Key.X] = Pair.Value;
            WindowOccupancy.Add(Pair.Key);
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

void FQVCellStore::SetWindowSize(int32 InWidth, int32 InHeight)
{
    InWidth = FMath::Max(InWidth, 0);
    InHeight = FMath::Max(InHeight, 0);
    if (InWidth == Width && InHeight == Height)
    {
        return;
    }
    TArray<TPair<FIntPoint, int32>> Heads;
    Heads.Reserve(NumUsedPositions);
    ForEachPosition([&Heads](const FIntPoint& P, int32 Head) { Heads.Emplace(P, Head); });
    Width = InWidth;
    Height = InHeight;
    WindowHeads = TArray<int32>();
    WindowOccupancy.Free();
    OuterHeads = TMap<FIntPoint, int32>();
    bDenseWindow = false;
    NumSparseInWindow = 0;
    NumUsedPositions = 0;
    for (const TPair<FIntPoint, int32>& Entry : Heads)
    {
        FindOrAddHead(Entry.Key) = Entry.Value;
        ++NumUsedPositions;
        if (bDenseWindow && IsInWindow(Entry.Key))
        {
            WindowOccupancy.Add(Entry.Key);
        }
        else if (IsInWindow(Entry.Key) && ++NumSparseInWindow >= FMath::Max(Width * Height / DenseShareDivisor, 1))
        {
            MakeWindowDense();
        }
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
                        WindowHeads[P.Y * Width + P.X] = INDEX_NONE;
                    }
                });
            WindowOccupancy.Empty();
        }
        OuterHeads.Empty();
        NumSlots = 0;
        FirstFreeSlot = INDEX_NONE;
    }
    else
    {
        WindowHeads = TArray<int32>();
        WindowOccupancy.Free();
        OuterHeads = TMap<FIntPoint, int32>();
        bDenseWindow = false;
        FreeChunks();
    }
    NumSparseInWindow = 0;
    NumUsedPositions = 0;
}

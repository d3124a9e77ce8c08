#include "ScreenObjects/QVVTScreenCells.h"

#include "CellBuffer/QVCellStore.h"
#include "Colors/QVColorUtils.h"
#include "ScreenObjects/QVVTColorPairHash.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{
/** The colour table is compacted once it holds this many entries, or four per cell when more:
 * kept small, the table stays in cache for a program that draws in ever new colours. */
constexpr int32 MinColorsBeforeCompacting = 1 << 10;
/** The ring's history rows are made as the history grows: this many first, then twice as many. */
constexpr int32 FirstHistorySlots = 16;

/**
 * The history rows of a screen of Columns x Rows: as many full rows as the emulator's layer, at
 * least as large, keeps off screen whatever its trim drops (the nearest half of its bound), so
 * that a layer emptied and drawn again from the copy holds all of it.
 */
int32 HistoryCapacityFor(int32 Columns, int32 Rows)
{
    if (Columns < 1 || Rows < 1)
    {
        return 0;
    }
    return FQVCellStore::MaxOuterPositionsFor(Columns, Rows) / 2 / Columns;
}
} // namespace

void FQVVTScreenCells::ClearCells(FPackedCell* Row, int32 Count)
{
    if (Count > 0)
    {
        std::memset(Row, 0, sizeof(FPackedCell) * static_cast<SIZE_T>(Count));
    }
}

void FQVVTScreenCells::Resize(int32 InColumns, int32 InRows)
{
    InColumns = FMath::Max(InColumns, 0);
    InRows = FMath::Max(InRows, 0);
    if (InColumns == Columns && InRows == Rows)
    {
        return;
    }
    HistoryCapacity = HistoryCapacityFor(InColumns, InRows);
    const int32 Kept = FMath::Min(HistoryRows, HistoryCapacity);
    Relayout(InColumns, InRows, Kept, Kept);
}

void FQVVTScreenCells::Relayout(int32 InColumns, int32 InRows, int32 NumHistorySlots, int32 KeptHistoryRows)
{
    // Laid out from the oldest history row kept: row Y goes to ring row KeptHistoryRows + Y.
    const int32 InRingRows = InRows + NumHistorySlots;
    TArray<FPackedCell> Resized;
    Resized.SetNumUninitialized(InColumns * InRingRows);
    ClearCells(Resized.GetData(), Resized.Num());
    const int32 KeptColumns = FMath::Min(Columns, InColumns);
    for (int32 Y = -KeptHistoryRows; Y < FMath::Min(Rows, InRows); ++Y)
    {
        const FPackedCell* From = AnyRowData(Y);
        FPackedCell* To = Resized.GetData() + (KeptHistoryRows + Y) * InColumns;
        for (int32 X = 0; X < KeptColumns; ++X)
        {
            To[X] = From[X];
        }
    }
    Cells = MoveTemp(Resized);
    RowStarts.SetNumUninitialized(InRingRows);
    for (int32 Ring = 0; Ring < InRingRows; ++Ring)
    {
        RowStarts[Ring] = Ring * InColumns;
    }
    Columns = InColumns;
    Rows = InRows;
    RingRows = InRingRows;
    RingStart = KeptHistoryRows;
    HistoryRows = KeptHistoryRows;
}

void FQVVTScreenCells::ReserveHistory(int32 NeededHistoryRows)
{
    const int32 Slots = RingRows - Rows;
    if (Slots >= NeededHistoryRows)
    {
        return;
    }
    const int64 Doubled = FMath::Max<int64>(2 * static_cast<int64>(Slots), FirstHistorySlots);
    const int32 Grown = static_cast<int32>(FMath::Min<int64>(Doubled, HistoryCapacity));
    Relayout(Columns, Rows, FMath::Max(Grown, NeededHistoryRows), HistoryRows);
}

void FQVVTScreenCells::Clear()
{
    ClearCells(Cells.GetData(), Cells.Num());
    HistoryRows = 0;
    Colors.Reset();
    ForgetCachedIndices();
}

void FQVVTScreenCells::ForgetCachedIndices()
{
    // 0 is left to mark indices not known.
    IndexGeneration = IndexGeneration + 1 == 0 ? 1 : IndexGeneration + 1;
    std::fill(std::begin(CachedIndices), std::end(CachedIndices), 0u);
    LastForegroundIndex = 0;
}

bool FQVVTScreenCells::ClipRun(int32 Y, int32& X, int32& Count) const
{
    if (Y < 0 || Y >= Rows || Count <= 0 || X >= Columns || static_cast<int64>(X) + Count <= 0)
    {
        return false;
    }
    if (X < 0)
    {
        Count += X;
        X = 0;
    }
    Count = FMath::Min(Count, Columns - X);
    return Count > 0;
}

uint32 FQVVTScreenCells::ColorIndex(const FLinearColor& Color)
{
    // A screen mostly repeats a handful of colours: those are found in the cache. A colour it
    // does not hold is added, even when an entry of the table holds it already: a search of the
    // whole table would cost more, for a program that draws in ever new colours, than the entries
    // it spares, and those are dropped when the table is compacted.
    const int32 Slot = static_cast<int32>(QVVTColorPairHash::OfColor(Color, NumCachedColors));
    if (CachedIndices[Slot] != 0 && QVColorUtils::SameBits(CachedColors[Slot], Color))
    {
        return CachedIndices[Slot];
    }
    if (Colors.Num() == 0)
    {
        Colors.Add(FLinearColor::Transparent);
    }
    const uint32 Index = static_cast<uint32>(Colors.Num());
    Colors.Add(Color);
    CachedColors[Slot] = Color;
    CachedIndices[Slot] = Index;
    return Index;
}

void FQVVTScreenCells::CompactColors()
{
    TArray<FLinearColor> OldColors = MoveTemp(Colors);
    Colors.Reset();
    ForgetCachedIndices();
    for (FPackedCell& Cell : Cells)
    {
        if (Cell.Foreground != 0)
        {
            const FLinearColor& Foreground = OldColors[Cell.Foreground];
            const FLinearColor& Background = OldColors[Cell.Background];
            Cell.Foreground = ColorIndex(Foreground);
            Cell.Background = ColorIndex(Background);
        }
    }
}

uint64 FQVVTScreenCells::PackColors(const FLinearColor& Foreground, const FLinearColor& Background)
{
    // Kept bounded: a program that draws in ever new colours leaves unused entries behind.
    if (Colors.Num() > FMath::Max(MinColorsBeforeCompacting, 4 * Cells.Num()))
    {
        CompactColors();
    }
    // Cell after cell in the same colours (a line of box drawing) skips even the caches.
    if (LastForegroundIndex != 0 && QVColorUtils::SameBits(LastForeground, Foreground) &&
        QVColorUtils::SameBits(LastBackground, Background))
    {
        return static_cast<uint64>(LastForegroundIndex) | (static_cast<uint64>(LastBackgroundIndex) << 32);
    }
    const uint32 ForegroundIndex = ColorIndex(Foreground);
    const uint32 BackgroundIndex = ColorIndex(Background);
    LastForeground = Foreground;
    LastBackground = Background;
    LastForegroundIndex = ForegroundIndex;
    LastBackgroundIndex = BackgroundIndex;
    // From the locals: the members just stored, read back as one word, would stall.
    return static_cast<uint64>(ForegroundIndex) | (static_cast<uint64>(BackgroundIndex) << 32);
}

void FQVVTScreenCells::SetClippedRun(int32 X, int32 Y, const uint8* Glyphs, int32 Count, uint64 Indices, int32 RenditionBits)
{
    SetClippedRunOf(X, Y, Glyphs, Count, Indices, RenditionBits);
}

void FQVVTScreenCells::SetClippedRun(int32 X, int32 Y, const TCHAR* Glyphs, int32 Count, uint64 Indices, int32 RenditionBits)
{
    SetClippedRunOf(X, Y, Glyphs, Count, Indices, RenditionBits);
}

template <typename GlyphType>
void FQVVTScreenCells::SetClippedRunOf(int32 X, int32 Y, const GlyphType* Glyphs, int32 Count, uint64 Indices, int32 RenditionBits)
{
    const int32 FirstX = X;
    if (!ClipRun(Y, X, Count))
    {
        return;
    }
    const uint32 ForegroundIndex = static_cast<uint32>(Indices);
    const uint32 BackgroundIndex = static_cast<uint32>(Indices >> 32);
    FPackedCell* Row = RowData(Y) + X;
    Glyphs += X - FirstX;
    // Field by field: a whole cell built on the stack would be read back before its glyph store
    // has landed, a stall on every cell.
    for (int32 Index = 0; Index < Count; ++Index)
    {
        Row[Index].Glyph = Glyphs[Index] | RenditionBits;
        Row[Index].Foreground = ForegroundIndex;
        Row[Index].Background = BackgroundIndex;
    }
}

void FQVVTScreenCells::Erase(const FIntPoint& From, const FIntPoint& To, const FLinearColor& Background)
{
    FPackedCell Blank = {};
    for (int32 Y = FMath::Max(From.Y, 0); Y <= FMath::Min(To.Y, Rows - 1); ++Y)
    {
        int32 X = Y == From.Y ? From.X : 0;
        int32 Count = (Y == To.Y ? To.X : Columns - 1) - X + 1;
        if (!ClipRun(Y, X, Count))
        {
            continue;
        }
        if (Blank.Foreground == 0)
        {
            Pack(Blank, 32, FLinearColor::Transparent, Background);
        }
        FPackedCell* Row = RowData(Y);
        for (int32 Index = X; Index < X + Count; ++Index)
        {
            Row[Index] = Blank;
        }
    }
}

void FQVVTScreenCells::Scroll(int32 Delta)
{
    if (Rows == 0 || Delta == 0)
    {
        return;
    }
    if (Delta < 0)
    {
        ScrollUp(-static_cast<int64>(Delta));
    }
    else
    {
        ScrollDown(Delta);
    }
}

void FQVVTScreenCells::ScrollRectUp(const FIntPoint& TopLeft, const FIntPoint& BottomRight, int32 Lines, const FLinearColor* Fill)
{
    const int32 Left = FMath::Max(TopLeft.X, 0);
    const int32 Right = FMath::Min(BottomRight.X, Columns - 1);
    const int32 Top = FMath::Max(TopLeft.Y, 0);
    const int32 Bottom = FMath::Min(BottomRight.Y, Rows - 1);
    if (Lines <= 0 || Left > Right || Top > Bottom)
    {
        return;
    }
    const int32 Width = Right - Left + 1;
    const int32 Distance = FMath::Min(Lines, Bottom - Top + 1);
    if (Width == Columns)
    {
        // Whole rows: row Y takes the cells row Y + Distance kept, and the rows brought in take
        // those of the rows that left, which are emptied or filled below.
        RegionStarts.Reset();
        for (int32 Y = Top; Y <= Bottom; ++Y)
        {
            RegionStarts.Add(RowStarts[RingRow(Y)]);
        }
        for (int32 Y = Top; Y <= Bottom; ++Y)
        {
            RowStarts[RingRow(Y)] = RegionStarts[(Y - Top + Distance) % RegionStarts.Num()];
        }
    }
    else
    {
        // Row Y takes what row Y + Distance held, top first, so that each source row is read
        // before it is overwritten.
        for (int32 Y = Top; Y + Distance <= Bottom; ++Y)
        {
            std::memmove(RowData(Y) + Left, RowData(Y + Distance) + Left, sizeof(FPackedCell) * static_cast<SIZE_T>(Width));
        }
    }
    const int32 FirstBroughtIn = Bottom - Distance + 1;
    if (Fill != nullptr)
    {
        for (int32 Y = FirstBroughtIn; Y <= Bottom; ++Y)
        {
            Erase(FIntPoint(Left, Y), FIntPoint(Right, Y), *Fill);
        }
        return;
    }
    for (int32 Y = FirstBroughtIn; Y <= Bottom; ++Y)
    {
        ClearCells(RowData(Y) + Left, Width);
    }
}

void FQVVTScreenCells::ScrollUp(int64 Count)
{
    const int32 NewHistoryRows = static_cast<int32>(FMath::Min<int64>(HistoryRows + Count, HistoryCapacity));
    ReserveHistory(NewHistoryRows);
    // Row Y now holds what row Y + Count held: the top rows join the history, and the ring rows
    // that come in below them (oldest history rows, or rows not used yet) are emptied.
    RingStart = static_cast<int32>((RingStart + Count) % RingRows);
    HistoryRows = NewHistoryRows;
    for (int64 Y = FMath::Max<int64>(Rows - Count, -HistoryRows); Y < Rows; ++Y)
    {
        ClearCells(AnyRowData(static_cast<int32>(Y)), Columns);
    }
}

void FQVVTScreenCells::ScrollDown(int64 Count)
{
    // Row Y now holds what row Y - Count held: the latest history rows come back on top, and
    // rows beyond the history come in empty.
    const int64 Empty = FMath::Min<int64>(Count - HistoryRows, Rows);
    RingStart = static_cast<int32>(((RingStart - Count) % RingRows + RingRows) % RingRows);
    HistoryRows = static_cast<int32>(FMath::Max<int64>(HistoryRows - Count, 0));
    for (int32 Y = 0; Y < Empty; ++Y)
    {
        ClearCells(RowData(Y), Columns);
    }
}

FQVVTScreenCells::FCell FQVVTScreenCells::Get(int32 X, int32 Y) const
{
    FCell Cell;
    if (X < 0 || X >= Columns || Y < -HistoryRows || Y >= Rows)
    {
        return Cell;
    }
    const FPackedCell& Packed = AnyRowData(Y)[X];
    if (Packed.Foreground != 0)
    {
        Cell.Glyph = Packed.Glyph & 0xFFFF;
        Cell.Rendition = static_cast<uint8>(Packed.Glyph >> 16);
        Cell.Foreground = Colors[Packed.Foreground];
        Cell.Background = Colors[Packed.Background];
        Cell.bSet = true;
    }
    return Cell;
}

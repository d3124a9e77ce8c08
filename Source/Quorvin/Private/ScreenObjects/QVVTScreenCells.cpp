#include "ScreenObjects/QVVTScreenCells.h"

#include <algorithm>
#include <iterator>

namespace
{
/** The colour table is compacted once it holds this many entries, or four per cell when more:
 * kept small, the table stays in cache for a program that draws in ever new colours. */
constexpr int32 MinColorsBeforeCompacting = 1 << 10;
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
    TArray<FPackedCell> Resized;
    Resized.SetNumUninitialized(InColumns * InRows);
    ClearCells(Resized.GetData(), Resized.Num());
    const int32 KeptColumns = FMath::Min(Columns, InColumns);
    for (int32 Y = 0; Y < FMath::Min(Rows, InRows); ++Y)
    {
        const FPackedCell* From = RowData(Y);
        for (int32 X = 0; X < KeptColumns; ++X)
        {
            Resized[Y * InColumns + X] = From[X];
        }
    }
    Cells = MoveTemp(Resized);
    Columns = InColumns;
    Rows = InRows;
    RingStart = 0;
}

void FQVVTScreenCells::Clear()
{
    ClearCells(Cells.GetData(), Cells.Num());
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

uint32 FQVVTScreenCells::ColorIndex(const FLinearColor& Color, const FColorKey& Key)
{
    // A screen mostly repeats a handful of colours: those are found in the cache. A colour it
    // does not hold is added, even when an entry of the table holds it already: a search of the
    // whole table would cost more, for a program that draws in ever new colours, than the entries
    // it spares, and those are dropped when the table is compacted.
    const int32 Slot = static_cast<int32>(Key.CacheSlot(NumCachedColors));
    if (CachedIndices[Slot] != 0 && CachedKeys[Slot] == Key)
    {
        return CachedIndices[Slot];
    }
    if (Colors.Num() == 0)
    {
        Colors.Add(FLinearColor::Transparent);
    }
    const uint32 Index = static_cast<uint32>(Colors.Num());
    Colors.Add(Color);
    CachedKeys[Slot] = Key;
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
            Cell.Foreground = ColorIndex(Foreground, FColorKey::Of(Foreground));
            Cell.Background = ColorIndex(Background, FColorKey::Of(Background));
        }
    }
}

uint64 FQVVTScreenCells::PackColors(const FLinearColor& Foreground, const FLinearColor& Background)
{
    // Kept bounded: a program that draws in ever new colours leaves unused entries behind.
    if (Colors.Num() > FMath::Max(MinColorsBeforeCompacting, 4 * Columns * Rows))
    {
        CompactColors();
    }
    const FColorKey ForegroundKey = FColorKey::Of(Foreground);
    const FColorKey BackgroundKey = FColorKey::Of(Background);
    // Cell after cell in the same colours (a line of box drawing) skips even the caches.
    if (LastForegroundIndex != 0 && LastForeground == ForegroundKey && LastBackground == BackgroundKey)
    {
        return static_cast<uint64>(LastForegroundIndex) | (static_cast<uint64>(LastBackgroundIndex) << 32);
    }
    const uint32 ForegroundIndex = ColorIndex(Foreground, ForegroundKey);
    const uint32 BackgroundIndex = ColorIndex(Background, BackgroundKey);
    LastForeground = ForegroundKey;
    LastBackground = BackgroundKey;
    LastForegroundIndex = ForegroundIndex;
    LastBackgroundIndex = BackgroundIndex;
    // From the locals: the members just stored, read back as one word, would stall.
    return static_cast<uint64>(ForegroundIndex) | (static_cast<uint64>(BackgroundIndex) << 32);
}

void FQVVTScreenCells::Set(int32 X, int32 Y, int32 Glyph, const FLinearColor& Foreground, const FLinearColor& Background)
{
    int32 Count = 1;
    if (ClipRun(Y, X, Count))
    {
        Pack(RowData(Y)[X], Glyph, Foreground, Background);
    }
}

void FQVVTScreenCells::SetRun(int32 X, int32 Y, const uint8* Glyphs, int32 Count, const FLinearColor& Foreground,
                              const FLinearColor& Background)
{
    int32 ClippedX = X;
    int32 ClippedCount = Count;
    if (ClipRun(Y, ClippedX, ClippedCount))
    {
        SetClippedRunOf(X, Y, Glyphs, Count, PackColors(Foreground, Background));
    }
}

void FQVVTScreenCells::SetClippedRun(int32 X, int32 Y, const uint8* Glyphs, int32 Count, uint64 Indices)
{
    SetClippedRunOf(X, Y, Glyphs, Count, Indices);
}

void FQVVTScreenCells::SetClippedRun(int32 X, int32 Y, const TCHAR* Glyphs, int32 Count, uint64 Indices)
{
    SetClippedRunOf(X, Y, Glyphs, Count, Indices);
}

template <typename GlyphType>
void FQVVTScreenCells::SetClippedRunOf(int32 X, int32 Y, const GlyphType* Glyphs, int32 Count, uint64 Indices)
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
        Row[Index].Glyph = Glyphs[Index];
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
    if (Delta <= -Rows || Delta >= Rows)
    {
        ClearCells(Cells.GetData(), Cells.Num());
        return;
    }
    // Up: the top rows leave and come back empty at the bottom; down the other way round.
    RingStart = ((RingStart - Delta) % Rows + Rows) % Rows;
    const int32 First = Delta < 0 ? Rows + Delta : 0;
    for (int32 Y = First; Y < First + FMath::Abs(Delta); ++Y)
    {
        ClearCells(RowData(Y), Columns);
    }
}

FQVVTScreenCells::FCell FQVVTScreenCells::Get(int32 X, int32 Y) const
{
    FCell Cell;
    if (X < 0 || X >= Columns || Y < 0 || Y >= Rows)
    {
        return Cell;
    }
    const FPackedCell& Packed = RowData(Y)[X];
    if (Packed.Foreground != 0)
    {
        Cell.Glyph = Packed.Glyph;
        Cell.Foreground = Colors[Packed.Foreground];
        Cell.Background = Colors[Packed.Background];
        Cell.bSet = true;
    }
    return Cell;
}

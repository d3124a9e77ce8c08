#pragma once

#include "CoreMinimal.h"

/**
 * What the video-terminal emulator's live screen shows, cell by cell (0-based, the top row of the
 * live screen is row 0), and the history above it: the rows scrolled off its top, row -1 the
 * latest. The emulator draws into a layer that keeps its cells, history too, and never again from
 * a model of its own; but a terminal resize empties the whole cell buffer, and a program under a
 * pseudo terminal repaints nothing after it. This copy lets the emulator draw its screen and its
 * history again.
 * Live rows and history rows form one ring, so a line feed at the bottom moves no cells, and each
 * row of the ring names where its cells are kept, so a region as wide as the screen scrolls by
 * handing its rows' cells on rather than copying them. Other cells outside the screen are not kept. The history keeps as many rows as a layer of the
 * screen's size keeps off screen for sure, each of them full, and its oldest rows go first.
 * The copy is written for every cell the emulator draws, so it is kept small: a cell holds its
 * glyph and two indices into a table of the colours in use, and an unset cell is all zeros.
 */
class QUORVIN_API FQVVTScreenCells
{
public:
    /** Bits of the rendition a glyph was drawn in (RenditionBold, RenditionInverse); an erase keeps none. */
    static constexpr uint8 RenditionBold = 1;
    static constexpr uint8 RenditionInverse = 2;

    struct FCell
    {
        int32 Glyph = 0;
        FLinearColor Foreground = FLinearColor::Transparent;
        FLinearColor Background = FLinearColor::Transparent;
        /** Drawn or erased since the screen was last cleared. */
        bool bSet = false;
        /** The rendition the glyph was drawn in: its colours show it, and a checksum of the screen counts it. */
        uint8 Rendition = 0;
    };

    /**
     * Takes a new size; the cells keep their places from the top left, and those beyond the new
     * size are dropped. The history stays above the screen, as wide as the screen now, its
     * oldest rows dropped beyond the new size's bound.
     */
    void Resize(int32 InColumns, int32 InRows);
    /** Forgets every cell, the history's too. */
    void Clear();

    /**
     * The table indices of the colours, foreground in the low half, compacting the table first
     * when it has grown: valid for SetPackedRun while GetIndexGeneration stays the same.
     */
    uint64 PackColors(const FLinearColor& Foreground, const FLinearColor& Background);
    /** Changes whenever indices from PackColors stop being valid (the table was emptied or rebuilt). */
    uint32 GetIndexGeneration() const { return IndexGeneration; }
    /**
     * Sets Count glyphs from (X, Y) rightwards (byte or 16-bit glyphs), drawn in the colours whose
     * indices PackColors gave and in Rendition; what lies off the screen is left out.
     */
    template <typename GlyphType>
    FORCEINLINE void SetPackedRun(int32 X, int32 Y, const GlyphType* Glyphs, int32 Count, uint64 Indices, uint8 Rendition = 0)
    {
        // A glyph takes 16 bits: the rendition is kept above them.
        const int32 RenditionBits = static_cast<int32>(Rendition) << 16;
        // Inline for a short run on the screen (cursor addressing draws one glyph per sequence,
        // dense colour changes a few).
        constexpr int32 MaxInlineRun = 4;
        if (Count > 0 && Count <= MaxInlineRun && X >= 0 && X <= Columns - Count && Y >= 0 && Y < Rows)
        {
            FPackedCell* Cell = RowData(Y) + X;
            for (int32 Index = 0; Index < Count; ++Index)
            {
                Cell[Index].Glyph = Glyphs[Index] | RenditionBits;
                Cell[Index].Foreground = static_cast<uint32>(Indices);
                Cell[Index].Background = static_cast<uint32>(Indices >> 32);
            }
            return;
        }
        SetClippedRun(X, Y, Glyphs, Count, Indices, RenditionBits);
    }
    /**
     * Sets the fill (a blank of Background) from From to To in reading order, inclusive: the rest
     * of From's row, every row between, To's row up to To.X; nothing when From is below To.
     */
    void Erase(const FIntPoint& From, const FIntPoint& To, const FLinearColor& Background);
    /**
     * Moves the content by Delta rows. Up (Delta negative) the top rows join the history and the
     * rows that come in at the bottom are empty; down the latest history rows come back at the
     * top, empty ones beyond the history, and the bottom rows are dropped.
     */
    void Scroll(int32 Delta);

    /**
     * Moves the cells of the rectangle from TopLeft to BottomRight (inclusive, clipped to the
     * screen) Lines rows up within it: the rows that leave its top are dropped, those brought in at
     * its bottom get the fill (a blank of *Fill) or stay unset when Fill is null, and no cell
     * outside it moves; the history is left alone.
     */
    void ScrollRectUp(const FIntPoint& TopLeft, const FIntPoint& BottomRight, int32 Lines, const FLinearColor* Fill);

    int32 GetColumns() const { return Columns; }
    int32 GetRows() const { return Rows; }
    /** Rows kept above the screen, rows -1 to -GetHistoryRows(). */
    int32 GetHistoryRows() const { return HistoryRows; }
    /** The most rows the history keeps at this size. */
    int32 GetHistoryCapacity() const { return HistoryCapacity; }
    /** The cell at (X, Y), Y from -GetHistoryRows() to GetRows() - 1; an unset cell elsewhere. */
    FCell Get(int32 X, int32 Y) const;

    /** Entries of the colour table: those in use, and those left since it was last compacted. */
    int32 NumTableColors() const { return Colors.Num(); }

private:
    /** A cell as kept: colour indices of 0 mark a cell that is not set. */
    struct FPackedCell
    {
        /** The glyph in the low 16 bits, the rendition above them. */
        int32 Glyph;
        uint32 Foreground;
        uint32 Background;
    };
    // Y must lie on the screen (so Rows > 0); a screen without columns has rows of no cells.
    // Both RingStart and Y lie below RingRows: one subtraction wraps their sum, where a division
    // would cost more than the rest of a cell's store.
    int32 RingRow(int32 Y) const
    {
        const int32 Row = RingStart + Y;
        return Row >= RingRows ? Row - RingRows : Row;
    }
    FPackedCell* RowData(int32 Y) { return Cells.GetData() + RowStarts.GetData()[RingRow(Y)]; }
    const FPackedCell* RowData(int32 Y) const { return Cells.GetData() + RowStarts.GetData()[RingRow(Y)]; }
    /** RowData for any row of the ring, Y from -RingRows + 1 to RingRows - 1: history rows too. */
    FPackedCell* AnyRowData(int32 Y) { return Y >= 0 ? RowData(Y) : Cells.GetData() + RowStarts.GetData()[RingRow(Y + RingRows)]; }
    const FPackedCell* AnyRowData(int32 Y) const
    {
        return Y >= 0 ? RowData(Y) : Cells.GetData() + RowStarts.GetData()[RingRow(Y + RingRows)];
    }
    /** Makes the ring hold at least NeededHistoryRows history rows besides the screen's. */
    void ReserveHistory(int32 NeededHistoryRows);
    /** Lays the kept rows out anew in a ring of InRows + NumHistorySlots rows of InColumns cells. */
    void Relayout(int32 InColumns, int32 InRows, int32 NumHistorySlots, int32 KeptHistoryRows);
    void ScrollUp(int64 Count);
    void ScrollDown(int64 Count);
    /** Clips a run of Count cells from (X, Y) to the screen; false when nothing of it is on it. */
    bool ClipRun(int32 Y, int32& X, int32& Count) const;
    /**
     * A table index of Color (from 1): the cached one, or a new entry. Colours are told apart by
     * their bits, exactly as the cells they were drawn with.
     */
    uint32 ColorIndex(const FLinearColor& Color);
    /**
     * Writes Glyph and the colours' indices into Cell. The indices come in one register, not a cell
     * on the stack: a cell written field by field and read back whole stalls on every store.
     */
    void Pack(FPackedCell& Cell, int32 Glyph, const FLinearColor& Foreground, const FLinearColor& Background)
    {
        const uint64 Indices = PackColors(Foreground, Background);
        Cell.Glyph = Glyph;
        Cell.Foreground = static_cast<uint32>(Indices);
        Cell.Background = static_cast<uint32>(Indices >> 32);
    }
    /** SetPackedRun for any run: clipped to the screen first. RenditionBits lie above the glyph's 16. */
    void SetClippedRun(int32 X, int32 Y, const uint8* Glyphs, int32 Count, uint64 Indices, int32 RenditionBits);
    void SetClippedRun(int32 X, int32 Y, const TCHAR* Glyphs, int32 Count, uint64 Indices, int32 RenditionBits);
    template <typename GlyphType>
    void SetClippedRunOf(int32 X, int32 Y, const GlyphType* Glyphs, int32 Count, uint64 Indices, int32 RenditionBits);
    /** Rebuilds the colour table from the colours the cells use. */
    void CompactColors();
    /** Empties Count cells from Row. */
    static void ClearCells(FPackedCell* Row, int32 Count);

    int32 Columns = 0;
    int32 Rows = 0;
    /** Rows of the ring: the screen's and those made for the history so far. */
    int32 RingRows = 0;
    /** The ring index of the live screen's top row. */
    int32 RingStart = 0;
    int32 HistoryRows = 0;
    int32 HistoryCapacity = 0;
    TArray<FPackedCell> Cells;
    /** Where the cells of each ring row start in Cells (a row of Columns cells each, every one once). */
    TArray<int32> RowStarts;
    /** The row starts of a region being scrolled (kept, so that a scroll allocates nothing). */
    TArray<int32> RegionStarts;
    /** The colours by index; entry 0 is unused (an unset cell). */
    TArray<FLinearColor> Colors;
    /** Colours recently used, by hash (an index of 0 is an empty entry): their table indices. */
    static constexpr int32 NumCachedColors = 256;
    static_assert((NumCachedColors & (NumCachedColors - 1)) == 0, "the cache's size is a power of two");
    FLinearColor CachedColors[NumCachedColors] = {};
    uint32 CachedIndices[NumCachedColors] = {};
    /** The colours of the last cell packed, which the next one mostly shares (index 0: none yet). */
    FLinearColor LastForeground = FLinearColor::Transparent;
    FLinearColor LastBackground = FLinearColor::Transparent;
    uint32 LastForegroundIndex = 0;
    uint32 LastBackgroundIndex = 0;
    /** Forgets every cached index (the table was emptied or rebuilt). */
    void ForgetCachedIndices();
    uint32 IndexGeneration = 1;
};

#pragma once

#include "CoreMinimal.h"

/**
 * What the video-terminal emulator's live screen shows, cell by cell (0-based, the top row of the
 * live screen is row 0). The emulator draws into a layer that keeps its cells, and never again from
 * a model of its own; but a terminal resize empties the whole cell buffer, and a program under a
 * pseudo terminal repaints nothing after it. This copy lets the emulator draw its screen again.
 * Rows form a ring, so a line feed at the bottom moves no cells. Cells outside the screen are not
 * kept.
 */
class QUORVIN_API FQVVTScreenCells
{
public:
    struct FCell
    {
        int32 Glyph = 0;
        FLinearColor Foreground = FLinearColor::Transparent;
        FLinearColor Background = FLinearColor::Transparent;
        /** Drawn or erased since the screen was last cleared. */
        bool bSet = false;
    };

    /**
     * Takes a new size; the cells keep their places from the top left, and those beyond the new
     * size are dropped.
     */
    void Resize(int32 InColumns, int32 InRows);
    /** Forgets every cell. */
    void Clear();

    void Set(int32 X, int32 Y, int32 Glyph, const FLinearColor& Foreground, const FLinearColor& Background);
    /** Set for Count glyphs (the bytes of Glyphs) from (X, Y) rightwards. */
    void SetRun(int32 X, int32 Y, const uint8* Glyphs, int32 Count, const FLinearColor& Foreground,
                const FLinearColor& Background);
    /**
     * Sets the fill (a blank of Background) from From to To in reading order, inclusive: the rest
     * of From's row, every row between, To's row up to To.X; nothing when From is below To.
     */
    void Erase(const FIntPoint& From, const FIntPoint& To, const FLinearColor& Background);
    /** Moves the content by Delta rows (up when negative); rows that come in are empty. */
    void Scroll(int32 Delta);

    int32 GetColumns() const { return Columns; }
    int32 GetRows() const { return Rows; }
    /** The cell at (X, Y); an unset cell outside the screen. */
    const FCell& Get(int32 X, int32 Y) const;

private:
    // Y must lie on the screen (so Rows > 0); a screen without columns has rows of no cells.
    FCell* RowData(int32 Y) { return Cells.GetData() + ((RingStart + Y) % Rows) * Columns; }
    const FCell* RowData(int32 Y) const { return Cells.GetData() + ((RingStart + Y) % Rows) * Columns; }
    /** Clips a run of Count cells from (X, Y) to the screen; false when nothing of it is on it. */
    bool ClipRun(int32 Y, int32& X, int32& Count) const;

    int32 Columns = 0;
    int32 Rows = 0;
    /** The ring index of the live screen's top row. */
    int32 RingStart = 0;
    TArray<FCell> Cells;
};

#pragma once

#include "CoreMinimal.h"

/** What one recorded edit of the video-terminal emulator does. */
enum class EQVVTEmulatorOperationType : uint8
{
    SetCell = 0,
    EraseInLine = 1,
    Scroll = 2,
    SetScroll = 3,
    /** A rectangle of rows moved up within itself, the rows it brings in filled (or emptied). */
    ScrollRect = 4,
};

/**
 * One recorded edit as it is kept: 16 bytes. Everything of the cell but its glyph lives once per
 * payload in the style table, which the edit names by index.
 */
struct FQVVTEmulatorEdit
{
    static constexpr int32 TypeShift = 29;
    static constexpr uint32 StyleMask = (1u << TypeShift) - 1;

    /**
     * SetCell: the cell; EraseInLine: the first cell; Scroll: the delta; SetScroll: the new offset;
     * ScrollRect: the rectangle's top left cell.
     */
    int32 X = 0;
    int32 Y = 0;
    /**
     * SetCell: the glyph; EraseInLine: the index of the last cell in the range-end table;
     * ScrollRect: the index of its bottom right cell there, followed by (rows moved, the column
     * the fill of its last row brought in starts at).
     */
    int32 Value = 0;
    /** The type in the top three bits, the style index (SetCell, EraseInLine, ScrollRect's fill) below them. */
    uint32 TypeAndStyle = 0;

    EQVVTEmulatorOperationType GetType() const { return static_cast<EQVVTEmulatorOperationType>(TypeAndStyle >> TypeShift); }
    int32 GetStyle() const { return static_cast<int32>(TypeAndStyle & StyleMask); }
};
static_assert(sizeof(FQVVTEmulatorEdit) == 16, "an emulator edit is meant to stay small");

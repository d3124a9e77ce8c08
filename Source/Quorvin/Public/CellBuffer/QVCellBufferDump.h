#pragma once

#include "CoreMinimal.h"

class FQuorvinCellBuffer;
struct FQVRectRenderData;

/** What one flattened position of a cell buffer shows, as a text terminal would draw it. */
struct QUORVIN_API FQVDumpedCell
{
    /** The glyph shown, a space where none is (or where it is a control character). */
    TCHAR Glyph = TEXT(' ');
    /** The glyph's colour as seen over the cell's background. */
    FColor Foreground = FColor(0, 0, 0, 0);
    /** The background over black; only meaningful with bHasBackground. */
    FColor Background = FColor(0, 0, 0, 0);
    bool bHasBackground = false;
};

/**
 * A debug view of a cell buffer's flattened state, as a frame result carries it: the glyph of every
 * position (the buffer's glyph bookkeeping after Flatten) with the colours of its pixel buffers,
 * the brightness applied, over the frame's fast rectangles when they are given (BuildRectData).
 * Call it on the buffer's worker thread, or while nothing writes to the buffer.
 */
namespace QVCellBufferDump
{
/**
 * The flattened position (X, Y); a blank cell outside the buffer or without pixel buffers. Where
 * no cell background was composited, the frontmost of Rects covering the position shows.
 */
QUORVIN_API FQVDumpedCell GetCell(const FQuorvinCellBuffer& Buffer, int32 X, int32 Y,
                                  const FQVRectRenderData* Rects = nullptr);

/** One character per position, rows top to bottom, each row ended by a line feed. */
QUORVIN_API FString ToPlainText(const FQuorvinCellBuffer& Buffer);

/**
 * The same picture with 24-bit ANSI colour escapes: a colour is set where it changes, and every
 * row ends with a reset, so the text prints on any terminal that understands them.
 */
QUORVIN_API FString ToAnsiText(const FQuorvinCellBuffer& Buffer, const FQVRectRenderData* Rects = nullptr);
}

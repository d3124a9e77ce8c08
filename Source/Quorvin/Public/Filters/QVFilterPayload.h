#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/QuorvinCell.h"
#include "LayerKey/QVLayerKey.h"
#include "Structs/QVCoord.h"
#include "Structs/QVIntRect.h"
#include "QVFilterPayload.generated.h"

class FQVCellBufferPayload;
class FQuorvinCellBuffer;

/**
 * A snapshot of one filter's parameters that travels with draw-command payloads from the game
 * thread to the screen worker. Held through thread-safe shared pointers; the game thread writes a
 * snapshot before publishing it and leaves it alone afterwards.
 *
 * Order over a stack: OnDispatch and OnCellClipped walk it first to last, FilterRectangle and
 * FilterCell last to first, so the filters of the drawing object act before inherited ones.
 * Every operation does nothing here.
 */
USTRUCT()
struct QUORVIN_API FQVFilterPayload
{
    GENERATED_BODY()

public:
    virtual ~FQVFilterPayload() = default;

    /** Game thread: the snapshot was attached to Payload. */
    virtual void OnAttachedToPayload(FQVCellBufferPayload* Payload) {}
    /** Game thread: Payload is about to be queued on the screen worker. */
    virtual void OnDispatch(FQVCellBufferPayload* Payload) {}
    /** Worker thread: a Hidden overflow level rejected Cell at Coord. */
    virtual void OnCellClipped(FQuorvinCellBuffer* Buffer, const FQuorvinCell& Cell, const FQVCoord& Coord) {}
    /** Worker thread: may change a fast rectangle and its colours before the layer stores them. */
    virtual void FilterRectangle(FQuorvinCellBuffer* Buffer, FQVIntRect& Rect, FLinearColor& FGColor, FLinearColor& BGColor) {}
    /** Worker thread: may change any field of a non-empty cell before the layer stores it. */
    virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) {}
    /**
     * Whether FilterCell changes a cell by nothing but that cell, its coordinate and this
     * snapshot: no state shared with other calls or other filters, no reading of stored cells.
     * Only then may a layer filter a row run of cells a filter at a time (FilterCellRun) rather
     * than a cell at a time, with the same result.
     */
    virtual bool CanFilterRuns() const { return false; }
    /** Worker thread: FilterCell for Cells[I] at (Start.X + I, Start.Y), I below Count, in order. */
    virtual void FilterCellRun(FQuorvinCellBuffer* Buffer, FQuorvinCell* Cells, const FQVCoord& Start, int32 Count)
    {
        for (int32 Index = 0; Index < Count; ++Index)
        {
            FilterCell(Buffer, Cells[Index], FQVCoord(Start.X + Index, Start.Y));
        }
    }

    /** The owner's draw rect when the snapshot was made. */
    FQVIntRect DrawRect;
    /** The owner's layer key chain when the snapshot was made. */
    FQVLayerKeyChain LayerKeyChain;
};

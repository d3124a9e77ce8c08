#pragma once

#include "CoreMinimal.h"
#include "Filters/QVFilterEnums.h"
#include "Filters/QVFilterPayload.h"
#include "UObject/WeakObjectPtr.h"
#include "QVDrawDelayFilterPayload.generated.h"

class UQVDrawDelayFilter;

/**
 * Reveals the cells of a draw-command payload in the order it writes them, as far as the filter's
 * progress goes, the last revealed one drawn as a cursor.
 *
 * The snapshot a filter makes is shared by every payload its owner dispatches until the next
 * rebuild, so it never counts cells itself. When a payload is dispatched (game thread), the
 * snapshot works out how many of that payload's cells are revealed and puts a reveal of its own
 * into the payload in its place; the worker counts that reveal down while it writes the payload's
 * cells. Each dispatched payload so has its own count, written before it is queued and touched
 * only by the worker afterwards.
 */
USTRUCT()
struct QUORVIN_API FQVDrawDelayFilterPayload : public FQVFilterPayload
{
    GENERATED_BODY()

public:
    /** Game thread only: records the progress on the filter and gives Payload its own reveal. */
    virtual void OnDispatch(FQVCellBufferPayload* Payload) override;
    /** A clipped cell uses up its share of the reveal. */
    virtual void OnCellClipped(FQuorvinCellBuffer* Buffer, const FQuorvinCell& Cell, const FQVCoord& Coord) override;
    virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) override;

    /** Whether this is a dispatched payload's own reveal rather than the filter's shared snapshot. */
    bool IsReveal() const { return bReveal; }

    /** The filter, read and written on the game thread only; a reveal holds none. */
    TWeakObjectPtr<UQVDrawDelayFilter> Filter;
    EQuorvinSpeedMode SpeedMode = EQuorvinSpeedMode::CellsPerSecond;
    int32 FixedDrawTime = 0;
    int32 CellsPerSecond = 0;
    /** In a reveal: the cells still to show; the cursor goes on the one that brings it to 0. */
    int32 CellsToDraw = 0;
    bool bDrawCursorAnimation = false;
    bool bCursorHidden = false;
    FLinearColor CursorColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);

private:
    bool bReveal = false;
};

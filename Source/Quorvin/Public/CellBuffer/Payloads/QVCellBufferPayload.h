#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/QVCellBufLayerSettings.h"
#include "CellBuffer/QuorvinCell.h"
#include "Filters/QVFilterPayload.h"
#include "ID/QuorvinID.h"
#include "LayerKey/QVLayerKey.h"
#include "Structs/QVCoord.h"
#include "Structs/QVDrawOverflowData.h"
#include "Structs/QVIntRect.h"

class FQuorvinCellBuffer;
class FQVCellBufLayerBase;

/** A block of cells a payload visits one by one, X0/Y0 inclusive, X1/Y1 exclusive, in 64 bits. */
struct QUORVIN_API FQVCellSpan
{
    int64 X0 = 0;
    int64 Y0 = 0;
    int64 X1 = 0;
    int64 Y1 = 0;

    /** Whether the span holds more than Limit cells (without overflowing). */
    bool Exceeds(int64 Limit) const;
};

/**
 * A draw command: one drawing or one layer operation that a screen object builds on the game
 * thread and the screen worker applies to the cell buffer with Deploy. Always owned through
 * thread-safe shared pointers. Once queued, only the worker touches it; dispatching rewrites some
 * fields in place (relative coordinates become terminal cells), so a payload is applied once and
 * Clone gives an independent copy.
 */
class QUORVIN_API FQVCellBufferPayload
{
public:
    FQVCellBufferPayload() = default;
    /** Copies every field; the filter payloads are shared, not copied. */
    FQVCellBufferPayload(const FQVCellBufferPayload& Other) = default;
    FQVCellBufferPayload& operator=(const FQVCellBufferPayload&) = delete;
    virtual ~FQVCellBufferPayload();

    // Virtual operations, in slot order (after the destructor).
    /** Called on the enqueuing thread once FrameNumber is stamped. */
    virtual void Prepare(uint64 InFrameNumber) {}
    /** Draws into the target layer (worker thread). */
    virtual void OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer) {}
    /** Called instead of OnDispatch when the target layer does not exist. */
    virtual void OnLayerMissing(FQuorvinCellBuffer& Buffer) {}
    /** How many cells the payload writes, as the payload estimates it (game thread). */
    virtual int32 GetCost() const { return 0; }
    /** An independent copy of the same class holding every field; filter payloads are shared. */
    virtual TSharedPtr<FQVCellBufferPayload> Clone() const;
    /**
     * Whether Deploy may lend the filter payloads to the target layer. Layer operations write no
     * cells and some of them free the target layer while they run, so they do not borrow.
     */
    virtual bool LendsFilterPayloads() const { return true; }

    /** Attaches a filter payload (game thread); a null pointer is ignored. */
    void AddFilterPayload(const TSharedPtr<FQVFilterPayload>& FilterPayload);

    /**
     * Applies the payload (worker thread): finds or creates the target layer, hands it the layer
     * settings, lends it the filter payloads while OnDispatch draws, or calls OnLayerMissing.
     */
    void Deploy(FQuorvinCellBuffer& Buffer);

    /** A fast rectangle through the overflow modifiers; true when any piece changed the layer. */
    static bool DrawFastRect(FQVCellBufLayerBase* Layer, FQVIntRect Rect, const FLinearColor& Foreground,
                             const FLinearColor& Background, int32 ZIndex, const TArray<FQVDrawOverflowData>& Modifiers);
    /** One rectangle clamped to the layer, through the lent filter payloads; false when empty. */
    static bool AddFastRect(FQVCellBufLayerBase* Layer, FQVIntRect Rect, const FLinearColor& Foreground,
                            const FLinearColor& Background, int32 ZIndex);

    /**
     * Writes a copy of Cell at every position from From to To in reading order: the rest of From's
     * row up to the buffer's right edge, every row between in full, To's row up to To.X. Relative
     * coordinates are moved by the draw rectangle's corner and written back into From and To.
     */
    void EraseRange(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer, FQVCoord& From, FQVCoord& To,
                    const FQuorvinCell& Cell);

    /** Stamped with the engine frame counter when the payload is queued. */
    uint64 FrameNumber = 0;
    /** The worker may drop the payload when it belongs to an older frame. */
    bool bDiscardIfLate = true;
    /** The payload may start the per-frame clear of a ClearEveryFrame layer. */
    bool bAllowClear = true;
    FQuorvinID RootID = FQuorvinID(-1);
    /** The drawing object; written into the cells the drawing payloads make. */
    FQuorvinID ScreenObjectID = FQuorvinID(-1);
    /** Rows at or below the draw rectangle's bottom are not drawn. */
    bool bClipToDrawRect = false;
    /** Clip and wrap levels, innermost first, applied to every cell and fast rectangle. */
    TArray<FQVDrawOverflowData> OverflowData;
    FQVIntRect ScreenRect;
    /** Its top-left corner is the origin of relative coordinates. */
    FQVIntRect DrawRect;
    FQVIntRect ClippedDrawRect;
    /** Coordinates are terminal cells instead of being relative to DrawRect's corner. */
    bool bAbsoluteLocation = false;
    int32 ZIndex = 0;
    /** The target layer. */
    FQVLayerKeyChain LayerKeyChain;
    /** Taken over by the target layer before the payload draws. */
    FQVCellBufLayerSettings LayerSettings;
    /** Create the target layer when it does not exist. */
    bool bCreateLayer = true;
    /** Transform this payload's cells and fast rectangles, last first. */
    TArray<TSharedPtr<FQVFilterPayload>> FilterPayloads;

protected:
    /** Where relative coordinates start: DrawRect's top-left corner, or (0, 0) when absolute. */
    FIntPoint GetDrawOrigin() const;
    /** Point moved by the draw origin, saturating instead of overflowing. */
    FIntPoint ToTerminal(const FIntPoint& Point) const;
    /** Rect moved by the draw origin with its size kept, saturating instead of overflowing. */
    FQVIntRect ToTerminal(const FQVIntRect& Rect) const;
    /**
     * A drawn cell of this payload: not empty, brightness 1, Normal style, the "DEFAULT" font,
     * and the payload's z-index and screen object.
     */
    FQuorvinCell MakeCell(int32 Glyph, const FLinearColor& BGColor, const FLinearColor& FGColor) const;
    /** Writes a copy of Cell at Coordinate through the overflow modifiers and the lent filters. */
    bool WriteCell(FQVCellBufLayerBase* Layer, FQuorvinCell Cell, FIntPoint Coordinate) const;
    /** The same for a position computed in 64 bits; a position no cell can have is skipped. */
    bool WriteCell(FQVCellBufLayerBase* Layer, const FQuorvinCell& Cell, int64 X, int64 Y) const;

    /**
     * Most cells a shape drawn cell by cell may visit in one dispatch: a full buffer of the
     * largest size. A shape above it is first narrowed to the cells its leading Hidden overflow
     * levels let through (no layer stores the others); one still above it is refused.
     */
    static constexpr int64 MaxVisitedCells = 4096 * 4096;
    /**
     * Bounds the cells Span a shape drawn cell by cell would visit: unchanged within
     * MaxVisitedCells, else narrowed as above. False, with an error logged for Caller, when the
     * shape is refused.
     */
    bool BoundVisitedCells(FQVCellSpan& Span, const TCHAR* Caller) const;

    /** A random printable glyph code, 33 to 122, from the C library's generator. */
    static int32 RandomPrintableGlyph();
    /** Value saturated into the int32 range (costs and coordinates computed in 64 bits). */
    static int32 SaturateToInt32(int64 Value);
    static int32 SaturatingAdd(int32 A, int32 B);
};

#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/Payloads/QVCellBufferPayload.h"

/** What one recorded edit of the video-terminal emulator does. */
enum class EQVVTEmulatorOperationType : uint8
{
    SetCell = 0,
    EraseInLine = 1,
    Scroll = 2,
    SetScroll = 3,
};

/** One recorded edit of the video-terminal emulator. */
struct QUORVIN_API FQVVTEmulatorOperation
{
    EQVVTEmulatorOperationType Type = EQVVTEmulatorOperationType::SetCell;
    /** SetCell: the cell; EraseInLine: the first cell; Scroll: the delta; SetScroll: the new layer offset. */
    FQVCoord Coord;
    /** EraseInLine: the last cell, inclusive. */
    FQVCoord ToCoord;
    /** SetCell: the cell to store; EraseInLine: the fill cell. */
    FQuorvinCell Cell;
};

/**
 * The emulator's draw command: every cell edit of one frame in recording order, replayed on the
 * emulator's layer. Coordinates are 0-based cells relative to the draw rectangle unless absolute.
 */
class QUORVIN_API FQVVTEmulatorPayload : public FQVCellBufferPayload
{
public:
    FQVVTEmulatorPayload() = default;
    FQVVTEmulatorPayload(const FQVVTEmulatorPayload& Other) = default;

    /** Replays the operations in order. */
    virtual void OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer) override;
    /** The number of recorded SetCell operations. */
    virtual int32 GetCost() const override { return NumSetCells; }
    virtual TSharedPtr<FQVCellBufferPayload> Clone() const override;

    void RecordSetCell(const FQVCoord& Coord, const FQuorvinCell& Cell);
    /** Records a drawn cell: Glyph in the Normal style and "DEFAULT" font, brightness 1, z-index 0, no object. */
    void RecordSetCell(const FQVCoord& Coord, int32 Glyph, const FLinearColor& FGColor, const FLinearColor& BGColor);
    /** Records an erase from From to To (inclusive) with a space over BGColor. */
    void RecordEraseInLine(const FQVCoord& From, const FQVCoord& To, const FLinearColor& BGColor);
    void RecordScroll(const FQVCoord& Delta);
    void RecordSetScroll(const FQVCoord& Offset);

    TArray<FQVVTEmulatorOperation> Operations;
    int32 NumSetCells = 0;
};

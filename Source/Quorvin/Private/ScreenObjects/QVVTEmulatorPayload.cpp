#include "ScreenObjects/QVVTEmulatorPayload.h"

#include "CellBuffer/QuorvinCellBuffer.h"
#include "CellBuffer/QuorvinCellBufferLayer.h"

void FQVVTEmulatorPayload::OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer)
{
    for (FQVVTEmulatorOperation& Operation : Operations)
    {
        switch (Operation.Type)
        {
        case EQVVTEmulatorOperationType::SetCell:
        {
            FIntPoint Coord = ToTerminal(Operation.Coord.ToIntPoint());
            FQuorvinCell Cell = Operation.Cell;
            Layer->SetCellFiltered(Cell, Coord);
            break;
        }
        case EQVVTEmulatorOperationType::EraseInLine:
            EraseRange(Buffer, Layer, Operation.Coord, Operation.ToCoord, Operation.Cell);
            break;
        case EQVVTEmulatorOperationType::Scroll:
            Layer->AddOffset(Operation.Coord.ToIntPoint());
            Buffer.MarkLayerChanged(Layer);
            break;
        case EQVVTEmulatorOperationType::SetScroll:
            Layer->SetOffset(Operation.Coord.ToIntPoint());
            Buffer.MarkLayerChanged(Layer);
            break;
        }
    }
}

TSharedPtr<FQVCellBufferPayload> FQVVTEmulatorPayload::Clone() const
{
    return MakeShared<FQVVTEmulatorPayload>(*this);
}

void FQVVTEmulatorPayload::RecordSetCell(const FQVCoord& Coord, const FQuorvinCell& Cell)
{
    FQVVTEmulatorOperation& Operation = Operations.AddDefaulted_GetRef();
    Operation.Type = EQVVTEmulatorOperationType::SetCell;
    Operation.Coord = Coord;
    Operation.Cell = Cell;
    ++NumSetCells;
}

void FQVVTEmulatorPayload::RecordSetCell(const FQVCoord& Coord, int32 Glyph, const FLinearColor& FGColor,
                                         const FLinearColor& BGColor)
{
    FQVVTEmulatorOperation& Operation = Operations.AddDefaulted_GetRef();
    Operation.Type = EQVVTEmulatorOperationType::SetCell;
    Operation.Coord = Coord;
    Operation.Cell.bEmpty = false;
    Operation.Cell.Glyph = Glyph;
    Operation.Cell.FGColor = FGColor;
    Operation.Cell.BGColor = BGColor;
    ++NumSetCells;
}

void FQVVTEmulatorPayload::RecordEraseInLine(const FQVCoord& From, const FQVCoord& To, const FLinearColor& BGColor)
{
    FQVVTEmulatorOperation& Operation = Operations.AddDefaulted_GetRef();
    Operation.Type = EQVVTEmulatorOperationType::EraseInLine;
    Operation.Coord = From;
    Operation.ToCoord = To;
    Operation.Cell.bEmpty = false;
    Operation.Cell.Glyph = 32;
    Operation.Cell.BGColor = BGColor;
    Operation.Cell.FGColor = FLinearColor::Transparent;
    Operation.Cell.Brightness = 1.0f;
    Operation.Cell.ZIndex = ZIndex;
    Operation.Cell.ScreenObjectID = FQuorvinID(-1);
}

void FQVVTEmulatorPayload::RecordScroll(const FQVCoord& Delta)
{
    FQVVTEmulatorOperation& Operation = Operations.AddDefaulted_GetRef();
    Operation.Type = EQVVTEmulatorOperationType::Scroll;
    Operation.Coord = Delta;
}

void FQVVTEmulatorPayload::RecordSetScroll(const FQVCoord& Offset)
{
    FQVVTEmulatorOperation& Operation = Operations.AddDefaulted_GetRef();
    Operation.Type = EQVVTEmulatorOperationType::SetScroll;
    Operation.Coord = Offset;
}

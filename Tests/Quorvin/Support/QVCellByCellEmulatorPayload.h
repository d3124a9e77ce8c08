#pragma once

// An emulator payload replayed one operation and one cell at a time through the layer's plain
// filtered store: the reference the payload's own replay (runs, batches of lone cells, cells left
// out because they are drawn again) is compared with.

#include "CellBuffer/QuorvinCellBuffer.h"
#include "ScreenObjects/QVVTEmulatorPayload.h"

class FQVCellByCellEmulatorPayload : public FQVVTEmulatorPayload
{
public:
    explicit FQVCellByCellEmulatorPayload(const FQVVTEmulatorPayload& Recorded) : FQVVTEmulatorPayload(Recorded) {}

    virtual void OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer) override
    {
        const TArray<FQVVTEmulatorOperation>& All = Operations.Expanded();
        for (const FQVVTEmulatorOperation& Operation : All)
        {
            const FIntPoint From = ToTerminal(Operation.Coord.ToIntPoint());
            const FIntPoint To = ToTerminal(Operation.ToCoord.ToIntPoint());
            switch (Operation.Type)
            {
            case EQVVTEmulatorOperationType::SetCell:
                Put(Layer, Operation.Cell, From.X, From.Y);
                break;
            case EQVVTEmulatorOperationType::EraseInLine:
                // Reading order: the rest of the first row, whole rows between, the last row's start.
                for (int64 Y = From.Y; Y <= To.Y; ++Y)
                {
                    const int64 X0 = Y == From.Y ? From.X : 0;
                    const int64 X1 = Y == To.Y ? To.X : Buffer.GetWidth() - 1;
                    for (int64 X = X0; X <= X1; ++X)
                    {
                        PutErase(Layer, Operation.Cell, static_cast<int32>(X), static_cast<int32>(Y));
                    }
                }
                break;
            case EQVVTEmulatorOperationType::Scroll:
                Layer->AddOffset(Operation.Coord.ToIntPoint());
                Buffer.MarkLayerChanged(Layer);
                break;
            case EQVVTEmulatorOperationType::SetScroll:
                Layer->SetOffset(Operation.Coord.ToIntPoint());
                Buffer.MarkLayerChanged(Layer);
                break;
            case EQVVTEmulatorOperationType::ScrollRect:
                Layer->MoveCellRows(FQVIntRect(From.X, From.Y, To.X + 1, To.Y + 1), Operation.Lines);
                for (int64 Y = FMath::Max<int64>(static_cast<int64>(To.Y) - Operation.Lines + 1, From.Y); Y <= To.Y && !Operation.Cell.bEmpty; ++Y)
                {
                    for (int64 X = From.X; X <= To.X; ++X)
                    {
                        PutErase(Layer, Operation.Cell, static_cast<int32>(X), static_cast<int32>(Y));
                    }
                }
                break;
            }
        }
    }

private:
    static void Put(FQVCellBufLayerBase* Layer, const FQuorvinCell& Recorded, int32 X, int32 Y)
    {
        FQuorvinCell Cell = Recorded;
        FIntPoint At(X, Y);
        Layer->SetCellFiltered(Cell, At);
    }

    /** An erased cell goes through the payload's overflow levels when it has any, as its own replay sends it. */
    void PutErase(FQVCellBufLayerBase* Layer, const FQuorvinCell& Recorded, int32 X, int32 Y) const
    {
        if (OverflowData.Num() == 0)
        {
            Put(Layer, Recorded, X, Y);
            return;
        }
        FQuorvinCell Cell = Recorded;
        FIntPoint At(X, Y);
        Layer->SetCell(Cell, At, OverflowData);
    }
};

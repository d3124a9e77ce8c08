#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/QuorvinCellBufferLayer.h"

/**
 * The only layer of a single-layer buffer. It stores nothing: each cell goes straight into the
 * buffer's pixel buffers, and every key chain resolves to this layer. Queries find nothing and
 * fast rectangles are dropped.
 */
class QUORVIN_API FQVCellBufLayer : public FQVCellBufLayerBase
{
public:
    using FQVCellBufLayerBase::FQVCellBufLayerBase;

    virtual void SetSize(int32 InWidth, int32 InHeight) override;
    virtual bool EraseCell(FIntPoint Coordinate, int32 ZIndex) override;
    virtual bool EraseCellsAt(FIntPoint Coordinate) override;
    virtual void HardReset() override;
    virtual void Clear() override;
    virtual bool StoreCell(const FQuorvinCell& Cell, FIntPoint Coordinate) override;

private:
    bool IsInside(const FIntPoint& Coordinate) const;
};

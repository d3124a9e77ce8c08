#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/Payloads/QVCellBufferPayload.h"
#include "CellBuffer/QVCellSnapshot.h"

/**
 * Takes a snapshot of the visible cells on the screen worker, in order with the draw commands
 * queued before it: it targets no layer, and where the layer is missing it flattens the buffer
 * (so the colours are those shown after everything before it) and fills Snapshot.
 */
class QUORVIN_API FQVCellSnapshotPayload : public FQVCellBufferPayload
{
public:
    FQVCellSnapshotPayload(TSharedPtr<FQVCellSnapshot> InSnapshot, const FLinearColor& InThemeBackground);

    virtual void OnLayerMissing(FQuorvinCellBuffer& Buffer) override;
    virtual TSharedPtr<FQVCellBufferPayload> Clone() const override;
    virtual bool LendsFilterPayloads() const override { return false; }

    TSharedPtr<FQVCellSnapshot> Snapshot;
    /** What shows where no cell is opaque. */
    FLinearColor ThemeBackground;
};

#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/QuorvinMultiLayer.h"

/**
 * The multi-layer kind for Overwrite payloads: never cleared by frame, and stores its content
 * relative to its draw rect, so the content moves with its object without being redrawn.
 */
class QUORVIN_API FQVCellBufOverwriteLayer : public FQVCellBufMultiLayer
{
public:
    FQVCellBufOverwriteLayer(FQuorvinCellBuffer* InOwnerBuffer, const FQVLayerKeyChain& InLayerKeyChain,
                             int32 InWidth, int32 InHeight);

    /** Offset plus the draw rect's top-left corner. */
    virtual FIntPoint GetOffset() const override;
    /** A moved draw rect marks the old and the new positions itself and reports no further change. */
    virtual bool UpdateSettings(const FQVCellBufLayerSettings& Settings) override;
    virtual void ApplyLayerSettings(const FQVCellBufLayerSettings& Settings, uint64 FrameNumber,
                                    bool bAllowClear) override;
};

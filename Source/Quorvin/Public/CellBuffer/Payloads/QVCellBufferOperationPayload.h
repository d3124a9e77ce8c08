#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/Payloads/QVCellBufferPayload.h"
#include "QuorvinEnums.h"
#include "CellBuffer/QuorvinCellBuffer.h"

/**
 * A layer operation: initialise, clear, move, delete, show, hide, fade, dim or scroll the layer of
 * LayerKeyChain, switch the buffer's mode, or remove every layer of a screen object. Never dropped
 * as late, never starts a layer's per-frame clear and creates no layer, except InitLayer.
 */
class QUORVIN_API FQVCellBufferOperationPayload : public FQVCellBufferPayload
{
public:
    FQVCellBufferOperationPayload();
    FQVCellBufferOperationPayload(const FQVCellBufferOperationPayload& Other) = default;

    /** InitLayer creates its layer. */
    virtual void Prepare(uint64 InFrameNumber) override;
    virtual void OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer) override;
    /** The operations still run; all but InitLayer look their layer up themselves. */
    virtual void OnLayerMissing(FQuorvinCellBuffer& Buffer) override;
    virtual TSharedPtr<FQVCellBufferPayload> Clone() const override;
    virtual bool LendsFilterPayloads() const override { return false; }

    EQuorvinCellBufferOperation Operation = EQuorvinCellBufferOperation::None;
    /** Read by SetCellBufferMode. */
    EQuorvinCellBufferMode CellBufferMode = EQuorvinCellBufferMode::MultiLayer;
    /** Read by SetLayerOpacity. */
    float Opacity = 1.0f;
    /** Read by SetLayerBrightness. */
    float Brightness = 1.0f;
    /** Read by ScrollLayer. */
    FQVCoord ScrollOffset;
    /** Read by MoveLayer: where the layer moves to. */
    FQVLayerKeyChain TargetKeyChain;

private:
    void Run(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* HandedLayer);
    /** The layer of LayerKeyChain, looked up from the root; null without root or layer. */
    FQVCellBufLayerBase* FindLayer(FQuorvinCellBuffer& Buffer) const;
};

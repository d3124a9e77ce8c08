#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/Payloads/QVDrawTextPayload.h"

/**
 * Colour blocks laid out like text: every glyph other than a space becomes a cell of the style's
 * colours, a space leaves its cell alone.
 */
class QUORVIN_API FQVDrawBlocksPayload : public FQVDrawTextPayload
{
public:
    FQVDrawBlocksPayload() = default;
    FQVDrawBlocksPayload(const FQVDrawBlocksPayload& Other) = default;

    virtual void OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer) override;
    virtual TSharedPtr<FQVCellBufferPayload> Clone() const override;
};

#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/Payloads/QVCellBufferPayload.h"

/**
 * One cursor cell: no glyph, the cursor colour as background, written at the draw origin plus
 * Position unless hidden. The cursor colour's alpha is lowered a little so that the cell buffer
 * blends the cell with the glyph drawn below it instead of hiding that glyph.
 */
class QUORVIN_API FQVCursorPayload : public FQVCellBufferPayload
{
public:
    FQVCursorPayload() = default;
    FQVCursorPayload(const FQVCursorPayload& Other) = default;

    virtual void OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer) override;
    virtual int32 GetCost() const override { return 1; }
    virtual TSharedPtr<FQVCellBufferPayload> Clone() const override;

    FQVCoord Position;
    bool bHidden = false;
    FLinearColor CursorColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    FLinearColor GlyphColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
};

#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/Payloads/QVCellBufferPayload.h"

/** A filled rectangle: one fast rectangle, or one glyph-less cell per position. */
class QUORVIN_API FQVRectanglePayload : public FQVCellBufferPayload
{
public:
    FQVRectanglePayload() = default;
    FQVRectanglePayload(const FQVRectanglePayload& Other) = default;

    virtual void OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer) override;
    virtual TSharedPtr<FQVCellBufferPayload> Clone() const override;

    bool bFastRectangle = true;
    /** Relative to the draw rectangle unless absolute; rewritten into terminal cells by the dispatch. */
    FQVIntRect Rect;
    FLinearColor FGColor = FLinearColor::Transparent;
    FLinearColor BGColor = FLinearColor::Transparent;
};

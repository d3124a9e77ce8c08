#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/Payloads/QVCellBufferPayload.h"
#include "Filters/QVFilterEnums.h"
#include "QuorvinEnums.h"

/**
 * Fills the draw rectangle with a gradient of one-cell-wide fast rectangles across Direction:
 * StartColor at the edge the direction starts from.
 */
class QUORVIN_API FQVFastGradientPayload : public FQVCellBufferPayload
{
public:
    FQVFastGradientPayload() = default;
    FQVFastGradientPayload(const FQVFastGradientPayload& Other) = default;

    virtual void OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer) override;
    virtual int32 GetCost() const override;
    virtual TSharedPtr<FQVCellBufferPayload> Clone() const override { return MakeShared<FQVFastGradientPayload>(*this); }

    EQuorvinColorGradient GradientType = EQuorvinColorGradient::ColorWheel_Clockwise;
    EQuorvinDirection Direction = EQuorvinDirection::Right;
    FLinearColor StartColor = FLinearColor(1.0f, 0.0f, 0.0f, 1.0f);
    FLinearColor EndColor = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);
};

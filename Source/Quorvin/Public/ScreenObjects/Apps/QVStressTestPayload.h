#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/Payloads/QVCellBufferPayload.h"

/**
 * Rewrites every cell of the draw rectangle with a random glyph and colours from a pattern that
 * moves one row and one column every 0.05 s while its end colours swing round the colour wheel.
 */
class QUORVIN_API FQVStressTestPayload : public FQVCellBufferPayload
{
public:
    FQVStressTestPayload() = default;
    FQVStressTestPayload(const FQVStressTestPayload& Other) = default;

    virtual void OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer) override;
    virtual int32 GetCost() const override { return SaturateToInt32(DrawRect.Width() * DrawRect.Height()); }
    virtual TSharedPtr<FQVCellBufferPayload> Clone() const override { return MakeShared<FQVStressTestPayload>(*this); }

    /** The pattern at platform time Seconds (the payload uses the clock). */
    void DrawAt(FQVCellBufLayerBase* Layer, double Seconds) const;

    FLinearColor ColorA = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);
    FLinearColor ColorB = FLinearColor(0.0f, 1.0f, 0.5f, 1.0f);
};

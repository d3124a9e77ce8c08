#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/Payloads/QVCellBufferPayload.h"
#include "Filters/QVFilterEnums.h"
#include "ScreenObjects/QVFadingCell.h"

/**
 * One render of a fading line sweeper on the worker: fades the cells swept earlier and sweeps
 * every line position crossed since the previous render. It works on the sweeper's shared state,
 * never on the sweeper.
 */
class QUORVIN_API FQVFadingLineSweeperPayload : public FQVCellBufferPayload
{
public:
    FQVFadingLineSweeperPayload() = default;
    FQVFadingLineSweeperPayload(const FQVFadingLineSweeperPayload& Other) = default;

    virtual void OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer) override;
    virtual TSharedPtr<FQVCellBufferPayload> Clone() const override { return MakeShared<FQVFadingLineSweeperPayload>(*this); }

    TSharedPtr<FQVFadingSweepState> State;
    FLinearColor LineColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    EQuorvinDirection SweepDirection = EQuorvinDirection::Right;
    int32 LinePos = 0;
    int32 PrevLinePos = 0;
    bool bRandomFadeTime = true;
    float MinFadeTime = 1.0f;
    float MaxFadeTime = 2.0f;
};

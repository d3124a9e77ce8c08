#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/Payloads/QVCellBufferPayload.h"
#include "ScreenObjects/Apps/QVRainState.h"

/**
 * One frame of the digital rain on the worker: takes the pending steps, spawns drops and moves
 * every drop by at most one row, then draws heads and fading streaks.
 */
class QUORVIN_API FQVRainPayload : public FQVCellBufferPayload
{
public:
    FQVRainPayload() = default;
    FQVRainPayload(const FQVRainPayload& Other) = default;

    virtual void OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer) override;
    virtual int32 GetCost() const override { return SaturateToInt32(DrawRect.Width() * DrawRect.Height()); }
    virtual TSharedPtr<FQVCellBufferPayload> Clone() const override { return MakeShared<FQVRainPayload>(*this); }

    TSharedPtr<FQVRainState> State;
    float PercentRainDrops = 0.75f;
    int32 MaxSpawnPerFrame = 2;
    float ChanceRandChar = 0.05f;
    FLinearColor RainDropColor = FLinearColor(0.114435f, 0.991102f, 0.947307f, 1.0f);
    FLinearColor RainStreakColor = FLinearColor(0.008735f, 1.0f, 0.0f, 1.0f);

private:
    void Update(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer, bool bStep);
};

#pragma once

#include "CoreMinimal.h"

/** One function waiting to run a number of engine frames after the frame it was queued in. */
class QUORVIN_API FQVFrameDelayedAction
{
public:
    virtual ~FQVFrameDelayedAction() = default;

    /**
     * Counts one frame when the engine frame counter has moved past StartFrame, and runs the
     * function when the last frame is counted. Returns whether the function has run.
     */
    virtual bool Tick();

    bool IsDone() const { return bDone; }

private:
    friend struct FQVFrameDelayedActions;

    FQVFrameDelayedAction(uint64 InStartFrame, uint64 InDelayFrames, TFunction<void()> InFunction);

    bool bDone = false;
    uint64 StartFrame = 0;
    uint64 DelayFrames = 1;
    TFunction<void()> Function;
};

#pragma once

#include "CoreMinimal.h"
#include "Utils/QVFrameDelayedAction.h"

/**
 * Functions queued to run a given number of engine frames later, driven by its owner's tick on the
 * game thread (the terminal actor's Tick, the widget's TermTick).
 */
struct QUORVIN_API FQVFrameDelayedActions
{
    /** Queues Function to run DelayFrames frames from now; 0 counts as 1. */
    void Add(uint64 DelayFrames, TFunction<void()> Function);

    /** Counts a frame for every pending action, at most once per engine frame. Returns true. */
    bool Tick();

    int32 Num() const { return Actions.Num(); }

private:
    TArray<TSharedPtr<FQVFrameDelayedAction>> Actions;
    uint64 LastTickFrame = 0;
};

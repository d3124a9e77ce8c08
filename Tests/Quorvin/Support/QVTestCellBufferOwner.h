#pragma once

// The cell buffer's owner in buffer and payload tests.

#include "CoreMinimal.h"
#include "ScreenObjects/QVScreenWorker.h"

/**
 * A screen worker whose thread is never started, as the buffer's owner: the test sets its iteration
 * count and theme directly, and Stop raises its stop flag.
 */
class FQVTestCellBufferOwner : public FQVScreenWorker
{
public:
    explicit FQVTestCellBufferOwner(int32 InRootID) : FQVScreenWorker(FQuorvinID(InRootID), nullptr, ERunMode::Stepped)
    {
        IterationCount = 1;
    }

    uint64& Iteration = IterationCount;
    FQuorvinTheme& Theme = TermTheme;
};

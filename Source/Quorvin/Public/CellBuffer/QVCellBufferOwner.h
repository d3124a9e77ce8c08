#pragma once

#include "CoreMinimal.h"

struct FQuorvinTheme;

/**
 * What a cell buffer needs of the screen worker that owns it. The worker implements it; a buffer
 * without an owner works on its own (root identifier -1, iteration 0, never stopped, no theme).
 */
class QUORVIN_API IQVCellBufferOwner
{
public:
    virtual ~IQVCellBufferOwner() = default;

    /** The identifier of the root screen the buffer belongs to. */
    virtual int32 GetCellBufferRootID() const = 0;
    /** The worker's stop flag, read atomically; long payloads poll it. */
    virtual bool IsCellBufferStopRequested() const = 0;
    /** The number of work steps the worker has completed. */
    virtual uint64 GetCellBufferIteration() const = 0;
    /** The worker's copy of the current theme. */
    virtual const FQuorvinTheme& GetCellBufferTheme() const = 0;
};

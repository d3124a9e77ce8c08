#pragma once

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"

/**
 * The entries of one guarded walking function: per thread, the objects the function is running
 * for. Each guarded function keeps its own table as a function-local static.
 */
struct QUORVIN_API FQVStackGateTable
{
    FCriticalSection Lock;
    /** A thread's entry exists only while its set is non-empty. */
    TMap<uint32, TSet<const void*>> EntriesByThread;
};

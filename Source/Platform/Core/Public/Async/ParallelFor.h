#pragma once

// ParallelFor(Num, Body) calls Body(Index) once for every Index in [0, Num), spread over the
// worker pool with the calling thread taking part, and returns when every call has returned.
// Safe to call from a pool thread (nested ParallelFor): the caller works through the indices
// itself, so it never waits on queued work.

#include "HAL/Platform.h"
#include "Templates/Function.h"

enum class EParallelForFlags
{
    None = 0,
    ForceSingleThread = 1,
    Unbalanced = 2,
    PumpRenderingThread = 4,
    BackgroundPriority = 8,
};

constexpr EParallelForFlags operator|(EParallelForFlags Lhs, EParallelForFlags Rhs)
{
    return static_cast<EParallelForFlags>(static_cast<int32>(Lhs) | static_cast<int32>(Rhs));
}

constexpr EParallelForFlags operator&(EParallelForFlags Lhs, EParallelForFlags Rhs)
{
    return static_cast<EParallelForFlags>(static_cast<int32>(Lhs) & static_cast<int32>(Rhs));
}

// Unbalanced hands out one index at a time (for bodies of very different cost); otherwise each
// thread taking part works through a contiguous range of its own in small batches (the pool's
// workers keep theirs from call to call, so passes over the same rows stay in one core's cache)
// and then helps with the others' ranges. PumpRenderingThread and BackgroundPriority are
// accepted and have no effect.
CORE_API void ParallelFor(int32 Num, TFunctionRef<void(int32)> Body, EParallelForFlags Flags);

// As above, on at most MaxThreads threads, the calling thread counted (below one counts as one).
// For work bound by memory: threads past the point where memory is saturated only stall, and a
// stalled thread still uses CPU time.
CORE_API void ParallelFor(int32 Num, TFunctionRef<void(int32)> Body, EParallelForFlags Flags, int32 MaxThreads);

CORE_API void ParallelFor(int32 Num, TFunctionRef<void(int32)> Body, bool bForceSingleThread = false,
                          bool bPumpRenderingThread = false);

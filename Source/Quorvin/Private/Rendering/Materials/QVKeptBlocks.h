#pragma once

// Memory blocks of ended draws, kept for the next draws: a draw's per-draw tables are large
// (hundreds of kilobytes), and fresh memory costs a page fault for every page it touches.

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"
#include "Misc/ScopeLock.h"

template <typename T>
class TKeptBlocks
{
public:
    /** A kept block into Into, when there is one (Into is left as it is otherwise). */
    static void Take(TArray<T>& Into)
    {
        FState& State = GetState();
        FScopeLock Guard(&State.Lock);
        if (State.Blocks.Num() > 0)
        {
            Into = MoveTemp(State.Blocks.Last());
            State.Blocks.Pop(false);
        }
    }

    /** Keeps From's memory (a few blocks at most; the rest is freed with From). */
    static void Give(TArray<T>& From)
    {
        FState& State = GetState();
        FScopeLock Guard(&State.Lock);
        if (From.Max() > 0 && State.Blocks.Num() < MaxKept)
        {
            State.Blocks.Add(MoveTemp(From));
        }
    }

private:
    static constexpr int32 MaxKept = 8;

    struct FState
    {
        FCriticalSection Lock;
        TArray<TArray<T>> Blocks;
    };

    /** Made once and never destroyed, so draws that end late in the process still find it. */
    static FState& GetState()
    {
        static FState* const State = new FState;
        return *State;
    }
};

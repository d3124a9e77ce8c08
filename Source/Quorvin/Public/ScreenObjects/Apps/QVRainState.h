#pragma once

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"
#include "Structs/QVCoord.h"

#include <atomic>

/**
 * The digital rain's drops and glyphs, owned jointly by the applet and its payloads so that a
 * payload applied after the applet has gone works on memory that still lives. The game thread only
 * counts steps (PendingSteps); the worker updates the drops under the two locks, always entered
 * RainLocsLock first.
 */
struct FQVRainState
{
    std::atomic<int32> PendingSteps{0};
    /** Set on the game thread when the applet is destroyed; later payloads draw nothing. */
    std::atomic<bool> bOwnerGone{false};
    TArray<FQVCoord> RainLocs;
    TMap<FQVCoord, int32> RainChars;
    FCriticalSection RainLocsLock;
    FCriticalSection RainCharsLock;
};

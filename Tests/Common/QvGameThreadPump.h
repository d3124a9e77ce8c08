#pragma once

// Runs the game thread's queued tasks until a condition holds, for tests whose work finishes on
// other threads and completes on the game thread.

#include "Async/TaskGraphInterfaces.h"
#include "Common/QvRealClock.h"
#include "HAL/PlatformProcess.h"
#include "Templates/Function.h"

namespace QvTest
{
// Pumps until Done() is true (checked after each pump) or TimeoutSeconds pass; returns whether
// Done() became true. The time-out only keeps a fault from hanging the run: it is counted in real
// time, so it runs out also while a test clock stands still.
inline bool PumpGameThreadUntil(TFunctionRef<bool()> Done, double TimeoutSeconds)
{
    const double End = RealSeconds() + TimeoutSeconds;
    for (;;)
    {
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
        if (Done())
        {
            return true;
        }
        if (RealSeconds() > End)
        {
            return false;
        }
        FPlatformProcess::Sleep(0.002f);
    }
}
} // namespace QvTest

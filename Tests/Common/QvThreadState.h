#pragma once

// Whether a thread of this process is asleep in the kernel, read from /proc: for tests that must
// know a thread has gone to wait (in a join, on a condition or a lock) before they go on. A
// thread that should wait but runs on, spins or yields in a loop is never seen asleep, so such a
// test sees the fault however the machine's load schedules the threads.

#include "Common/QvRealClock.h"
#include "HAL/Platform.h"
#include "HAL/PlatformProcess.h"

#include <fstream>
#include <functional>
#include <string>

namespace QvTest
{
// The scheduling state of the thread with kernel id ThreadId: 'R' running or ready to run, 'S'
// asleep in the kernel, and so on; '?' when it cannot be read.
inline char ThreadState(uint32 ThreadId)
{
    std::ifstream Stat("/proc/self/task/" + std::to_string(ThreadId) + "/stat");
    std::string Line;
    if (!std::getline(Stat, Line))
    {
        return '?';
    }
    // The name in parentheses may hold spaces and parentheses itself: the state follows the last.
    const size_t Close = Line.rfind(')');
    return Close != std::string::npos && Close + 2 < Line.size() ? Line[Close + 2] : '?';
}

inline bool IsThreadAsleep(uint32 ThreadId)
{
    return ThreadState(ThreadId) == 'S';
}

// Polls until the thread is asleep (true), or Done() holds first (false). The bound (real time)
// only ends a hang; it also returns false.
inline bool WaitUntilThreadSleeps(uint32 ThreadId, const std::function<bool()>& Done = nullptr, double TimeoutSeconds = 60.0)
{
    const double End = RealSeconds() + TimeoutSeconds;
    for (;;)
    {
        if (IsThreadAsleep(ThreadId))
        {
            return true;
        }
        if ((Done && Done()) || RealSeconds() > End)
        {
            return false;
        }
        FPlatformProcess::Sleep(0.0005f);
    }
}
} // namespace QvTest

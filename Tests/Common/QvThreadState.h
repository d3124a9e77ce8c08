#pragma once

// Whether a thread of this process is asleep in the kernel, read from /proc: for tests that must
// know a thread has gone to wait (in a join, on a condition or a lock) before they go on. A
// thread that should wait but runs on, spins or yields in a loop is never seen asleep, so such a
// test sees that fault however the machine's load schedules the threads.
//
// A thread that polls, sleeping between its looks, is seen asleep too: it lies asleep in its sleep
// nearly all the time. What gives it away is that it wakes: each sleep ends in a voluntary context
// switch the kernel counts. WakeupsOverYardstick watches that count over a window in which the thread must
// stay blocked: a window that lasts as long as a yardstick thread of the test takes for a number of
// 1 ms sleeps, so a thread that polls every 1 ms wakes about as often as the yardstick, and a
// loaded machine, which slows the yardstick as much as the poller, stretches the window with it.

#include "Common/QvRealClock.h"
#include "HAL/Platform.h"
#include "HAL/PlatformProcess.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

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

// How often the thread has given up its processor of its own accord (each sleep, wait or blocking
// call that had to wait), from /proc; -1 when it cannot be read.
inline int64 VoluntarySwitches(uint32 ThreadId)
{
    std::ifstream Status("/proc/self/task/" + std::to_string(ThreadId) + "/status");
    const std::string Key = "voluntary_ctxt_switches:";
    std::string Line;
    while (std::getline(Status, Line))
    {
        if (Line.compare(0, Key.size(), Key) == 0)
        {
            return std::stoll(Line.substr(Key.size()));
        }
    }
    return -1;
}

// How often the thread woke while a yardstick thread slept 1 ms YardstickSleeps times one after
// another (the window): 0 for a thread blocked throughout, about YardstickSleeps for one that
// polls every 1 ms; -1 when the count cannot be read. Call it only while nothing may release the
// thread: a thread that has been let go wakes as it should.
inline int64 WakeupsOverYardstick(uint32 ThreadId, int32 YardstickSleeps = 50)
{
    const int64 Before = VoluntarySwitches(ThreadId);
    std::thread Yardstick(
        [YardstickSleeps]
        {
            for (int32 Index = 0; Index < YardstickSleeps; ++Index)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    Yardstick.join();
    const int64 After = VoluntarySwitches(ThreadId);
    return Before < 0 || After < 0 ? -1 : After - Before;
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

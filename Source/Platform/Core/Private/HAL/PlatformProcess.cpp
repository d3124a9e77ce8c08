#include "HAL/PlatformProcess.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <sched.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace
{
constexpr double MaxSleepSeconds = 100.0 * 365.0 * 24.0 * 3600.0;
} // namespace

void FPlatformProcess::Sleep(float Seconds)
{
    SleepNoStats(Seconds);
}

void FPlatformProcess::SleepNoStats(float Seconds)
{
    // Not a positive time (NaN included): only give up the time slice.
    if (!(Seconds > 0.0f))
    {
        YieldThread();
        return;
    }
    // Longer than a timespec holds safely (an infinite wait included): a century is as long.
    const double Wanted = std::min(static_cast<double>(Seconds), MaxSleepSeconds);
    const double Whole = std::floor(Wanted);
    timespec Remaining{static_cast<time_t>(Whole), static_cast<long>((Wanted - Whole) * 1e9)};
    // Resume after signal interruptions until the full time has passed.
    while (nanosleep(&Remaining, &Remaining) != 0 && errno == EINTR)
    {
    }
}

void FPlatformProcess::SleepInfinite()
{
    for (;;)
    {
        pause();
    }
}

void FPlatformProcess::YieldThread()
{
    sched_yield();
}

uint32 FPlatformProcess::GetCurrentProcessId()
{
    return static_cast<uint32>(getpid());
}

int32 FPlatformProcess::NumberOfCores()
{
    // The cores this process may run on (its affinity mask), not all the machine's: a pool sized
    // for cores the process cannot use only makes its threads take turns on the ones it can.
    cpu_set_t Allowed;
    CPU_ZERO(&Allowed);
    if (sched_getaffinity(0, sizeof(Allowed), &Allowed) == 0)
    {
        const int Count = CPU_COUNT(&Allowed);
        if (Count > 0)
        {
            return static_cast<int32>(Count);
        }
    }
    const unsigned Count = std::thread::hardware_concurrency();
    return Count > 0 ? static_cast<int32>(Count) : 1;
}

#include "HAL/PlatformProcess.h"

#include <sched.h>
#include <thread>
#include <time.h>
#include <unistd.h>

void FPlatformProcess::Sleep(float Seconds)
{
    SleepNoStats(Seconds);
}

void FPlatformProcess::SleepNoStats(float Seconds)
{
    if (Seconds <= 0.0f)
    {
        YieldThread();
        return;
    }
    const double Whole = static_cast<double>(static_cast<int64>(Seconds));
    timespec Remaining{static_cast<time_t>(Whole), static_cast<long>((Seconds - Whole) * 1e9)};
    // Resume after signal interruptions until the full time has passed.
    while (nanosleep(&Remaining, &Remaining) != 0)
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
    const unsigned Count = std::thread::hardware_concurrency();
    return Count > 0 ? static_cast<int32>(Count) : 1;
}

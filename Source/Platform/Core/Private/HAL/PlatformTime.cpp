/*
 * Supplies monotonic time, with an optional replacement clock for Seconds only. SetTestClock
 * stores the callable under a mutex and publishes through an atomic flag whether it is set, so
 * Seconds takes no lock while no clock is installed. Cycles and Cycles64 always read the monotonic
 * nanosecond count.
 */
#include "HAL/PlatformTime.h"

#include <atomic>
#include <mutex>
#include <time.h>

namespace
{
uint64 MonotonicNanoseconds()
{
    timespec Now;
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return static_cast<uint64>(Now.tv_sec) * 1000000000ull + static_cast<uint64>(Now.tv_nsec);
}

// Never destroyed, so Seconds() stays usable from static destructors.
struct FTestClock
{
    std::atomic<bool> bInstalled{false};
    std::mutex Mutex;
    TFunction<double()> Clock;

    static FTestClock& Get()
    {
        static FTestClock* Instance = new FTestClock;
        return *Instance;
    }
};
} // namespace

double FPlatformTime::Seconds()
{
    FTestClock& Test = FTestClock::Get();
    if (Test.bInstalled.load(std::memory_order_acquire))
    {
        TFunction<double()> Clock;
        {
            std::lock_guard Lock(Test.Mutex);
            // The clock is copied here and called outside the lock, so a clock that itself calls
            // Seconds or SetTestClock cannot deadlock on the mutex.
            Clock = Test.Clock;
        }
        // The clock may have been cleared between the flag and the lock.
        if (Clock)
        {
            return Clock();
        }
    }
    return static_cast<double>(MonotonicNanoseconds()) * 1e-9;
}

uint32 FPlatformTime::Cycles()
{
    // Keeps only the low 32 bits of the nanosecond count, so the value wraps about every 4.3
    // seconds.
    return static_cast<uint32>(MonotonicNanoseconds());
}

uint64 FPlatformTime::Cycles64()
{
    return MonotonicNanoseconds();
}

void FPlatformTime::SetTestClock(TFunction<double()> Clock)
{
    FTestClock& Test = FTestClock::Get();
    std::lock_guard Lock(Test.Mutex);
    Test.Clock = std::move(Clock);
    Test.bInstalled.store(static_cast<bool>(Test.Clock), std::memory_order_release);
}

void FPlatformTime::ClearTestClock()
{
    SetTestClock(nullptr);
}

bool FPlatformTime::HasTestClock()
{
    return FTestClock::Get().bInstalled.load(std::memory_order_acquire);
}

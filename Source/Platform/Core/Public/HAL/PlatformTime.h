#pragma once

// Time sources. Seconds() reads the monotonic clock unless a test has installed its own clock;
// the cycle counter always reads the real monotonic clock (one cycle is one nanosecond), so
// profiling code keeps measuring real time while a test clock is installed.

#include "HAL/Platform.h"
#include "Templates/Function.h"

#include <utility>

struct CORE_API FPlatformTime
{
    // Seconds on the monotonic clock (or the test clock's answer).
    static double Seconds();

    static uint32 Cycles();
    static uint64 Cycles64();
    static double GetSecondsPerCycle() { return 1e-9; }
    static double GetSecondsPerCycle64() { return 1e-9; }

    static double ToSeconds(uint32 Cycles) { return Cycles * GetSecondsPerCycle(); }
    static double ToSeconds64(uint64 Cycles) { return static_cast<double>(Cycles) * GetSecondsPerCycle64(); }
    static double ToMilliseconds(uint32 Cycles) { return ToSeconds(Cycles) * 1000.0; }
    static double ToMilliseconds64(uint64 Cycles) { return ToSeconds64(Cycles) * 1000.0; }

    // Makes Seconds() answer from Clock, on every thread, until ClearTestClock.
    static void SetTestClock(TFunction<double()> Clock);
    static void ClearTestClock();
    static bool HasTestClock();
};

// Installs a test clock for the lifetime of the object.
class FScopedTestClock
{
public:
    explicit FScopedTestClock(TFunction<double()> Clock) { FPlatformTime::SetTestClock(std::move(Clock)); }
    ~FScopedTestClock() { FPlatformTime::ClearTestClock(); }
    FScopedTestClock(const FScopedTestClock&) = delete;
    FScopedTestClock& operator=(const FScopedTestClock&) = delete;
};

/*
 * Finds when the process was created on the FPlatformTime::Seconds() scale.
 * HostProcessStartSeconds reads /proc/self/stat whole, ParseProcStatStartTicks takes its start
 * time in ticks since boot, and ProcessStartOnClock moves that onto the platform clock through
 * CLOCK_BOOTTIME. Any step that fails answers the time main began and says why.
 */
#include "HostProcessStart.h"

#include "HAL/PlatformTime.h"
#include "HostOutput.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <time.h>
#include <unistd.h>

bool ParseProcStatStartTicks(const std::string& StatLine, uint64& OutTicks)
{
    // The last ')' is the one that ends the name, because a name like "a) b" holds a ')' of its
    // own.
    const size_t NameEnd = StatLine.rfind(')');
    if (NameEnd == std::string::npos)
    {
        return false;
    }
    // Field 3 (the state) follows the name; the start time is 19 fields after it.
    std::istringstream Fields(StatLine.substr(NameEnd + 1));
    std::string Field;
    // Only the last field read is kept, so when the loop ends Field holds field 22.
    for (int32 Index = 3; Index <= 22; ++Index)
    {
        if (!(Fields >> Field))
        {
            return false;
        }
    }
    // Digits only, and at most 19 of them, so strtoull cannot overflow a uint64.
    if (Field.empty() || Field.find_first_not_of("0123456789") != std::string::npos || Field.size() > 19)
    {
        return false;
    }
    OutTicks = std::strtoull(Field.c_str(), nullptr, 10);
    return true;
}

double ProcessStartOnClock(uint64 StartTicks, int64 TicksPerSecond, double BootNowSeconds, double NowSeconds)
{
    // For example, 500 ticks at 100 per second is 5 s after boot. With the boot clock at 12 s, the
    // process was created 7 s ago, so a Now of 40 s answers 33 s.
    const double SinceCreation = BootNowSeconds - static_cast<double>(StartTicks) / static_cast<double>(TicksPerSecond);
    return NowSeconds - SinceCreation;
}

double HostProcessStartSeconds(double MainStartSeconds)
{
    const auto Fallback = [MainStartSeconds](const FString& Reason)
    {
        HostSay(FString::Printf(TEXT("Start-up is timed from main, not from the process's creation: %s."), *Reason));
        return MainStartSeconds;
    };
    // Read whole: the command name may hold line breaks of its own.
    std::ifstream Stat("/proc/self/stat");
    std::ostringstream Whole;
    if (!Stat || !(Whole << Stat.rdbuf()))
    {
        return Fallback(FString::Printf(TEXT("/proc/self/stat cannot be read (%s)"), *FString(std::strerror(errno))));
    }
    uint64 StartTicks = 0;
    if (!ParseProcStatStartTicks(Whole.str(), StartTicks))
    {
        return Fallback(TEXT("/proc/self/stat has no start time"));
    }
    const long TicksPerSecond = sysconf(_SC_CLK_TCK);
    if (TicksPerSecond <= 0)
    {
        return Fallback(TEXT("the clock tick rate is unknown"));
    }
    timespec Boot;
    if (clock_gettime(CLOCK_BOOTTIME, &Boot) != 0)
    {
        return Fallback(TEXT("the boot-time clock cannot be read"));
    }
    const double Now = FPlatformTime::Seconds();
    const double BootNow = static_cast<double>(Boot.tv_sec) + static_cast<double>(Boot.tv_nsec) * 1e-9;
    const double Start = ProcessStartOnClock(StartTicks, TicksPerSecond, BootNow, Now);
    // Written as a negation so that a NaN start also falls back.
    if (!(Start <= MainStartSeconds))
    {
        return Fallback(TEXT("the kernel's start time lies after main began"));
    }
    return Start;
}

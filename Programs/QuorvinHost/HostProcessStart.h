#pragma once

// When the host's process was created, on the FPlatformTime::Seconds() scale, so that the start-up
// figure counts the dynamic loader's work before main as well.

#include "CoreMinimal.h"

#include <string>

/**
 * The start time field (the 22nd) of a /proc/<pid>/stat line, in clock ticks since boot. The
 * command name (field 2) is in parentheses and may hold spaces and parentheses itself, so the
 * fields are counted from the last ')'. False when the line has no such field or it is no number.
 */
bool ParseProcStatStartTicks(const std::string& StatLine, uint64& OutTicks);

/**
 * The process's creation on the scale of NowSeconds: StartTicks / TicksPerSecond is the creation
 * on the boot-time clock, BootNowSeconds the boot-time clock read at NowSeconds.
 */
double ProcessStartOnClock(uint64 StartTicks, int64 TicksPerSecond, double BootNowSeconds, double NowSeconds);

/**
 * FPlatformTime::Seconds() at the process's creation, read from the kernel (/proc/self/stat against
 * CLOCK_BOOTTIME). The kernel keeps it in clock ticks (10 ms at the usual 100 per second) and
 * truncates, so the answer is up to one tick earlier than the creation: the figure it starts may
 * count up to one tick too much, never too little. When /proc cannot be read, or gives a time
 * that is not in the past, says why on the host's output and answers MainStartSeconds.
 */
double HostProcessStartSeconds(double MainStartSeconds);

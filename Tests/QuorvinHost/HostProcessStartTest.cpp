#include "HostProcessStart.h"

#include "HAL/PlatformTime.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{
// Fields 3 to 21 of a stat line, then the start time and a few more.
std::string StatLine(const std::string& Name, const std::string& StartField)
{
    return "4242 (" + Name + ") S 1 4242 4242 0 -1 4194560 700 0 0 0 3 1 0 0 20 0 4 0 " + StartField + " 123456 789 -1 0";
}
} // namespace

TEST(HostProcessStart, ReadsTheStartTimeWhateverTheCommandNameHolds)
{
    struct FCase
    {
        std::string Line;
        bool bOk;
        uint64 Ticks;
    };
    const FCase Cases[] = {
        {StatLine("QuorvinHost", "3320115"), true, 3320115},
        // A name may hold blanks and parentheses; only the last ')' ends it.
        {StatLine("a) (b c) 9 9", "77"), true, 77},
        {StatLine("a\n) 1 2\n", "78") + "\n", true, 78},
        {StatLine("", "0"), true, 0},
        {StatLine("x", "12a"), false, 0},
        {StatLine("x", "-5"), false, 0},
        {"4242 (x) S 1 2 3", false, 0},
        {"no name at all", false, 0},
    };
    for (const FCase& Case : Cases)
    {
        uint64 Ticks = 99;
        EXPECT_EQ(ParseProcStatStartTicks(Case.Line, Ticks), Case.bOk) << Case.Line;
        if (Case.bOk)
        {
            EXPECT_EQ(Ticks, Case.Ticks) << Case.Line;
        }
    }
}

TEST(HostProcessStart, PlacesTheCreationOnTheCallersClock)
{
    // Created at 50 s after boot (5000 ticks of 10 ms); the boot clock now reads 52.5 s while the
    // caller's clock reads 1000 s: the creation was 2.5 s ago.
    EXPECT_DOUBLE_EQ(ProcessStartOnClock(5000, 100, 52.5, 1000.0), 997.5);
    EXPECT_DOUBLE_EQ(ProcessStartOnClock(250, 250, 3.0, 10.0), 8.0);
}

TEST(HostProcessStart, TheLiveProcessWasCreatedBeforeItsTestsRanAndStaysPut)
{
    const double Now = FPlatformTime::Seconds();
    const double First = HostProcessStartSeconds(Now);
    const double Second = HostProcessStartSeconds(FPlatformTime::Seconds());
    const double Spent = FPlatformTime::Seconds() - Now;
    // Read from the kernel rather than the fallback: strictly before now, and no older than the
    // machine has been up.
    EXPECT_LT(First, Now);
    timespec Boot;
    ASSERT_EQ(clock_gettime(CLOCK_BOOTTIME, &Boot), 0);
    EXPECT_GT(First, Now - static_cast<double>(Boot.tv_sec) - 1.0);
    // The two reads differ only by the clocks' rounding, far below one clock tick, and by a pause
    // a busy machine may make between a call's two clock readings, no longer than the calls took.
    EXPECT_NEAR(First, Second, 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK)) + Spent);
}

TEST(HostProcessStart, AProcessWhoseNameHoldsALineBreakIsStillTimedFromItsCreation)
{
    // The kernel's stat line carries the command name as it is, line breaks included; the
    // process's own name is changed (and put back) to one with a break and a ')' after it.
    char Saved[17] = {};
    ASSERT_EQ(prctl(PR_GET_NAME, Saved), 0);
    ASSERT_EQ(prctl(PR_SET_NAME, "qv\n) S 1 2 3"), 0);
    const double Now = FPlatformTime::Seconds();
    const double Start = HostProcessStartSeconds(Now);
    ASSERT_EQ(prctl(PR_SET_NAME, Saved), 0);
    EXPECT_LT(Start, Now) << "timed from main: the stat line was cut at the name's line break";
}

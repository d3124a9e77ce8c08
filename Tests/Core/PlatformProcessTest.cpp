#include "HAL/PlatformProcess.h"

#include <gtest/gtest.h>

#include <sched.h>

// The worker pool is sized from NumberOfCores: it counts the cores the process may run on, so a
// process held to a few cores does not start threads that only take turns on them.
TEST(PlatformProcess, NumberOfCoresCountsOnlyTheCoresTheProcessMayRunOn)
{
    cpu_set_t Allowed;
    CPU_ZERO(&Allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof(Allowed), &Allowed), 0);
    EXPECT_EQ(FPlatformProcess::NumberOfCores(), CPU_COUNT(&Allowed));

    int32 First = 0;
    while (!CPU_ISSET(First, &Allowed))
    {
        ++First;
    }
    cpu_set_t One;
    CPU_ZERO(&One);
    CPU_SET(First, &One);
    ASSERT_EQ(sched_setaffinity(0, sizeof(One), &One), 0);
    const int32 Pinned = FPlatformProcess::NumberOfCores();
    ASSERT_EQ(sched_setaffinity(0, sizeof(Allowed), &Allowed), 0);
    EXPECT_EQ(Pinned, 1);
}

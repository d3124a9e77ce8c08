// The display modes a host reports to the device layer.

#include "RHI.h"

#include <gtest/gtest.h>

TEST(RHIDisplayTest, ReportsTheHostsModesOrNothing)
{
    FScreenResolutionArray Modes;
    RHISetAvailableResolutions({});
    // A stale entry, so the next check shows that a failed query still empties the array.
    Modes.Add({1, 1, 1});
    EXPECT_FALSE(RHIGetAvailableResolutions(Modes, false)) << "no display";
    EXPECT_EQ(Modes.Num(), 0);

    RHISetAvailableResolutions({{1920, 1080, 60}, {1920, 1080, 144}, {1280, 720, 75}});
    ASSERT_TRUE(RHIGetAvailableResolutions(Modes, false));
    ASSERT_EQ(Modes.Num(), 3);
    EXPECT_EQ(Modes[1].RefreshRate, 144u);

    // With the flag set, the two 1920 x 1080 modes collapse to one entry, and the sizes keep the
    // order they were first given in.
    ASSERT_TRUE(RHIGetAvailableResolutions(Modes, true));
    ASSERT_EQ(Modes.Num(), 2) << "one entry per size";
    EXPECT_EQ(Modes[0].Width, 1920u);
    EXPECT_EQ(Modes[1].Width, 1280u);
    RHISetAvailableResolutions({});
}

#include "ScreenObjects/Apps/QVRunChildProcessApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
/** One tick: whether an image waits, the renderer's count of results taken, and the hold expected. */
struct FHoldTick
{
    bool bImageDue;
    int32 ResultsTaken;
    bool bHold;
};

struct FHoldCase
{
    std::string Name;
    std::vector<FHoldTick> Ticks;
};
} // namespace

// Output waits for the worker's image once per image the renderer takes: a shown terminal gives
// each new image its frame, a hidden one (nothing takes its images) drains at full speed after a
// single held tick, and no image waiting never holds.
TEST(RunChildProcessOutputHold, OutputWaitsOncePerImageTheRendererTakes)
{
    const std::vector<FHoldCase> Cases = {
        {"no image waits", {{false, 0, false}, {false, 1, false}, {false, 2, false}}},
        {"shown: every new image taken", {{true, 0, true}, {true, 1, true}, {true, 2, true}, {false, 3, false}}},
        {"shown: images between ticks that take output", {{true, 4, true}, {false, 5, false}, {true, 5, true}, {false, 6, false}}},
        {"hidden: images never taken", {{true, 0, true}, {true, 0, false}, {true, 0, false}, {true, 0, false}}},
        {"hidden, then shown again", {{true, 3, true}, {true, 3, false}, {true, 3, false}, {true, 4, true}, {true, 4, false}}},
    };
    for (const FHoldCase& Case : Cases)
    {
        int32 ResultsTakenAtLastHold = -1;
        for (size_t Tick = 0; Tick < Case.Ticks.size(); ++Tick)
        {
            const FHoldTick& Expected = Case.Ticks[Tick];
            EXPECT_EQ(UQVRunChildProcessApp::ShouldHoldOutputForImage(Expected.bImageDue, Expected.ResultsTaken, ResultsTakenAtLastHold),
                      Expected.bHold)
                << Case.Name << ", tick " << Tick;
        }
    }
}

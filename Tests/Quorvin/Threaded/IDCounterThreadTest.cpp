/*
 * Checks that four threads calling NextID at once never get the same value and never get
 * 0xFFFFFFFF, while the counter runs past its top and starts again. The draws are gathered per
 * thread, then merged, sorted and checked together.
 */
#include "ID/QuorvinID.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

// Four threads draw across the restart point: no value twice within the run, never -1.
TEST(QuorvinIDThreadTest, ConcurrentDrawsAcrossTheRestartAreUnique)
{
    constexpr int Threads = 4;
    constexpr int DrawsPerThread = 5000;
    // The counter starts 10000 below 0xFFFFFFFF, so half of the 20000 draws fall before the
    // restart and half after.
    FQuorvinID::SetNextIDForTesting(0xFFFFFFFFu - 2 * DrawsPerThread);

    std::vector<std::vector<uint32>> Drawn(Threads);
    std::vector<std::thread> Workers;
    for (int Index = 0; Index < Threads; ++Index)
    {
        Workers.emplace_back([&Drawn, Index]
        {
            for (int Draw = 0; Draw < DrawsPerThread; ++Draw)
            {
                // Each thread pushes only into its own inner vector, which was sized before any
                // thread started, so no lock is needed.
                Drawn[Index].push_back(FQuorvinID::NextID());
            }
        });
    }
    for (std::thread& Worker : Workers)
    {
        Worker.join();
    }

    std::vector<uint32> All;
    for (const std::vector<uint32>& Values : Drawn)
    {
        All.insert(All.end(), Values.begin(), Values.end());
    }
    EXPECT_EQ(std::count(All.begin(), All.end(), 0xFFFFFFFFu), 0);
    std::sort(All.begin(), All.end());
    // Once sorted, any repeated value sits beside its twin, so finding no adjacent pair proves
    // every value is unique.
    EXPECT_EQ(std::adjacent_find(All.begin(), All.end()), All.end());
    EXPECT_EQ(All.front(), 0u);
    EXPECT_EQ(All.back(), 0xFFFFFFFEu);
}

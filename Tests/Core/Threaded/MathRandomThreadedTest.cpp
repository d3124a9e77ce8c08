// FMath's random numbers from many threads at once: each thread has its own generator, so the
// calls do not race and a thread that seeds its generator gets the same sequence as any other
// thread seeded alike, whatever the other threads draw meanwhile.

#include "Math/UnrealMathUtility.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
std::vector<int32> DrawSequence(int32 Seed, int32 Count)
{
    FMath::RandInit(Seed);
    std::vector<int32> Values;
    Values.reserve(Count);
    for (int32 Index = 0; Index < Count; ++Index)
    {
        Values.push_back(FMath::RandRange(0, 1000000));
    }
    return Values;
}
}

TEST(MathRandomThreaded, SeededThreadsRepeatTheSameSequenceWhileOthersDraw)
{
    constexpr int32 Count = 20000;
    const std::vector<int32> Expected = DrawSequence(77, Count);

    constexpr int32 ThreadCount = 8;
    std::vector<std::vector<int32>> Results(ThreadCount);
    std::vector<std::thread> Threads;
    for (int32 ThreadIndex = 0; ThreadIndex < ThreadCount; ++ThreadIndex)
    {
        Threads.emplace_back([&Results, ThreadIndex]
        {
            if (ThreadIndex % 2 == 0)
            {
                Results[ThreadIndex] = DrawSequence(77, Count);
            }
            else
            {
                // Unseeded threads draw from their own generators at the same time.
                for (int32 Index = 0; Index < Count; ++Index)
                {
                    Results[ThreadIndex].push_back(static_cast<int32>(FMath::FRand() * 1000.0f) + FMath::RandHelper(3));
                    (void)FMath::SRand();
                }
            }
        });
    }
    for (std::thread& Thread : Threads)
    {
        Thread.join();
    }
    for (int32 ThreadIndex = 0; ThreadIndex < ThreadCount; ThreadIndex += 2)
    {
        EXPECT_EQ(Results[ThreadIndex], Expected) << "thread " << ThreadIndex;
    }
    // Unseeded threads start from different seeds.
    EXPECT_NE(Results[1], Results[3]);
}

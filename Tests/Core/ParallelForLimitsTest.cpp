#include "Async/ParallelFor.h"
#include "Math/NumericLimits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>

namespace
{
// Each thread's running tally of the indices it was given, kept in a tally of its own so the
// body of a loop of billions of indices costs a few additions and no shared write. The tallies
// are read after ParallelFor has returned, which orders every body's writes before the read.
struct FIndexTally
{
    int64 Count = 0;
    int64 Sum = 0;
    uint64 SumOfSquares = 0; // wraps, as a check value
    int64 NumOutside = 0;
};

struct FIndexTallies
{
    explicit FIndexTallies(int32 InNum) : Num(InNum), Generation(++LastGeneration) {}

    void Visit(int32 Index)
    {
        if (MyGeneration != Generation)
        {
            std::lock_guard Lock(Mutex);
            MyTally = &Tallies.emplace_back();
            MyGeneration = Generation;
        }
        FIndexTally& Tally = *MyTally;
        if (Index < 0 || Index >= Num)
        {
            ++Tally.NumOutside;
            return;
        }
        ++Tally.Count;
        Tally.Sum += Index;
        Tally.SumOfSquares += uint64(Index) * uint64(Index);
    }

    FIndexTally Total() const
    {
        FIndexTally All;
        for (const FIndexTally& Tally : Tallies)
        {
            All.Count += Tally.Count;
            All.Sum += Tally.Sum;
            All.SumOfSquares += Tally.SumOfSquares;
            All.NumOutside += Tally.NumOutside;
        }
        return All;
    }

    // What visiting every index of [0, Num) once adds up to.
    FIndexTally Expected() const
    {
        FIndexTally All;
        All.Count = Num;
        All.Sum = int64(Num) * (Num - 1) / 2;
        // Sum of the squares below Num, n(n-1)(2n-1)/6, taken modulo 2^64 like the tallies.
        const unsigned __int128 N = Num;
        All.SumOfSquares = static_cast<uint64>(N * (N - 1) * (2 * N - 1) / 6);
        return All;
    }

    const int32 Num;
    const int32 Generation;
    std::mutex Mutex;
    std::deque<FIndexTally> Tallies;

    static inline std::atomic<int32> LastGeneration{0};
    static inline thread_local int32 MyGeneration = 0;
    static inline thread_local FIndexTally* MyTally = nullptr;
};
} // namespace

TEST(ParallelForLimitsTest, IndexCountsNearTheLargestInt32VisitEachIndexOnce)
{
    // The batch count, the range split and the claim counters must not overflow int32: a counter
    // bumped past the end of the last range would wrap to a negative index and run it. One pass on
    // every thread of the pool, kept out of the threaded suite: it checks arithmetic at the limits,
    // and two billion bodies would take many minutes under ThreadSanitizer.
    FIndexTallies Tallies(MAX_int32);
    ParallelFor(MAX_int32, [&](int32 Index) { Tallies.Visit(Index); });
    const FIndexTally Total = Tallies.Total();
    const FIndexTally Expected = Tallies.Expected();
    EXPECT_EQ(Total.NumOutside, 0);
    EXPECT_EQ(Total.Count, Expected.Count);
    EXPECT_EQ(Total.Sum, Expected.Sum);
    EXPECT_EQ(Total.SumOfSquares, Expected.SumOfSquares);
}

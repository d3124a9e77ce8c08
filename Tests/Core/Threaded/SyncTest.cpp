/*
 * Checks the synchronisation primitives. Critical sections must exclude other threads, be
 * re-entrant on the owning thread and be released early by ScopeLock::Unlock. Read/write locks
 * must let readers share and keep writers out. Thread-safe counters and platform atomics must lose
 * no updates and follow their documented return conventions (new value, old value, previous flag).
 */
#include "HAL/CriticalSection.h"
#include "HAL/PlatformAtomics.h"
#include "HAL/ThreadSafeBool.h"
#include "HAL/ThreadSafeCounter.h"
#include "HAL/ThreadSafeCounter64.h"
#include "Misc/ScopeLock.h"
#include "Misc/ScopeRWLock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
constexpr int32 NumThreads = 4;
// Every contention test runs 4 threads of 20000 iterations: 80000 updates in all.
constexpr int32 NumIterations = 20000;

template <typename BodyType>
void RunOnThreads(BodyType Body)
{
    std::vector<std::thread> Threads;
    for (int32 Index = 0; Index < NumThreads; ++Index)
    {
        Threads.emplace_back(Body);
    }
    for (std::thread& Thread : Threads)
    {
        Thread.join();
    }
}

// Whether another thread can take the section right now (it releases it again at once).
bool TryLockFromOtherThread(FCriticalSection& Section)
{
    bool bGotIt = false;
    // The joined thread releases the section at once if it got it, so the caller's lock state is
    // unchanged. The join also makes bGotIt visible before it is returned.
    std::thread([&] {
        bGotIt = Section.TryLock();
        if (bGotIt)
        {
            Section.Unlock();
        }
    }).join();
    return bGotIt;
}
} // namespace

TEST(SyncTest, CriticalSectionExcludesOtherThreads)
{
    FCriticalSection Section;
    int64 Total = 0; // unprotected access would be a lost update and a ThreadSanitizer report
    int32 Inside = 0;
    bool bOverlapSeen = false;
    RunOnThreads([&] {
        for (int32 Index = 0; Index < NumIterations; ++Index)
        {
            FScopeLock Lock(&Section);
            // Inside counts threads in the section; any value other than 1 right after the
            // increment means two threads overlapped.
            bOverlapSeen |= ++Inside != 1;
            ++Total;
            --Inside;
        }
    });
    EXPECT_EQ(Total, int64(NumThreads) * NumIterations);
    EXPECT_FALSE(bOverlapSeen);
}

TEST(SyncTest, CriticalSectionIsRecursiveAndTryLockFailsWhileHeldElsewhere)
{
    FCriticalSection Section;
    Section.Lock();
    // The owning thread can take the section again, which now needs two Unlocks before another
    // thread can take it.
    EXPECT_TRUE(Section.TryLock()); // same thread again
    EXPECT_FALSE(TryLockFromOtherThread(Section));
    Section.Unlock();
    EXPECT_FALSE(TryLockFromOtherThread(Section)); // still held once
    Section.Unlock();
    EXPECT_TRUE(TryLockFromOtherThread(Section));
}

TEST(SyncTest, ScopeLockUnlockReleasesEarly)
{
    FCriticalSection Section;
    FScopeLock Lock(&Section);
    EXPECT_FALSE(TryLockFromOtherThread(Section));
    Lock.Unlock();
    EXPECT_TRUE(TryLockFromOtherThread(Section));
}

TEST(SyncTest, ReadersShareAndWritersExclude)
{
    FRWLock Lock;
    std::vector<int32> Values;
    RunOnThreads([&] {
        for (int32 Index = 0; Index < 2000; ++Index)
        {
            {
                FWriteScopeLock Write(Lock);
                // Each thread writes before it reads, so Values is never empty under the read
                // lock.
                Values.push_back(Index);
            }
            FReadScopeLock Read(Lock);
            ASSERT_FALSE(Values.empty());
        }
    });
    // 4 threads times 2000 pushes is 8000 values.
    EXPECT_EQ(Values.size(), size_t(NumThreads) * 2000);

    Lock.ReadLock();
    bool bSecondReader = false;
    bool bWriter = true;
    std::thread([&] {
        bSecondReader = Lock.TryReadLock();
        if (bSecondReader)
        {
            Lock.ReadUnlock();
        }
        // With a reader holding the lock, a second reader gets in but a writer must not.
        bWriter = Lock.TryWriteLock();
    }).join();
    Lock.ReadUnlock();
    EXPECT_TRUE(bSecondReader);
    EXPECT_FALSE(bWriter);
}

TEST(SyncTest, CountersAndAtomicsCountEveryUpdate)
{
    FThreadSafeCounter Counter;
    // Starting at 2^40 exercises values that do not fit in 32 bits.
    FThreadSafeCounter64 Counter64(int64(1) << 40);
    volatile int32 Plain32 = 0;
    volatile int64 Plain64 = 0;
    RunOnThreads([&] {
        for (int32 Index = 0; Index < NumIterations; ++Index)
        {
            Counter.Increment();
            Counter64.Add(2);
            FPlatformAtomics::InterlockedIncrement(&Plain32);
            FPlatformAtomics::InterlockedAdd(&Plain64, int64(3));
        }
    });
    EXPECT_EQ(Counter.GetValue(), NumThreads * NumIterations);
    // Expected 2^40 + 2 * 80000 = 2^40 + 160000.
    EXPECT_EQ(Counter64.GetValue(), (int64(1) << 40) + 2 * int64(NumThreads) * NumIterations);
    EXPECT_EQ(FPlatformAtomics::AtomicRead(&Plain32), NumThreads * NumIterations);
    // Expected 3 * 80000 = 240000.
    EXPECT_EQ(FPlatformAtomics::AtomicRead(&Plain64), 3 * int64(NumThreads) * NumIterations);
}

TEST(SyncTest, ReturnConventionsOfCountersAndAtomics)
{
    FThreadSafeCounter Counter(5);
    // Trace from 5: Increment gives new 6 and Decrement new 5. Add(10) returns the old 5 and
    // leaves 15. Subtract(3) returns 15 and leaves 12. Set(1) returns 12, and Reset returns 1 and
    // leaves 0.
    EXPECT_EQ(Counter.Increment(), 6); // new value
    EXPECT_EQ(Counter.Decrement(), 5);
    EXPECT_EQ(Counter.Add(10), 5); // old value
    EXPECT_EQ(Counter.Subtract(3), 15);
    EXPECT_EQ(Counter.Set(1), 12);
    EXPECT_EQ(Counter.Reset(), 1);
    EXPECT_EQ(Counter.GetValue(), 0);

    volatile int32 Value = 7;
    // The last argument is the value compared: 8 differs from 7, so the old 7 is returned and
    // nothing is written.
    EXPECT_EQ(FPlatformAtomics::InterlockedCompareExchange(&Value, 9, 8), 7); // no match: unchanged
    EXPECT_EQ(Value, 7);
    EXPECT_EQ(FPlatformAtomics::InterlockedCompareExchange(&Value, 9, 7), 7);
    EXPECT_EQ(Value, 9);
    EXPECT_EQ(FPlatformAtomics::InterlockedExchange(&Value, 1), 9);
    // Value is 1 after the exchange, and the decrement returns the new value, 0.
    EXPECT_EQ(FPlatformAtomics::InterlockedDecrement(&Value), 0);

    int32 Target = 0;
    void* volatile Pointer = nullptr;
    // Pointer was null, so the compare-exchange stores &Target and returns the old null.
    EXPECT_EQ(FPlatformAtomics::InterlockedCompareExchangePointer(&Pointer, &Target, nullptr), nullptr);
    EXPECT_EQ(FPlatformAtomics::InterlockedExchangePtr(&Pointer, nullptr), &Target);

    FThreadSafeBool bFlag;
    // AtomicSet returns the previous flag: false the first time, then true.
    EXPECT_FALSE(bFlag.AtomicSet(true));
    EXPECT_TRUE(bFlag.AtomicSet(true));
    EXPECT_TRUE(bFlag == true);
}

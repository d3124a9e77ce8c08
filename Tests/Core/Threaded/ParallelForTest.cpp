#include "Async/ParallelFor.h"
#include "Async/WorkerThreadPool.h"
#include "HAL/PlatformTLS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <memory>
#include <mutex>
#include <map>
#include <set>

namespace
{
// One counter per index; every index must end at exactly one visit.
struct FVisitCounts
{
    explicit FVisitCounts(int32 Num) : Num(Num), Counts(new std::atomic<int32>[Num]) {}

    void Visit(int32 Index) { Counts[Index].fetch_add(1); }

    int32 NumNotVisitedOnce() const
    {
        int32 Wrong = 0;
        for (int32 Index = 0; Index < Num; ++Index)
        {
            Wrong += Counts[Index].load() != 1 ? 1 : 0;
        }
        return Wrong;
    }

    const int32 Num;
    std::unique_ptr<std::atomic<int32>[]> Counts;
};

// Holds a loop's bodies until every pool worker has shown where it is (in a body of the loop, or
// in one of the probes that the first body queues behind the loop's helper tasks) and the thread
// that made the roll call, the loop's caller, has entered a body. The pool takes its queue in
// order, so by then every helper task of the loop has been taken and its worker has entered a
// body: the threads seen in bodies are all that the loop would ever use, whatever the machine's
// load. The caller is waited for too: woken workers could otherwise run every body while the
// caller, just back from queueing them, waits for a core. It always finds a body left, as each
// held helper holds only the one it is in (make the roll call on the loop's calling thread, and
// use it with loops that hand out one index at a time). Hold is called at the start of each body.
class FPoolRollCall
{
public:
    void Hold()
    {
        bool bQueueProbes = false;
        {
            std::lock_guard Lock(State->Mutex);
            State->Note();
            bQueueProbes = !State->bProbesQueued;
            State->bProbesQueued = true;
        }
        if (bQueueProbes)
        {
            // One probe per worker: each holds its worker, so no worker takes two.
            FWorkerThreadPool::EnqueueCopies(FWorkerThreadPool::GetNumWorkers(), [Shared = State] {
                {
                    std::lock_guard Lock(Shared->Mutex);
                    Shared->Note();
                }
                Shared->WaitForAll();
            });
        }
        State->WaitForAll();
    }

    // Whether everyone came in before the bound ran out (false only after a hang).
    bool WereAllIn() const
    {
        std::lock_guard Lock(State->Mutex);
        return State->AreAllIn();
    }

private:
    struct FState
    {
        // Called with Mutex held: counts a pool worker or the caller, wakes the held threads once
        // all are in.
        void Note()
        {
            const uint32 Thread = FPlatformTLS::GetCurrentThreadId();
            bCallerIn = bCallerIn || Thread == Caller;
            if (FWorkerThreadPool::IsWorkerThread())
            {
                Workers.insert(Thread);
            }
            if (AreAllIn())
            {
                AllIn.notify_all();
            }
        }
        bool AreAllIn() const { return bCallerIn && static_cast<int32>(Workers.size()) == FWorkerThreadPool::GetNumWorkers(); }
        // The bound, one for the whole loop, only ends a hang.
        void WaitForAll()
        {
            std::unique_lock Lock(Mutex);
            AllIn.wait_until(Lock, Deadline, [this] { return AreAllIn(); });
        }

        const std::chrono::steady_clock::time_point Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        const uint32 Caller = FPlatformTLS::GetCurrentThreadId();
        bool bCallerIn = false;
        std::mutex Mutex;
        std::condition_variable AllIn;
        std::set<uint32> Workers;
        bool bProbesQueued = false;
    };
    // Shared with probes that may run after the loop and the test are over.
    std::shared_ptr<FState> State = std::make_shared<FState>();
};
} // namespace

TEST(ParallelForTest, VisitsEveryIndexExactlyOnce)
{
    for (const int32 Num : {0, 1, 2, 7, 1000, 100003})
    {
        FVisitCounts Visits(Num);
        ParallelFor(Num, [&](int32 Index) { Visits.Visit(Index); });
        EXPECT_EQ(Visits.NumNotVisitedOnce(), 0) << "Num " << Num;
    }
}

TEST(ParallelForTest, FlagsVisitEveryIndexExactlyOnce)
{
    for (const EParallelForFlags Flags :
         {EParallelForFlags::None, EParallelForFlags::Unbalanced, EParallelForFlags::ForceSingleThread,
          EParallelForFlags::Unbalanced | EParallelForFlags::BackgroundPriority})
    {
        FVisitCounts Visits(513);
        ParallelFor(513, [&](int32 Index) { Visits.Visit(Index); }, Flags);
        EXPECT_EQ(Visits.NumNotVisitedOnce(), 0) << "flags " << static_cast<int32>(Flags);
    }
}

TEST(ParallelForTest, UsesSeveralThreadsAndSingleThreadStaysOnCaller)
{
    std::mutex Mutex;
    std::set<uint32> Threads;
    const auto NumThreads = [&] {
        std::lock_guard Lock(Mutex);
        return Threads.size();
    };
    // Each body waits until a second thread has run one, so that a busy machine cannot finish the
    // loop on the calling thread before a worker wakes; the deadline only ends a loop that never
    // hands a body to a worker.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    ParallelFor(64, [&](int32) {
        {
            std::lock_guard Lock(Mutex);
            Threads.insert(FPlatformTLS::GetCurrentThreadId());
        }
        while (NumThreads() < 2 && std::chrono::steady_clock::now() < Deadline)
        {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }, EParallelForFlags::Unbalanced);
    EXPECT_GT(Threads.size(), 1u);

    Threads.clear();
    ParallelFor(64, [&](int32) {
        std::lock_guard Lock(Mutex);
        Threads.insert(FPlatformTLS::GetCurrentThreadId());
    }, /*bForceSingleThread=*/true);
    EXPECT_EQ(Threads, (std::set<uint32>{FPlatformTLS::GetCurrentThreadId()}));
}

TEST(ParallelForTest, MaxThreadsBoundsTheThreadsAndStillVisitsEveryIndex)
{
    // Below one counts as one: the caller alone.
    for (const int32 MaxThreads : {-1, 0, 1, 2, 3})
    {
        std::mutex Mutex;
        std::set<uint32> Threads;
        FVisitCounts Visits(48);
        // Every worker has had its chance to join in, were it allowed to, before a body ends.
        FPoolRollCall RollCall;
        ParallelFor(48, [&](int32 Index) {
            RollCall.Hold();
            Visits.Visit(Index);
            std::lock_guard Lock(Mutex);
            Threads.insert(FPlatformTLS::GetCurrentThreadId());
        }, EParallelForFlags::Unbalanced, MaxThreads);
        EXPECT_TRUE(RollCall.WereAllIn()) << "MaxThreads " << MaxThreads;
        EXPECT_EQ(Visits.NumNotVisitedOnce(), 0) << "MaxThreads " << MaxThreads;
        EXPECT_LE(Threads.size(), static_cast<size_t>(std::max(MaxThreads, 1))) << "MaxThreads " << MaxThreads;
        if (MaxThreads <= 1)
        {
            EXPECT_EQ(Threads, (std::set<uint32>{FPlatformTLS::GetCurrentThreadId()}));
        }
    }
}

TEST(ParallelForTest, NestedParallelForVisitsEveryPairOnceWithoutDeadlock)
{
    constexpr int32 Outer = 3 * 16; // more outer bodies than workers, all nesting at once
    constexpr int32 Inner = 200;
    FVisitCounts Visits(Outer * Inner);
    std::atomic<int32> NestedOnWorker{0};
    ParallelFor(Outer, [&](int32 OuterIndex) {
        if (FWorkerThreadPool::IsWorkerThread())
        {
            ++NestedOnWorker;
        }
        else
        {
            // On a busy machine the calling thread could finish every body before a worker wakes;
            // wait so that some outer bodies, and their nested loops, run on workers (the bound
            // only catches a hang).
            const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (NestedOnWorker.load() == 0 && std::chrono::steady_clock::now() < Deadline)
            {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        ParallelFor(Inner, [&](int32 InnerIndex) { Visits.Visit(OuterIndex * Inner + InnerIndex); });
    });
    EXPECT_EQ(Visits.NumNotVisitedOnce(), 0);
    EXPECT_GT(NestedOnWorker.load(), 0);
}

TEST(ParallelForTest, RunsFromAPoolTask)
{
    std::atomic<bool> bDone{false};
    FVisitCounts Visits(1000);
    FWorkerThreadPool::Enqueue([&] {
        ParallelFor(1000, [&](int32 Index) { Visits.Visit(Index); });
        bDone = true;
    });
    while (!bDone)
    {
        std::this_thread::yield();
    }
    EXPECT_EQ(Visits.NumNotVisitedOnce(), 0);
}

TEST(ParallelForTest, ManyTinyLoopsFromSeveralThreadsSeeEveryBodysWritesOnReturn)
{
    // Tiny loops end as workers pick them up: the caller must see each body's plain writes when
    // ParallelFor returns (ThreadSanitizer checks the order), and helpers that start late must
    // not touch the caller's body or its stack, gone by then (AddressSanitizer).
    constexpr int32 NumCallers = 3;
    constexpr int32 NumLoops = 2000;
    std::atomic<int32> NumWrong{0};
    std::atomic<int32> NumFinished{0};
    for (int32 Caller = 0; Caller < NumCallers; ++Caller)
    {
        FWorkerThreadPool::Enqueue([&NumWrong, &NumFinished, Caller] {
            for (int32 Loop = 0; Loop < NumLoops; ++Loop)
            {
                const int32 Num = 2 + (Loop + Caller) % 7;
                int32 Written[8] = {};
                ParallelFor(Num, [&Written, Loop](int32 Index) { Written[Index] = Loop + Index + 1; }, EParallelForFlags::Unbalanced);
                for (int32 Index = 0; Index < Num; ++Index)
                {
                    NumWrong += Written[Index] != Loop + Index + 1 ? 1 : 0;
                }
            }
            ++NumFinished;
        });
    }
    for (int32 Loop = 0; Loop < NumLoops; ++Loop)
    {
        int32 Written[3] = {};
        ParallelFor(3, [&Written](int32 Index) { Written[Index] = Index + 1; });
        NumWrong += Written[0] + Written[1] + Written[2] != 6 ? 1 : 0;
    }
    while (NumFinished.load() < NumCallers)
    {
        std::this_thread::yield();
    }
    EXPECT_EQ(NumWrong.load(), 0);
}

TEST(ParallelForTest, EveryRangeSplitVisitsEachIndexOnce)
{
    // Each thread taking part has a range of its own: counts that do not divide evenly, fewer
    // indices than threads and ranges of a single batch must still cover every index once, from
    // the calling thread and from a worker (whose range is not the first).
    for (const bool bFromWorker : {false, true})
    {
        for (const int32 MaxThreads : {2, 3, 5, 8, 64})
        {
            for (const int32 Num : {2, 3, 5, 8, 9, 31, 257, 4099})
            {
                FVisitCounts Visits(Num);
                auto Run = [&] { ParallelFor(Num, [&](int32 Index) { Visits.Visit(Index); }, EParallelForFlags::None, MaxThreads); };
                if (bFromWorker)
                {
                    std::atomic<bool> bDone{false};
                    FWorkerThreadPool::Enqueue([&] {
                        Run();
                        bDone = true;
                    });
                    while (!bDone)
                    {
                        std::this_thread::yield();
                    }
                }
                else
                {
                    Run();
                }
                EXPECT_EQ(Visits.NumNotVisitedOnce(), 0) << "Num " << Num << ", MaxThreads " << MaxThreads << (bFromWorker ? ", from a worker" : "");
            }
        }
    }
}

TEST(ParallelForTest, WorkersKeepTheirOwnNumbers)
{
    EXPECT_EQ(FWorkerThreadPool::GetCurrentWorkerIndex(), INDEX_NONE);
    // Every worker that the loop would use joins in before a body ends; each reports one number,
    // in range, and no two workers share one.
    std::mutex Mutex;
    std::map<uint32, std::set<int32>> NumbersByThread;
    FPoolRollCall RollCall;
    ParallelFor(64, [&](int32) {
        RollCall.Hold();
        std::lock_guard Lock(Mutex);
        NumbersByThread[FPlatformTLS::GetCurrentThreadId()].insert(FWorkerThreadPool::GetCurrentWorkerIndex());
    }, EParallelForFlags::Unbalanced);
    // The caller and the workers took part: the pool has two workers at least (two on a two-core
    // machine), and the loop queues a helper task for each.
    EXPECT_TRUE(RollCall.WereAllIn());
    EXPECT_GE(NumbersByThread.size(), 3u);
    std::set<int32> Seen;
    for (const auto& [Thread, Numbers] : NumbersByThread)
    {
        ASSERT_EQ(Numbers.size(), 1u);
        const int32 Number = *Numbers.begin();
        if (Thread == FPlatformTLS::GetCurrentThreadId())
        {
            EXPECT_EQ(Number, INDEX_NONE);
            continue;
        }
        EXPECT_GE(Number, 0);
        EXPECT_LT(Number, FWorkerThreadPool::GetNumWorkers());
        EXPECT_TRUE(Seen.insert(Number).second) << "two workers share number " << Number;
    }
}

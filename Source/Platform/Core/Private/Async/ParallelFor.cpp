#include "Async/ParallelFor.h"

#include "Async/WorkerThreadPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace
{
// Shared with the helper tasks, which may start after ParallelFor has returned: they then find
// no index left and never touch Body.
//
// The indices are split into one contiguous range per thread taking part. Each thread works
// through the range of its own slot first and then helps with the others, batch by batch. The
// calling thread and each pool worker keep their slot from call to call, so a pass over a
// target's rows gives a thread the same rows as the pass before it: what the thread wrote is
// still in its own cache when the next pass reads it (a blur's vertical neighbours mostly lie in
// the same range).
struct FParallelForState
{
    FParallelForState(int32 InNum, int32 InBatchSize, int32 InNumRanges, TFunctionRef<void(int32)> InBody)
        : Num(InNum), BatchSize(InBatchSize), NumRanges(InNumRanges), Ranges(new FRange[InNumRanges]), Body(InBody)
    {
        for (int32 Slot = 0; Slot < NumRanges; ++Slot)
        {
            Ranges[Slot].Next.store(int64(Num) * Slot / NumRanges, std::memory_order_relaxed);
            Ranges[Slot].End = int64(Num) * (Slot + 1) / NumRanges;
        }
    }

    // One thread's indices; on a cache line of its own, as each is claimed from concurrently.
    // Counted in 64 bits: every thread that finds a batch left may bump Next once more past End,
    // which for a count near the largest int32 would wrap to a negative index in 32 bits.
    struct alignas(64) FRange
    {
        std::atomic<int64> Next{0};
        int64 End = 0;
    };

    const int32 Num;
    const int32 BatchSize;
    const int32 NumRanges;
    const std::unique_ptr<FRange[]> Ranges;
    TFunctionRef<void(int32)> Body;
    // Counted without the lock: only the thread that finishes the last index takes it, to wake
    // the waiting caller, so batches ending at once do not queue up on a mutex.
    std::atomic<int32> NumDone{0};
    std::mutex Mutex;
    std::condition_variable AllDone;

    // Claims and runs batches, those of Slot's range first, until none are left.
    void Work(int32 Slot)
    {
        for (int32 Step = 0; Step < NumRanges; ++Step)
        {
            FRange& Range = Ranges[(Slot + Step) % NumRanges];
            for (;;)
            {
                // A range's counter is read before it is bumped, so one that is used up stays
                // where it ended instead of growing on every late look.
                if (Range.Next.load(std::memory_order_relaxed) >= Range.End)
                {
                    break;
                }
                const int64 Start = Range.Next.fetch_add(BatchSize);
                if (Start >= Range.End)
                {
                    break;
                }
                RunBatch(static_cast<int32>(Start), static_cast<int32>(std::min(Range.End, Start + BatchSize)));
            }
        }
    }

    void RunBatch(int32 Start, int32 End)
    {
        for (int32 Index = Start; Index < End; ++Index)
        {
            Body(Index);
        }
        if (NumDone.fetch_add(End - Start, std::memory_order_acq_rel) + (End - Start) == Num)
        {
            std::lock_guard Lock(Mutex);
            AllDone.notify_all();
        }
    }

    void WaitUntilDone()
    {
        if (NumDone.load(std::memory_order_acquire) == Num)
        {
            return;
        }
        std::unique_lock Lock(Mutex);
        AllDone.wait(Lock, [this] { return NumDone.load(std::memory_order_acquire) == Num; });
    }
};

// The calling thread's slot among NumRanges: the pool's workers keep one each, any other thread
// takes the first.
int32 SlotOfCurrentThread(int32 NumRanges)
{
    const int32 Worker = FWorkerThreadPool::GetCurrentWorkerIndex();
    return Worker == INDEX_NONE ? 0 : (Worker + 1) % NumRanges;
}
} // namespace

void ParallelFor(int32 Num, TFunctionRef<void(int32)> Body, EParallelForFlags Flags)
{
    ParallelFor(Num, Body, Flags, FWorkerThreadPool::GetNumWorkers() + 1);
}

void ParallelFor(int32 Num, TFunctionRef<void(int32)> Body, EParallelForFlags Flags, int32 MaxThreads)
{
    if (Num <= 0)
    {
        return;
    }
    const bool bSingleThread = (Flags & EParallelForFlags::ForceSingleThread) != EParallelForFlags::None;
    const int32 NumWorkers = std::min(FWorkerThreadPool::GetNumWorkers(), std::max(MaxThreads, 1) - 1);
    if (bSingleThread || Num == 1 || NumWorkers == 0)
    {
        for (int32 Index = 0; Index < Num; ++Index)
        {
            Body(Index);
        }
        return;
    }

    // About four batches per thread balances the load without handing out every index singly.
    const bool bUnbalanced = (Flags & EParallelForFlags::Unbalanced) != EParallelForFlags::None;
    const int32 NumThreads = NumWorkers + 1;
    const int32 BatchSize = bUnbalanced ? 1 : std::max(1, Num / (NumThreads * 4));
    // In 64 bits: Num + BatchSize overflows int32 for counts near its largest value.
    const int32 NumBatches = static_cast<int32>((int64(Num) + BatchSize - 1) / BatchSize);
    const int32 NumHelpers = std::min(NumWorkers, NumBatches - 1);

    // Unbalanced work is handed out an index at a time from one range: no thread keeps rows.
    const int32 NumRanges = bUnbalanced ? 1 : std::min(NumThreads, NumBatches);
    auto State = std::make_shared<FParallelForState>(Num, BatchSize, NumRanges, Body);
    if (NumHelpers > 0)
    {
        FWorkerThreadPool::EnqueueCopies(NumHelpers, [State] { State->Work(SlotOfCurrentThread(State->NumRanges)); });
    }
    State->Work(SlotOfCurrentThread(NumRanges));
    State->WaitUntilDone();
}

void ParallelFor(int32 Num, TFunctionRef<void(int32)> Body, bool bForceSingleThread, bool bPumpRenderingThread)
{
    ParallelFor(Num, Body, bForceSingleThread ? EParallelForFlags::ForceSingleThread : EParallelForFlags::None);
}

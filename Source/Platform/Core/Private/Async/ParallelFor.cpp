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
struct FParallelForState
{
    FParallelForState(int32 InNum, int32 InBatchSize, TFunctionRef<void(int32)> InBody)
        : Num(InNum), BatchSize(InBatchSize), Body(InBody)
    {
    }

    const int32 Num;
    const int32 BatchSize;
    TFunctionRef<void(int32)> Body;
    std::atomic<int32> NextIndex{0};
    // Counted without the lock: only the thread that finishes the last index takes it, to wake
    // the waiting caller, so batches ending at once do not queue up on a mutex.
    std::atomic<int32> NumDone{0};
    std::mutex Mutex;
    std::condition_variable AllDone;

    // Claims and runs batches until none are left.
    void Work()
    {
        for (;;)
        {
            const int32 Start = NextIndex.fetch_add(BatchSize);
            if (Start >= Num)
            {
                return;
            }
            const int32 End = std::min(Num, Start + BatchSize);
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
    const int32 NumBatches = (Num + BatchSize - 1) / BatchSize;
    const int32 NumHelpers = std::min(NumWorkers, NumBatches - 1);

    auto State = std::make_shared<FParallelForState>(Num, BatchSize, Body);
    if (NumHelpers > 0)
    {
        FWorkerThreadPool::EnqueueCopies(NumHelpers, [State] { State->Work(); });
    }
    State->Work();
    State->WaitUntilDone();
}

void ParallelFor(int32 Num, TFunctionRef<void(int32)> Body, bool bForceSingleThread, bool bPumpRenderingThread)
{
    ParallelFor(Num, Body, bForceSingleThread ? EParallelForFlags::ForceSingleThread : EParallelForFlags::None);
}

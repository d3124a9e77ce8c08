#include "QVFlattenTeam.h"

#include "Async/WorkerThreadPool.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
/** How long the caller waits awake for the slices still running before it sleeps, in nanoseconds. */
constexpr uint64 MaxSpinNanoseconds = 100 * 1000;
/** Looks at the slices' progress that only pause the core; the later ones yield it. */
constexpr int32 NumPauseSpins = 64;

/**
 * Shared with the helper tasks, which may start after Run has returned: they then find no slice
 * left and never touch Body.
 */
struct FTeamState
{
    FTeamState(int32 InNumSlices, TFunctionRef<void(int32, int32)> InBody) : NumSlices(InNumSlices), Body(InBody) {}

    const int32 NumSlices;
    TFunctionRef<void(int32, int32)> Body;
    /** The next slice to hand out; every thread takes at most one past the last. */
    std::atomic<int32> NextSlice{0};
    std::atomic<int32> NumDone{0};
    /** Members handed out to helpers so far (the caller is member 0). */
    std::atomic<int32> NumMembers{0};
    std::mutex Mutex;
    std::condition_variable AllDone;

    void Work(int32 Member)
    {
        for (int32 Slice = NextSlice.fetch_add(1, std::memory_order_relaxed); Slice < NumSlices;
             Slice = NextSlice.fetch_add(1, std::memory_order_relaxed))
        {
            Body(Slice, Member);
            if (NumDone.fetch_add(1, std::memory_order_acq_rel) + 1 == NumSlices)
            {
                // Under the lock: the caller cannot be between its last look and its sleep.
                std::lock_guard Lock(Mutex);
                AllDone.notify_all();
            }
        }
    }

    bool IsDone() const { return NumDone.load(std::memory_order_acquire) == NumSlices; }

    void WaitUntilDone()
    {
        const uint64 SpinEnd = FPlatformTime::Cycles64() + MaxSpinNanoseconds;
        for (int32 Spin = 1; !IsDone(); ++Spin)
        {
            // The clock is read now and then only; a helper preempted mid-slice ends the spin.
            if ((Spin & 63) == 0 && FPlatformTime::Cycles64() > SpinEnd)
            {
                std::unique_lock Lock(Mutex);
                AllDone.wait(Lock, [this] { return IsDone(); });
                return;
            }
            if (Spin > NumPauseSpins)
            {
                // On a busy machine the helper running the last slice may be waiting for this core.
                FPlatformProcess::YieldThread();
                continue;
            }
#if defined(__SSE2__)
            _mm_pause();
#endif
        }
    }
};
} // namespace

void QVFlattenTeam::Run(int32 NumSlices, int32 NumHelpers, TFunctionRef<void(int32 Slice, int32 Member)> Body)
{
    if (NumSlices <= 0)
    {
        return;
    }
    NumHelpers = FMath::Min(NumHelpers, NumSlices - 1);
    if (NumHelpers <= 0)
    {
        for (int32 Slice = 0; Slice < NumSlices; ++Slice)
        {
            Body(Slice, 0);
        }
        return;
    }
    auto State = std::make_shared<FTeamState>(NumSlices, Body);
    FWorkerThreadPool::EnqueueCopies(NumHelpers,
                                     [State]
                                     {
                                         const int32 Member = State->NumMembers.fetch_add(1, std::memory_order_relaxed) + 1;
                                         State->Work(Member);
                                     });
    State->Work(0);
    State->WaitUntilDone();
}

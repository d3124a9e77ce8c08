/*
 * Runs render commands either on a dedicated rendering thread or at once on the caller, and keeps
 * a short log of command names. StartRenderingThread creates a runnable whose thread attaches to
 * the task graph's rendering queue and serves it until StopRenderingThread requests a return.
 * EnqueueUniqueRenderCommand and FlushRenderingCommands both use that queue, and its
 * first-in-first-out order is what lets a flush wait for everything queued before it. All the
 * thread bookkeeping lives in one process-wide state object, and GIsThreadedRendering decides
 * which path every call takes.
 */
#include "RenderingThread.h"

#include "Async/TaskGraphInterfaces.h"
#include "CoreGlobals.h"
#include "HAL/Event.h"
#include "HAL/PlatformTLS.h"
#include "HAL/Runnable.h"
#include "HAL/RunnableThread.h"
#include "RHI.h"

#include <memory>
#include <mutex>

DEFINE_LOG_CATEGORY_STATIC(LogRenderCore, Log, All)

std::atomic<bool> GIsThreadedRendering{false};
std::atomic<int32> GMaxTextureDimensions{16384};

FRHICommandListImmediate& FRHICommandListImmediate::Get()
{
    // A function-local static, built on the first call; C++ makes that first construction
    // thread-safe, so every command gets the same list.
    static FRHICommandListImmediate Instance;
    return Instance;
}

namespace
{
// Serves the rendering thread's task queue until asked to return.
class FRenderingThreadRunnable final : public FRunnable
{
public:
    // Runs on the new thread before Run, so the thread is bound to the rendering queue before any
    // task is taken from it.
    bool Init() override
    {
        FTaskGraphInterface::Get().AttachToThread(ENamedThreads::ActualRenderingThread);
        return true;
    }

    uint32 Run() override
    {
        // Blocks here, running queued tasks in order, until RequestReturn for this queue is
        // processed; Exit then detaches.
        FTaskGraphInterface::Get().ProcessThreadUntilRequestReturn(ENamedThreads::ActualRenderingThread);
        return 0;
    }

    void Exit() override { FTaskGraphInterface::Get().DetachFromThread(ENamedThreads::ActualRenderingThread); }
};

// Mutex guards only RecentNames; Runnable, Thread and ThreadId are set by StartRenderingThread and
// cleared by StopRenderingThread without it.
struct FRenderingThreadState
{
    std::mutex Mutex;
    std::unique_ptr<FRenderingThreadRunnable> Runnable;
    std::unique_ptr<FRunnableThread> Thread;
    std::atomic<uint32> ThreadId{0};
    TArray<FString> RecentNames;
};

FRenderingThreadState& State()
{
    // Allocated once and never deleted, so the state stays usable even for calls made while other
    // statics are being destroyed.
    static FRenderingThreadState* Instance = new FRenderingThreadState();
    return *Instance;
}

void RecordName(const TCHAR* Name)
{
    FRenderingThreadState& S = State();
    std::lock_guard Lock(S.Mutex);
    // Keeps at most 64 names: at 64 the oldest is dropped before the new one is appended, so the
    // newest is always last. A null Name is stored as an empty string.
    if (S.RecentNames.Num() >= 64)
    {
        S.RecentNames.RemoveAt(0);
    }
    S.RecentNames.Add(FString(Name ? Name : TEXT("")));
}
} // namespace

void StartRenderingThread()
{
    FRenderingThreadState& S = State();
    if (GIsThreadedRendering.load())
    {
        return;
    }
    S.Runnable = std::make_unique<FRenderingThreadRunnable>();
    S.Thread.reset(FRunnableThread::Create(S.Runnable.get(), TEXT("RenderThread")));
    checkf(S.Thread != nullptr, TEXT("StartRenderingThread: the rendering thread did not start"));
    // The id is stored before the flag is set, so any thread that sees GIsThreadedRendering true
    // also sees the thread's id in IsInRenderingThread.
    S.ThreadId.store(S.Thread->GetThreadID());
    GIsThreadedRendering.store(true);
}

void StopRenderingThread()
{
    FRenderingThreadState& S = State();
    if (!GIsThreadedRendering.load())
    {
        return;
    }
    // Waiting for the rendering thread from the rendering thread itself would never return.
    checkf(!IsInRenderingThread(), TEXT("StopRenderingThread called on the rendering thread"));
    // The thread returns once the commands queued before the request have run.
    FTaskGraphInterface::Get().RequestReturn(ENamedThreads::ActualRenderingThread);
    // The flag stays true until the thread has finished, so commands enqueued during the drain are
    // still queued rather than run inline.
    S.Thread->WaitForCompletion();
    GIsThreadedRendering.store(false);
    S.ThreadId.store(0);
    // The thread is released before the runnable it runs, which must outlive it.
    S.Thread.reset();
    S.Runnable.reset();
}

bool IsInRenderingThread()
{
    if (GIsThreadedRendering.load())
    {
        // Compares the caller's thread id with the stored rendering thread id.
        return FPlatformTLS::GetCurrentThreadId() == State().ThreadId.load();
    }
    return IsInGameThread();
}

void FlushRenderingCommands()
{
    if (!GIsThreadedRendering.load())
    {
        return;
    }
    if (IsInRenderingThread())
    {
        UE_LOG(LogRenderCore, Error, TEXT("FlushRenderingCommands: called on the rendering thread, which cannot wait on itself"));
        return;
    }
    // A manual-reset event stays signalled once triggered, so Wait returns even if the task runs
    // before Wait is reached; Done outlives the task because Wait blocks until it has run.
    FEventRef Done(EEventMode::ManualReset);
    FEvent* DoneEvent = Done.Get();
    FTaskGraphInterface::Get().QueueTask([DoneEvent] { DoneEvent->Trigger(); }, ENamedThreads::ActualRenderingThread);
    DoneEvent->Wait();
}

void EnqueueUniqueRenderCommand(const TCHAR* Name, TUniqueFunction<void(FRHICommandListImmediate&)> Command)
{
    // The name is logged whether the command is queued or run inline.
    RecordName(Name);
    // Inline when there is no rendering thread, or when the caller is that thread, where queueing
    // and then waiting would deadlock.
    if (!GIsThreadedRendering.load() || IsInRenderingThread())
    {
        Command(FRHICommandListImmediate::Get());
        return;
    }
    // The command is moved into the task, so it is owned by the queue until it runs.
    FTaskGraphInterface::Get().QueueTask([Cmd = MoveTemp(Command)]() mutable { Cmd(FRHICommandListImmediate::Get()); },
                                         ENamedThreads::ActualRenderingThread);
}

TArray<FString> GetRecentRenderCommandNames()
{
    FRenderingThreadState& S = State();
    std::lock_guard Lock(S.Mutex);
    // Returns a copy made under the lock, so the caller can read it while other threads keep
    // recording names.
    return S.RecentNames;
}

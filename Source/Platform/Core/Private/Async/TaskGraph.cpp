/*
 * Routes tasks either to the worker pool or to one of two named queues: one for the game thread,
 * and one that every other named thread accepted by the check shares. A named queue accepts tasks
 * only once it has a serving thread. The game thread's id comes from GGameThreadId, and the other
 * queue's id comes from AttachToThread. The serving thread runs its tasks in the order they were
 * queued. It runs them either until the queue is empty or until RequestReturn has been called and
 * the queue has emptied.
 */
#include "Async/TaskGraphInterfaces.h"

#include "Async/WorkerThreadPool.h"
#include "CoreGlobals.h"
#include "HAL/PlatformTLS.h"
#include "Misc/AssertionMacros.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace
{
// The queue of one named thread.
struct FNamedQueue
{
    mutable std::mutex Mutex;
    std::condition_variable TaskAvailable;
    // Tasks wait here in the order QueueTask pushed them; this deque and bReturnRequested are both
    // guarded by Mutex.
    std::deque<TUniqueFunction<void()>> Tasks;
    // Set by RequestReturn and cleared by ProcessThreadUntilRequestReturn as it leaves, so each
    // request ends one serving loop.
    bool bReturnRequested = false;
    // The serving thread's id; 0 when no thread serves the queue.
    std::atomic<uint32> AttachedThreadId{0};
};

// Never destroyed: tasks may be queued from static destructors.
FNamedQueue& QueueFor(ENamedThreads::Type Thread)
{
    static FNamedQueue* Queues = new FNamedQueue[2];
    checkf(ENamedThreads::IsNamedQueue(Thread), TEXT("Thread %d has no task queue"), static_cast<int32>(Thread));
    // Index 0 is the game thread's queue; every other named thread that passes the check maps to
    // index 1.
    return Queues[Thread == ENamedThreads::GameThread ? 0 : 1];
}

const TCHAR* DescribeNamedThread(ENamedThreads::Type Thread)
{
    return Thread == ENamedThreads::GameThread ? TEXT("game thread") : TEXT("rendering thread");
}

uint32 ServingThreadId(ENamedThreads::Type Thread)
{
    // The game thread is tracked through the global id rather than AttachedThreadId, which is why
    // AttachToThread hands it to SetGameThreadToCurrentThread.
    if (Thread == ENamedThreads::GameThread)
    {
        return GGameThreadId.load();
    }
    return QueueFor(Thread).AttachedThreadId.load();
}

void CheckCalledOnServingThread(ENamedThreads::Type Thread)
{
    checkf(ServingThreadId(Thread) == FPlatformTLS::GetCurrentThreadId(),
           TEXT("The %s's tasks can only be processed on that thread"), DescribeNamedThread(Thread));
}

// Takes the next task, or returns an empty function when the queue is empty.
TUniqueFunction<void()> PopTask(FNamedQueue& Queue)
{
    std::lock_guard Lock(Queue.Mutex);
    if (Queue.Tasks.empty())
    {
        // The empty function converts to false, which ends the loop in ProcessThreadUntilIdle.
        return nullptr;
    }
    TUniqueFunction<void()> Task = std::move(Queue.Tasks.front());
    Queue.Tasks.pop_front();
    return Task;
}
} // namespace

FTaskGraphInterface& FTaskGraphInterface::Get()
{
    static FTaskGraphInterface Instance;
    return Instance;
}

void FTaskGraphInterface::QueueTask(TUniqueFunction<void()> Task, ENamedThreads::Type Thread)
{
    check(Task);
    if (!ENamedThreads::IsNamedQueue(Thread))
    {
        // Any thread that is not a named queue goes to the worker pool, except UnusedAnchor, which
        // is rejected.
        checkf(Thread != ENamedThreads::UnusedAnchor, TEXT("AsyncTask to an invalid thread"));
        FWorkerThreadPool::Enqueue(std::move(Task));
        return;
    }
    // Checked before queueing, so a task sent to a rendering thread that has not attached fails at
    // once instead of waiting for an attach.
    checkf(ServingThreadId(Thread) != 0,
           TEXT("AsyncTask to the %s, but no thread has attached to it (no rendering thread is running)"),
           DescribeNamedThread(Thread));
    FNamedQueue& Queue = QueueFor(Thread);
    std::lock_guard Lock(Queue.Mutex);
    Queue.Tasks.push_back(std::move(Task));
    // Only the attached thread waits on this queue, so waking one waiter is enough.
    Queue.TaskAvailable.notify_one();
}

void FTaskGraphInterface::ProcessThreadUntilIdle(ENamedThreads::Type Thread)
{
    CheckCalledOnServingThread(Thread);
    FNamedQueue& Queue = QueueFor(Thread);
    // The lock is released before each task runs, so a task may queue more work to this same
    // thread. That work also runs in this call, because the loop stops only when a pop finds the
    // queue empty.
    while (TUniqueFunction<void()> Task = PopTask(Queue))
    {
        Task();
    }
}

void FTaskGraphInterface::ProcessThreadUntilRequestReturn(ENamedThreads::Type Thread)
{
    CheckCalledOnServingThread(Thread);
    FNamedQueue& Queue = QueueFor(Thread);
    for (;;)
    {
        TUniqueFunction<void()> Task;
        {
            std::unique_lock Lock(Queue.Mutex);
            // The predicate also covers a task or request that arrived before the wait began, and
            // it covers spurious wake-ups.
            Queue.TaskAvailable.wait(Lock, [&] { return Queue.bReturnRequested || !Queue.Tasks.empty(); });
            // Pending tasks win over a request: with three tasks queued and a request made, all
            // three run and the fourth pass returns.
            if (Queue.Tasks.empty())
            {
                // Tasks queued before the request have all run.
                Queue.bReturnRequested = false;
                return;
            }
            Task = std::move(Queue.Tasks.front());
            Queue.Tasks.pop_front();
        }
        Task();
    }
}

void FTaskGraphInterface::RequestReturn(ENamedThreads::Type Thread)
{
    FNamedQueue& Queue = QueueFor(Thread);
    std::lock_guard Lock(Queue.Mutex);
    // The flag stays set until a serving loop sees it, so a request made while no loop is running
    // ends the next ProcessThreadUntilRequestReturn once its queue is empty.
    Queue.bReturnRequested = true;
    Queue.TaskAvailable.notify_all();
}

void FTaskGraphInterface::AttachToThread(ENamedThreads::Type Thread)
{
    if (Thread == ENamedThreads::GameThread)
    {
        SetGameThreadToCurrentThread();
        return;
    }
    QueueFor(Thread).AttachedThreadId.store(FPlatformTLS::GetCurrentThreadId());
}

void FTaskGraphInterface::DetachFromThread(ENamedThreads::Type Thread)
{
    checkf(Thread != ENamedThreads::GameThread, TEXT("The game thread cannot detach from its queue"));
    QueueFor(Thread).AttachedThreadId.store(0);
}

int32 FTaskGraphInterface::GetNumQueuedTasks(ENamedThreads::Type Thread) const
{
    const FNamedQueue& Queue = QueueFor(Thread);
    std::lock_guard Lock(Queue.Mutex);
    return static_cast<int32>(Queue.Tasks.size());
}

int32 FTaskGraphInterface::GetNumWorkerThreads() const
{
    return FWorkerThreadPool::GetNumWorkers();
}

ENamedThreads::Type FTaskGraphInterface::GetCurrentThreadIfKnown() const
{
    const uint32 Current = FPlatformTLS::GetCurrentThreadId();
    // A thread attached to neither queue is reported as AnyThread.
    if (Current == ServingThreadId(ENamedThreads::GameThread))
    {
        return ENamedThreads::GameThread;
    }
    if (Current == ServingThreadId(ENamedThreads::ActualRenderingThread))
    {
        return ENamedThreads::ActualRenderingThread;
    }
    return ENamedThreads::AnyThread;
}

void AsyncTask(ENamedThreads::Type Thread, TUniqueFunction<void()> Function)
{
    FTaskGraphInterface::Get().QueueTask(std::move(Function), Thread);
}

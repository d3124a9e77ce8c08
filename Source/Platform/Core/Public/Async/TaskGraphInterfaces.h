#pragma once

// Named-thread task queues. AsyncTask(ENamedThreads::GameThread, Work) queues Work for the game
// thread from any thread -- never running it inline, even when called on the game thread -- and
// the game thread runs it when it pumps with
// FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread). AsyncTask to any
// of the Any* threads runs the work on the worker pool. The rendering thread's queue works like
// the game thread's once a thread has attached to it (AttachToThread); queueing to it before that
// is a fatal error.

#include "HAL/Platform.h"
#include "Templates/Function.h"

namespace ENamedThreads
{
enum Type : int32
{
    UnusedAnchor = -1,
    GameThread = 0,
    ActualRenderingThread,
    AnyThread,
    AnyBackgroundThreadNormalTask,
    AnyHiPriThreadNormalTask,
    AnyHiPriThreadHiPriTask,
    AnyNormalThreadNormalTask,
    AnyNormalThreadHiPriTask,
    AnyBackgroundHiPriTask,
};

// True for the threads that have their own queue (the game and rendering threads).
constexpr bool IsNamedQueue(Type Thread)
{
    return Thread == GameThread || Thread == ActualRenderingThread;
}
} // namespace ENamedThreads

class CORE_API FTaskGraphInterface
{
public:
    static FTaskGraphInterface& Get();

    // Queues Task for Thread (see AsyncTask).
    void QueueTask(TUniqueFunction<void()> Task, ENamedThreads::Type Thread);

    // Runs Thread's queue on the calling thread, which must be that thread, in FIFO order until
    // it is empty -- tasks queued by those tasks run in the same call. A task that always queues
    // another keeps this call from returning.
    void ProcessThreadUntilIdle(ENamedThreads::Type Thread);

    // Runs Thread's queue on the calling thread, waiting for new tasks, until RequestReturn.
    void ProcessThreadUntilRequestReturn(ENamedThreads::Type Thread);
    void RequestReturn(ENamedThreads::Type Thread);

    // Makes the calling thread the one that serves Thread's queue. The game thread is attached
    // from GGameThreadId; a rendering thread calls this before it pumps.
    void AttachToThread(ENamedThreads::Type Thread);
    // Lets a rendering thread that is ending detach; queueing to it then fails again.
    void DetachFromThread(ENamedThreads::Type Thread);

    // Tasks waiting in Thread's queue.
    int32 GetNumQueuedTasks(ENamedThreads::Type Thread) const;
    int32 GetNumWorkerThreads() const;
    // GameThread or ActualRenderingThread when called on one of them, else AnyThread.
    ENamedThreads::Type GetCurrentThreadIfKnown() const;

private:
    FTaskGraphInterface() = default;
};

CORE_API void AsyncTask(ENamedThreads::Type Thread, TUniqueFunction<void()> Function);

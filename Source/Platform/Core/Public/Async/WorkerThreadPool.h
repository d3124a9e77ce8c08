#pragma once

// The process-wide pool of worker threads behind Async, AsyncTask to the non-named threads and
// ParallelFor. It starts on first use with one worker per hardware thread minus one (at least
// two), runs queued work in the order it was queued, and is shut down at process exit: queued
// work is finished, then every worker and dedicated thread is joined.

#include "HAL/Platform.h"
#include "Templates/Function.h"

class CORE_API FWorkerThreadPool
{
public:
    // Queues Work for a worker thread. After shutdown, Work runs on the calling thread instead.
    static void Enqueue(TUniqueFunction<void()> Work);
    // Queues Count copies of Work at once (one lock, the workers woken after it is let go, so none
    // of them waits on it at once). After shutdown, the copies run on the calling thread instead.
    static void EnqueueCopies(int32 Count, const TFunction<void()>& Work);
    // Runs Work on a thread of its own, named Name. The thread is joined when it has finished
    // (lazily) or at shutdown.
    static void StartDedicatedThread(TUniqueFunction<void()> Work, const TCHAR* Name);

    static int32 GetNumWorkers();
    // True on a worker thread of the pool.
    static bool IsWorkerThread();
    // The calling worker's number (0 to GetNumWorkers() - 1, kept for the worker's life), or
    // INDEX_NONE off the pool.
    static int32 GetCurrentWorkerIndex();
    // Finishes queued work and joins every thread. Runs at process exit; safe to call earlier or
    // more than once.
    static void Shutdown();
};

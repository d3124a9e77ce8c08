#pragma once

#include "CoreMinimal.h"
#include "HAL/Runnable.h"

#include <atomic>

class FEvent;
class FRunnableThread;
class FQVWorkerSingleThreadRunnable;

/**
 * The base of every long-lived thread of the plugin: runs DoWork once per loop iteration with a
 * 1 ms sleep between steps, and can pause (block on RunSemaphore) until somebody wakes it.
 *
 * The thread is started in a second step once the object is complete (StartThread, or MakeWorker
 * which builds and starts in one call), so no step ever runs on a partly built subclass. Every
 * subclass destructor calls RequestShutdownAndWait first. Owners hold workers through shared
 * pointers; the last reference must not be released on the worker thread itself.
 */
class QUORVIN_API FQVBaseWorker : public FRunnable
{
public:
    FQVBaseWorker();
    virtual ~FQVBaseWorker() override;

    FQVBaseWorker(const FQVBaseWorker&) = delete;
    FQVBaseWorker& operator=(const FQVBaseWorker&) = delete;

    /** Builds a worker and starts its thread once it is complete. */
    template <typename TWorker, typename... ArgTypes>
    static TSharedPtr<TWorker> MakeWorker(ArgTypes&&... Args)
    {
        TSharedPtr<TWorker> Worker = MakeShared<TWorker>(std::forward<ArgTypes>(Args)...);
        Worker->StartThread();
        return Worker;
    }

    /** Starts the thread, named QuorvinWorker_<n>, at below-normal priority. Once only. */
    void StartThread();

    //~ FRunnable
    virtual bool Init() override;
    virtual uint32 Run() override;
    virtual void Stop() override;
    virtual void Exit() override;
    /**
     * The interface that runs one step per Tick on the calling thread (for driving the worker
     * without its thread); made on the first call, owned by the worker, the same one afterwards.
     */
    virtual FSingleThreadRunnable* GetSingleThreadInterface() override;

    /** The thread blocks before its next step until Wake (or Stop). */
    void Pause() { bPauseRequested.exchange(1); }
    /** Clears the pause request and releases a blocked thread. */
    void Wake();

    bool IsStopRequested() const { return bStopRequested.load() != 0; }
    bool IsPauseRequested() const { return bPauseRequested.load() != 0; }
    bool IsWaiting() const { return bWaiting.load() != 0; }
    bool IsFinished() const { return bFinished.load() != 0; }
    bool IsInWorkerThread() const;
    /** A thread was started and has not been shut down; asked on the owning thread. */
    bool HasThread() const { return Thread != nullptr; }

    const FString& GetThreadName() const { return ThreadName; }

    /**
     * Stops the loop and waits for the thread to end, blocking without spinning. Must not run on
     * the worker thread: a worker cannot wait for itself, so that fails a check.
     */
    void RequestShutdownAndWait();

protected:
    /** One unit of work on the worker thread; empty in the base. */
    virtual void DoWork() {}

private:
    friend class FQVWorkerSingleThreadRunnable;

    FRunnableThread* Thread = nullptr;
    /** Made by the first GetSingleThreadInterface, from any thread; deleted with the worker. */
    std::atomic<FQVWorkerSingleThreadRunnable*> SingleThreadInterface{nullptr};
    FEvent* RunSemaphore = nullptr;
    FString ThreadName;
    /** Id of the thread running Run, 0 while none runs; IsInWorkerThread compares against it. */
    std::atomic<uint32> WorkerThreadId{0};

    std::atomic<int32> bStopRequested{0};
    std::atomic<int32> bPauseRequested{0};
    std::atomic<int32> bWaiting{0};
    std::atomic<int32> bFinished{0};
};

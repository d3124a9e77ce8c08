/*
 * Runs queued work on a fixed set of pool worker threads and runs long work on dedicated threads,
 * all owned by one lazily created FPool. Enqueue and EnqueueCopies push onto one shared deque
 * under a mutex, and workers pop and run the entries in order. Each worker records its index in
 * thread-local storage for GetCurrentWorkerIndex; any other thread reads INDEX_NONE. Once Shutdown
 * has begun, work handed in runs at once on the caller's thread instead of being queued. Shutdown
 * joins every worker and dedicated thread.
 */
#include "Async/WorkerThreadPool.h"

#include "Containers/UnrealString.h"
#include "HAL/PlatformProcess.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
thread_local bool bIsPoolWorker = false;
thread_local int32 CurrentWorkerIndex = INDEX_NONE;

void NameCurrentThread(const std::string& Name)
{
    // Linux limits a thread name to 15 characters plus the terminator, so longer names are cut
    // rather than rejected.
    pthread_setname_np(pthread_self(), Name.substr(0, 15).c_str());
}

struct FDedicatedThread
{
    std::thread Thread;
    // The thread keeps its own reference to the flag, and ReapFinishedDedicated reads it to find
    // the threads whose work has ended.
    std::shared_ptr<std::atomic<bool>> bFinished = std::make_shared<std::atomic<bool>>(false);
};

// Created on first use and never destroyed; its threads are joined by an exit handler, before
// the statics that existed when the pool started are destroyed.
class FPool
{
public:
    static FPool& Get()
    {
        static FPool* Pool = []
        {
            FPool* Created = new FPool;
            // Registered after the pool exists, so the handler's call to Get returns this same
            // pool rather than creating one.
            std::atexit([] { FPool::Get().Shutdown(); });
            return Created;
        }();
        return *Pool;
    }

    int32 NumWorkers() const { return static_cast<int32>(Workers.size()); }

    void Enqueue(TUniqueFunction<void()> Work)
    {
        {
            std::lock_guard Lock(Mutex);
            if (!bShuttingDown)
            {
                Queue.push_back(std::move(Work));
                WorkAvailable.notify_one();
                return;
            }
        }
        // Runs outside the lock, on the caller, when the pool is shutting down, so work handed in
        // late still runs.
        Work();
    }

    void EnqueueCopies(int32 Count, const TFunction<void()>& Work)
    {
        bool bQueued = false;
        {
            std::lock_guard Lock(Mutex);
            if (!bShuttingDown)
            {
                for (int32 Copy = 0; Copy < Count; ++Copy)
                {
                    // All copies go in under one lock; for example, a Count of 3 pushes three
                    // copies of Work and later wakes three workers.
                    Queue.push_back(TUniqueFunction<void()>(Work));
                }
                bQueued = true;
            }
        }
        for (int32 Copy = 0; Copy < Count; ++Copy)
        {
            if (bQueued)
            {
                WorkAvailable.notify_one();
            }
            else
            {
                // During shutdown the caller runs all Count copies itself, one after another.
                Work();
            }
        }
    }

    void StartDedicated(TUniqueFunction<void()> Work, std::string Name)
    {
        std::lock_guard Lock(Mutex);
        if (bShuttingDown)
        {
            Work();
            return;
        }
        // Joining finished threads here keeps Dedicated from growing with every thread started.
        ReapFinishedDedicated();
        FDedicatedThread& Entry = Dedicated.emplace_back();
        Entry.Thread = std::thread(
            [Work = std::move(Work), Name = std::move(Name), bFinished = Entry.bFinished]() mutable
            {
                NameCurrentThread(Name);
                Work();
                bFinished->store(true);
            });
    }

    void Shutdown()
    {
        std::list<FDedicatedThread> DedicatedToJoin;
        {
            std::lock_guard Lock(Mutex);
            // A second call returns at once, so the exit handler and an explicit Shutdown can both
            // run.
            if (bShuttingDown)
            {
                return;
            }
            bShuttingDown = true;
            WorkAvailable.notify_all();
            // The threads are joined after the lock is released, because workers still take Mutex
            // to drain the queue before they end.
            DedicatedToJoin.swap(Dedicated);
        }
        for (std::thread& Worker : Workers)
        {
            Worker.join();
        }
        for (FDedicatedThread& Entry : DedicatedToJoin)
        {
            Entry.Thread.join();
        }
    }

private:
    FPool()
    {
        // There are at least two workers: 8 cores give 7 workers, and 1 or 2 cores give 2.
        const int32 Count = std::max(2, FPlatformProcess::NumberOfCores() - 1);
        for (int32 Index = 0; Index < Count; ++Index)
        {
            Workers.emplace_back([this, Index] { WorkerLoop(Index); });
        }
    }

    void WorkerLoop(int32 Index)
    {
        bIsPoolWorker = true;
        CurrentWorkerIndex = Index;
        NameCurrentThread("PoolWorker " + std::to_string(Index));
        for (;;)
        {
            TUniqueFunction<void()> Work;
            {
                std::unique_lock Lock(Mutex);
                WorkAvailable.wait(Lock, [this] { return bShuttingDown || !Queue.empty(); });
                // Queued work is finished before the workers end.
                if (Queue.empty())
                {
                    return;
                }
                Work = std::move(Queue.front());
                Queue.pop_front();
            }
            Work();
        }
    }

    // Called with Mutex held.
    void ReapFinishedDedicated()
    {
        for (auto It = Dedicated.begin(); It != Dedicated.end();)
        {
            if (It->bFinished->load())
            {
                It->Thread.join();
                // erase returns the next entry, so the iterator stays valid without being
                // advanced.
                It = Dedicated.erase(It);
            }
            else
            {
                ++It;
            }
        }
    }

    std::mutex Mutex;
    std::condition_variable WorkAvailable;
    std::deque<TUniqueFunction<void()>> Queue;
    bool bShuttingDown = false;
    std::vector<std::thread> Workers;
    std::list<FDedicatedThread> Dedicated;
};
} // namespace

void FWorkerThreadPool::Enqueue(TUniqueFunction<void()> Work)
{
    FPool::Get().Enqueue(std::move(Work));
}

void FWorkerThreadPool::EnqueueCopies(int32 Count, const TFunction<void()>& Work)
{
    FPool::Get().EnqueueCopies(Count, Work);
}

void FWorkerThreadPool::StartDedicatedThread(TUniqueFunction<void()> Work, const TCHAR* Name)
{
    FPool::Get().StartDedicated(std::move(Work), FString(Name ? Name : TEXT("Dedicated")).ToUTF8());
}

int32 FWorkerThreadPool::GetNumWorkers()
{
    return FPool::Get().NumWorkers();
}

bool FWorkerThreadPool::IsWorkerThread()
{
    return bIsPoolWorker;
}

int32 FWorkerThreadPool::GetCurrentWorkerIndex()
{
    return CurrentWorkerIndex;
}

void FWorkerThreadPool::Shutdown()
{
    FPool::Get().Shutdown();
}

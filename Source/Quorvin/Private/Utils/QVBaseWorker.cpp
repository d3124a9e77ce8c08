#include "Utils/QVBaseWorker.h"

#include "Debug/QVLogUtils.h"
#include "HAL/Event.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTLS.h"
#include "HAL/RunnableThread.h"
#include "Utils/QVUtils.h"
#include "Utils/QVWorkerSingleThreadRunnable.h"

namespace
{
// Platforms that can report having no threads say so; the others always have them.
template <typename TPlatformProcess>
bool SupportsMultithreading()
{
    if constexpr (requires { TPlatformProcess::SupportsMultithreading(); })
    {
        return TPlatformProcess::SupportsMultithreading();
    }
    else
    {
        return true;
    }
}
} // namespace

FQVBaseWorker::FQVBaseWorker()
{
    if (!SupportsMultithreading<FPlatformProcess>())
    {
        return;
    }
    RunSemaphore = FPlatformProcess::GetSynchEventFromPool(false);
    // Named here so that names follow the order in which workers are made.
    ThreadName = QVUtils::GenUniqueName(TEXT("QuorvinWorker")).ToString();
}

FQVBaseWorker::~FQVBaseWorker()
{
    RequestShutdownAndWait();
    if (RunSemaphore)
    {
        FPlatformProcess::ReturnSynchEventToPool(RunSemaphore);
        RunSemaphore = nullptr;
    }
    delete SingleThreadInterface.exchange(nullptr);
}

void FQVBaseWorker::StartThread()
{
    if (Thread || !SupportsMultithreading<FPlatformProcess>())
    {
        return;
    }
    Thread = FRunnableThread::Create(this, *ThreadName, 0, TPri_BelowNormal);
}

bool FQVBaseWorker::Init()
{
    return true;
}

uint32 FQVBaseWorker::Run()
{
    WorkerThreadId.store(FPlatformTLS::GetCurrentThreadId());
    bFinished.exchange(0);
    if (SupportsMultithreading<FPlatformProcess>())
    {
        if (!RunSemaphore)
        {
            QVLogUtils::Error(TEXT("ERROR :: FQVBaseWorker::Run() :: RunSemaphore is nullptr. Shutting down thread."));
        }
        else
        {
            while (!IsStopRequested())
            {
                if (IsPauseRequested())
                {
                    bWaiting.exchange(1);
                    RunSemaphore->Wait();
                    bWaiting.exchange(0);
                }
                else
                {
                    // The 1 ms between steps ends early when somebody wakes the worker: a sleep
                    // would leave new work waiting out the sleep (far longer than 1 ms on a loaded
                    // machine) although the producer said it is there.
                    RunSemaphore->Wait(1);
                }
                // A stop that arrived during the wait or the sleep starts no further step.
                if (IsStopRequested())
                {
                    break;
                }
                DoWork();
            }
        }
    }
    bFinished.exchange(1);
    return 0;
}

void FQVBaseWorker::Stop()
{
    bStopRequested.exchange(1);
    bPauseRequested.exchange(0);
    if (RunSemaphore)
    {
        RunSemaphore->Trigger();
    }
}

void FQVBaseWorker::Exit()
{
}

FSingleThreadRunnable* FQVBaseWorker::GetSingleThreadInterface()
{
    FQVWorkerSingleThreadRunnable* Existing = SingleThreadInterface.load();
    if (Existing)
    {
        return Existing;
    }
    // Two first calls may race: the one that loses frees its copy and returns the winner's.
    FQVWorkerSingleThreadRunnable* Made = new FQVWorkerSingleThreadRunnable(this);
    if (SingleThreadInterface.compare_exchange_strong(Existing, Made))
    {
        return Made;
    }
    delete Made;
    return Existing;
}

void FQVBaseWorker::Wake()
{
    bPauseRequested.exchange(0);
    if (RunSemaphore)
    {
        RunSemaphore->Trigger();
    }
}

bool FQVBaseWorker::IsInWorkerThread() const
{
    const uint32 Id = WorkerThreadId.load();
    return Id != 0 && Id == FPlatformTLS::GetCurrentThreadId();
}

void FQVBaseWorker::RequestShutdownAndWait()
{
    if (!Thread)
    {
        return;
    }
    checkf(!IsInWorkerThread(),
           TEXT("FQVBaseWorker::RequestShutdownAndWait() :: Worker %s cannot shut itself down: its last reference was released on its own thread."),
           *ThreadName);
    // The run event is auto-reset: a trigger that finds no waiter stays signalled, so the thread
    // cannot miss it whether it is waiting now or about to wait. Kill then blocks until it ends.
    Stop();
    Thread->Kill(true);
    delete Thread;
    Thread = nullptr;
    WorkerThreadId.store(0);
}

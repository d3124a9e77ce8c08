#include "QVTestWorkers.h"

#include <thread>

void FQVTestGate::Open()
{
    // Notified under the lock: a woken step may end its worker, and the gate with it, as soon as
    // it can take the lock.
    std::lock_guard<std::mutex> Lock(Mutex);
    bOpen = true;
    Changed.notify_all();
}

void FQVTestGate::Close()
{
    std::lock_guard<std::mutex> Lock(Mutex);
    bOpen = false;
}

void FQVTestGate::Wait()
{
    std::unique_lock<std::mutex> Lock(Mutex);
    Changed.wait(Lock, [this] { return bOpen; });
}

bool QVWaitFor(const std::function<bool()>& Condition, double Seconds)
{
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
    while (!Condition())
    {
        if (std::chrono::steady_clock::now() > Deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

FQVCountingWorker::FQVCountingWorker(bool bStartPaused, std::shared_ptr<std::atomic<int32>> InOutlivingSteps)
    : OutlivingSteps(std::move(InOutlivingSteps))
{
    if (bStartPaused)
    {
        Pause();
    }
    else if (HasThread())
    {
        // Started by the base already: its first step comes before the object is marked
        // complete, whatever the machine's load.
        QVWaitFor([this] { return Steps.load() > 0; });
    }
    bBuilt = true;
}

FQVCountingWorker::~FQVCountingWorker()
{
    RequestShutdownAndWait();
}

void FQVCountingWorker::DoWork()
{
    if (!bBuilt)
    {
        bSawPartlyBuilt = true;
    }
    if (!IsInWorkerThread())
    {
        bStepOutsideWorkerThread = true;
    }
    bInsideStep = true;
    StepGate.Wait();
    bInsideStep = false;
    ++Steps;
    if (OutlivingSteps)
    {
        ++*OutlivingSteps;
    }
    if (bPauseAfterStep)
    {
        Pause();
    }
    if (OnStep)
    {
        OnStep();
    }
}

#include "QVTestWorkers.h"

#include "HAL/PlatformProcess.h"

#include <thread>

void FQVTestGate::Open()
{
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        bOpen = true;
    }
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

FQVCountingWorker::FQVCountingWorker(bool bStartPaused, float BuildDelaySeconds,
                                     std::shared_ptr<std::atomic<int32>> InOutlivingSteps)
    : OutlivingSteps(std::move(InOutlivingSteps))
{
    if (bStartPaused)
    {
        Pause();
    }
    if (BuildDelaySeconds > 0.0f)
    {
        FPlatformProcess::Sleep(BuildDelaySeconds);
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
    if (StepSeconds.load() > 0.0f)
    {
        FPlatformProcess::Sleep(StepSeconds.load());
    }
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

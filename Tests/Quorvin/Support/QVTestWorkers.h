#pragma once

// Workers for the worker-base tests: they count their steps and can hold a step open.

#include "CoreMinimal.h"
#include "Utils/QVBaseWorker.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <condition_variable>

/** A latch that a step can wait on and a test can open; opening is remembered. */
class FQVTestGate
{
public:
    void Open();
    void Close();
    void Wait();

private:
    std::mutex Mutex;
    std::condition_variable Changed;
    bool bOpen = true;
};

/** Polls Condition until it holds or Seconds pass; true when it held. The bound only catches a hang. */
bool QVWaitFor(const std::function<bool()>& Condition, double Seconds = 60.0);

class FQVCountingWorker : public FQVBaseWorker
{
public:
    /**
     * OutlivingSteps: also counts every step, and can be read after the worker is gone.
     * A thread that runs before the object is complete (it must not) is given its first step
     * while the constructor waits, so that the step sees the object partly built.
     */
    explicit FQVCountingWorker(bool bStartPaused = false, std::shared_ptr<std::atomic<int32>> InOutlivingSteps = nullptr);
    virtual ~FQVCountingWorker() override;

    std::atomic<int32> Steps{0};
    std::atomic<bool> bSawPartlyBuilt{false};
    std::atomic<bool> bStepOutsideWorkerThread{false};
    /** The step pauses the worker itself after counting. */
    std::atomic<bool> bPauseAfterStep{false};
    /** Set while a step waits on StepGate. */
    std::atomic<bool> bInsideStep{false};
    /** Steps wait here; open unless a test closes it. */
    FQVTestGate StepGate;
    /** Runs at the end of each step on the worker thread when set before the thread starts. */
    std::function<void()> OnStep;

protected:
    virtual void DoWork() override;

private:
    std::atomic<bool> bBuilt{false};
    const std::shared_ptr<std::atomic<int32>> OutlivingSteps;
};

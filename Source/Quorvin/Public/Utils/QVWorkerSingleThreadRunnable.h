#pragma once

#include "CoreMinimal.h"
#include "Misc/SingleThreadRunnable.h"

class FQVBaseWorker;

/**
 * Drives a worker without its thread: each Tick runs one work step of the worker on the calling
 * thread, unless the worker is paused. Made and owned by the worker (GetSingleThreadInterface).
 */
class QUORVIN_API FQVWorkerSingleThreadRunnable : public FSingleThreadRunnable
{
public:
    explicit FQVWorkerSingleThreadRunnable(FQVBaseWorker* InWorker) : Worker(InWorker) {}

    virtual void Tick() override;

private:
    FQVBaseWorker* Worker = nullptr;
};

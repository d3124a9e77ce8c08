/*
 * Each tick runs one step of the worker's work, skipped when there is no worker or a pause is
 * requested.
 */
#include "Utils/QVWorkerSingleThreadRunnable.h"

#include "Utils/QVBaseWorker.h"

void FQVWorkerSingleThreadRunnable::Tick()
{
    if (Worker && !Worker->IsPauseRequested())
    {
        Worker->DoWork();
    }
}

/*
 * A single process-wide lock, built on first use, that makes SDL subsystem starts run one at a
 * time across threads.
 */
#include "SDLSubsystemLock.h"

FCriticalSection& FSDLSubsystemLock::Get()
{
    static FCriticalSection Lock;
    return Lock;
}

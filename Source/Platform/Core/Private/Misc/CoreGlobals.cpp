/*
 * Holds process-wide engine state: a frame counter, the near clipping plane, the game thread's id
 * and an exit-request flag. Every value except the clipping plane is an atomic, so any thread may
 * read or set it.
 */
#include "CoreGlobals.h"

#include "HAL/PlatformTLS.h"
#include "Logging/LogMacros.h"

std::atomic<uint64> GFrameCounter{1};

float GNearClippingPlane = 10.0f;

// Dynamic initialisation runs on the thread that loads the Core library.
std::atomic<uint32> GGameThreadId{FPlatformTLS::GetCurrentThreadId()};

namespace
{
std::atomic<bool> bEngineExitRequested{false};
} // namespace

bool IsInGameThread()
{
    return FPlatformTLS::GetCurrentThreadId() == GGameThreadId.load(std::memory_order_relaxed);
}

void SetGameThreadToCurrentThread()
{
    GGameThreadId.store(FPlatformTLS::GetCurrentThreadId());
}

bool IsEngineExitRequested()
{
    return bEngineExitRequested.load();
}

void RequestEngineExit(const TCHAR* ReasonString)
{
    // A null reason is logged as "none" rather than handed to the format.
    UE_LOG(LogCore, Log, TEXT("Engine exit requested (reason: %s)"), ReasonString ? ReasonString : TEXT("none"));
    bEngineExitRequested.store(true);
}

void ResetEngineExitRequest()
{
    bEngineExitRequested.store(false);
}

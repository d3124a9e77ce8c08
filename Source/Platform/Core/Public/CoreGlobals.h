#pragma once

// Process-wide state of the engine layer: the frame counter, which thread is the game thread,
// whether the engine has been asked to exit, and the near clipping plane.

#include "HAL/Platform.h"

#include <atomic>

// The engine frame number: starts at 1 and is advanced once per frame by the engine loop (and by
// test harnesses that step frames). Atomic because worker threads read it to stamp their work;
// pass GFrameCounter.load() where a plain uint64 is needed (printf-style arguments, templates).
extern CORE_API std::atomic<uint64> GFrameCounter;

// The game thread's id (FPlatformTLS::GetCurrentThreadId). It is the thread that loads the Core
// library -- the process's main thread -- unless a host or test moves it with
// SetGameThreadToCurrentThread.
extern CORE_API std::atomic<uint32> GGameThreadId;

CORE_API bool IsInGameThread();
// Makes the calling thread the game thread.
CORE_API void SetGameThreadToCurrentThread();

CORE_API bool IsEngineExitRequested();
// Asks the engine loop to end; Reason is logged.
CORE_API void RequestEngineExit(const TCHAR* ReasonString);
// Clears the exit request (for hosts that run several sessions and for tests).
CORE_API void ResetEngineExitRequest();

// The distance of the near clipping plane from every camera, in world units (10 by default).
// Read once at start-up by whoever needs it; a host may set it before the engine starts.
extern CORE_API float GNearClippingPlane;

#pragma once

// Process-wide state of the engine layer: which thread is the game thread, and whether the
// engine has been asked to exit.

#include "HAL/Platform.h"

#include <atomic>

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

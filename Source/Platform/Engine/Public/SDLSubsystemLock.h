#pragma once

// SDL starts its subsystems (and its shared start-up work, such as its session-bus connection)
// without a lock of its own. A host may start SDL's video on a helper thread while the game
// thread opens the sound device: every caller of SDL_Init, SDL_InitSubSystem or SDL_AudioInit
// holds this lock for the call. SDL's video start and a window's making also add to SDL's hint
// list, which SDL reads without a lock (a sound device's thread reads it as it starts): a thread
// opening a window holds the lock throughout, and the sound device holds it until its thread has
// started.

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"

struct ENGINE_API FSDLSubsystemLock
{
    static FCriticalSection& Get();
};

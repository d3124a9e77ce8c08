#pragma once

// SDL starts its subsystems (and its shared start-up work, such as its session-bus connection)
// without a lock of its own. A host may start SDL's video on a helper thread while the game
// thread opens the sound device: every caller of SDL_Init, SDL_InitSubSystem or SDL_AudioInit
// holds this lock for the call, a window starting on a thread of its own holds it for its whole
// start, and the sound device until its thread has started (SDL's settings, which both read and
// write, have no lock of their own).

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"

struct ENGINE_API FSDLSubsystemLock
{
    static FCriticalSection& Get();
};

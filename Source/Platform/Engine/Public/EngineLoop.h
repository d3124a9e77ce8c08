#pragma once

// FEngineLoop: start-up, one frame at a time, and shut-down, for the host program and for tests.
//
//   PreInit   makes the calling thread the game thread
//   Init      makes GEngine (rooted) and initialises it
//   Tick      runs one frame: the game thread's queued tasks, the engine's tick, the frame
//             hooks (OnTick), the on-screen message times, the frame counter, and a garbage
//             collection
//   Exit      shuts the engine down and collects what it held
//
// Each step logs what it did under LogEngineLoop.

#include "CoreMinimal.h"
#include "UObject/Object.h"

ENGINE_API DECLARE_LOG_CATEGORY_EXTERN(LogEngineLoop, Log, All)

class UEngine;

class ENGINE_API FEngineLoop
{
public:
    FEngineLoop() = default;
    ~FEngineLoop();
    FEngineLoop(const FEngineLoop&) = delete;
    FEngineLoop& operator=(const FEngineLoop&) = delete;

    // Returns 0 on success, as the engine's loop does.
    int32 PreInit(const TCHAR* CommandLine = TEXT(""));
    // EngineClass must be UEngine or a child; 1 (with an error) otherwise.
    int32 Init(UClass* EngineClass = nullptr);
    void Tick(float DeltaSeconds);
    void Exit();

    bool IsInitialized() const { return bInitialized; }
    // Frames ticked since Init.
    uint64 GetNumTicks() const { return NumTicks; }

    // Called every frame with the frame's time, after the engine's tick and before the
    // garbage collection: the place for later subsystems (render command flushes, timers).
    TMulticastDelegate<void(float)> OnTick;

private:
    bool bPreInitialized = false;
    bool bInitialized = false;
    uint64 NumTicks = 0;
};

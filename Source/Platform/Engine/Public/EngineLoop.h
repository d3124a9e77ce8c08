#pragma once

// FEngineLoop: start-up, one frame at a time, and shut-down, for the host program and for tests.
//
//   PreInit   makes the calling thread the game thread
//   Init      makes GEngine (rooted) and initialises it
//   Tick      runs one frame: the game thread's queued tasks, the engine's tick, the frame
//             hooks (OnTick), the on-screen message times, the frame counter, and a garbage
//             collection when one is due (see below). Tick(DeltaSeconds) runs it with a given frame time (tests, fixed
//             steps); Tick() is the host's real-time frame: it holds the frame rate under the
//             engine's cap ("t.MaxFPS"), measures the frame time on the clock, and records
//             whether frames wait for the display ("r.VSync")
//   Exit      shuts the engine down and collects what it held
//
// Garbage is collected on a schedule, not every frame (a collection walks every object, which
// would be most of a still frame's work): at the end of a frame in which objects were newly
// marked as garbage (destroyed actors, removed widgets, released render resources) or an earlier
// collection left objects waiting for their FinishDestroy, once GarbageCollectionObjectBudget
// objects were made since the last collection, and otherwise every
// GarbageCollectionIntervalSeconds of frame time. Code that needs unreferenced objects freed at
// once calls CollectGarbage() itself.
//
// Each step logs what it did under LogEngineLoop.

#include "CoreMinimal.h"
#include "UObject/Object.h"

ENGINE_API DECLARE_LOG_CATEGORY_EXTERN(LogEngineLoop, Log, All)

class IConsoleVariable;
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
    // One real-time frame: Tick(PaceFrame()).
    void Tick();
    // The wait before a frame. When the engine caps the frame rate at F frames per second, it
    // waits until 1 / F seconds have passed since the previous frame began; returns the time since
    // the previous frame began (since Init for the first), the real-time frame's time. A frame of a
    // fixed step paces itself with it too and ticks with its step instead.
    float PaceFrame();
    void Exit();

    // The frame-rate cap the last real-time frame ran under (0 uncapped).
    float GetMaxFPS() const { return MaxFPS; }
    // Whether the last real-time frame saw "r.VSync" on. There is no display to wait for here;
    // a host with one reads this when it presents.
    bool IsVSyncEnabled() const { return bVSyncEnabled; }

    // How Tick() waits out the rest of a capped frame: FPlatformProcess::Sleep unless replaced
    // (tests replace it to follow the waits on a clock of their own).
    TFunction<void(double Seconds)> FrameWait;

    bool IsInitialized() const { return bInitialized; }
    // Frames ticked since Init.
    uint64 GetNumTicks() const { return NumTicks; }

    // Called every frame with the frame's time, after the engine's tick and before the
    // garbage collection: the place for later subsystems (render command flushes, timers).
    TMulticastDelegate<void(float)> OnTick;

    // The collection schedule: frame time (the frames' DeltaSeconds, so fixed-step tests follow
    // it exactly) between collections when nothing else makes one due, and the number of objects
    // made since the last collection that makes one due.
    double GarbageCollectionIntervalSeconds = 10.0;
    int32 GarbageCollectionObjectBudget = 1000;
    // Whether the end of this frame would collect.
    bool IsGarbageCollectionDue() const;

private:
    void CollectGarbageIfDue(float DeltaSeconds);

    bool bPreInitialized = false;
    bool bInitialized = false;
    uint64 NumTicks = 0;
    // When the previous real-time frame began (or Init ran); negative before Init.
    double LastFrameStart = -1.0;
    float MaxFPS = 0.0f;
    bool bVSyncEnabled = false;
    const IConsoleVariable* VSyncVariable = nullptr;
    double SecondsSinceCollection = 0.0;
    // GetNumCollections() when the schedule last looked: a change means someone else collected.
    int32 CollectionsSeen = 0;
};

/*
 * Runs the engine's lifetime. PreInit binds the game thread, and Init, which needs PreInit and may
 * run only once, makes a rooted engine object and publishes it as GEngine. Each Tick first drains
 * queued game-thread work and stamps every live world's delta time. It then ticks the engine and
 * advances the frame counter, and collects garbage when one of several budgets is met. The
 * parameterless Tick first paces the frame to the engine's tick-rate cap. Exit, also called by the
 * destructor, drains pending work, releases the engine and runs a final collection.
 */
#include "EngineLoop.h"

#include "Async/TaskGraphInterfaces.h"
#include "CoreGlobals.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "UObject/GarbageCollectionCounters.h"
#include "UObject/UObjectIterator.h"

DEFINE_LOG_CATEGORY(LogEngineLoop)

FEngineLoop::~FEngineLoop()
{
    if (bInitialized)
    {
        Exit();
    }
}

// Always returns 0; it only records the calling thread as the game thread and clears any earlier
// exit request.
int32 FEngineLoop::PreInit(const TCHAR* CommandLine)
{
    SetGameThreadToCurrentThread();
    ResetEngineExitRequest();
    bPreInitialized = true;
    UE_LOG(LogEngineLoop, Display, TEXT("PreInit: game thread is %u; command line \"%s\""),
           GGameThreadId.load(), CommandLine ? CommandLine : TEXT(""));
    return 0;
}

int32 FEngineLoop::Init(UClass* EngineClass)
{
    checkf(bPreInitialized, TEXT("FEngineLoop::Init before PreInit"));
    checkf(!bInitialized && GEngine == nullptr, TEXT("FEngineLoop::Init: an engine is already running"));
    UClass* Class = EngineClass ? EngineClass : UEngine::StaticClass();
    UEngine* Engine = NewObject<UEngine>(GetTransientPackage(), Class, FName(TEXT("Engine")));
    if (Engine == nullptr)
    {
        UE_LOG(LogEngineLoop, Error, TEXT("Init: could not make the engine object of class %s"), *Class->GetName());
        // On failure GEngine stays null and bInitialized false, so Init may be tried again.
        return 1;
    }
    // Rooted so garbage collection keeps the engine for as long as GEngine points at it; Exit
    // removes it from the root.
    Engine->AddToRoot();
    GEngine = Engine;
    GEngine->Init();
    bInitialized = true;
    NumTicks = 0;
    SecondsSinceCollection = 0.0;
    // Snapshot of the collection count, so collections made before Init do not restart the
    // schedule on the first tick.
    CollectionsSeen = GetNumCollections();
    LastFrameStart = FPlatformTime::Seconds();
    UE_LOG(LogEngineLoop, Display, TEXT("Init: engine %s started at frame %llu"), *Class->GetName(),
           static_cast<unsigned long long>(GFrameCounter.load()));
    return 0;
}

void FEngineLoop::Tick(float DeltaSeconds)
{
    checkf(bInitialized, TEXT("FEngineLoop::Tick before Init"));
    check(IsInGameThread());
    // Work queued for the game thread runs before the worlds and engine tick.
    FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    for (UWorld* World : UWorld::GetAllWorlds())
    {
        // A world marked as garbage is on its way out and ticks no more.
        if (IsValid(World))
        {
            World->DeltaTimeSeconds = DeltaSeconds;
        }
    }
    GEngine->Tick(DeltaSeconds, false);
    OnTick.Broadcast(DeltaSeconds);
    GEngine->TickOnScreenDebugMessages(DeltaSeconds);
    // The frame counter advances only after the engine tick and OnTick, so both still see the
    // current frame's number.
    ++GFrameCounter;
    ++NumTicks;
    CollectGarbageIfDue(DeltaSeconds);
}

// Negative deltas are clamped to zero, so a clock that steps back cannot shorten the interval
// already accumulated.
void FEngineLoop::CollectGarbageIfDue(float DeltaSeconds)
{
    // A collection made elsewhere (a test, a level change) restarts the schedule.
    if (GetNumCollections() != CollectionsSeen)
    {
        SecondsSinceCollection = 0.0;
    }
    SecondsSinceCollection += FMath::Max(static_cast<double>(DeltaSeconds), 0.0);
    if (!IsGarbageCollectionDue())
    {
        // The count is recorded even when no collection runs, so a collection made elsewhere
        // before the next call is noticed and resets the timer.
        CollectionsSeen = GetNumCollections();
        return;
    }
    CollectGarbage();
    CollectionsSeen = GetNumCollections();
    SecondsSinceCollection = 0.0;
}

bool FEngineLoop::IsGarbageCollectionDue() const
{
    // Any one condition is enough: pending garbage marks, objects waiting to finish destroying,
    // the object-creation budget reached, or the time interval elapsed.
    return GetNumGarbageMarksSinceCollection() > 0 || GetNumObjectsAwaitingFinishDestroy() > 0 ||
           GetNumObjectsCreatedSinceCollection() >= GarbageCollectionObjectBudget ||
           SecondsSinceCollection >= GarbageCollectionIntervalSeconds;
}

void FEngineLoop::Tick()
{
    checkf(bInitialized, TEXT("FEngineLoop::Tick before Init"));
    Tick(PaceFrame());
}

// Returns the seconds since the previous frame start, measured after any wait. Example: with a cap
// of 60 and 5 ms elapsed, FrameEnd lies about 11.7 ms ahead, so the wait is about 11.7 ms and the
// delta about 16.7 ms. The VSync state is only tracked and logged here and does not change the
// wait.
float FEngineLoop::PaceFrame()
{
    checkf(bInitialized, TEXT("FEngineLoop::PaceFrame before Init"));
    const float NewMaxFPS = GEngine->GetMaxTickRate(0.0f, false);
    if (NewMaxFPS != MaxFPS)
    {
        UE_LOG(LogEngineLoop, Log, TEXT("Frame rate cap: %g frames per second (0 uncapped)"), double(NewMaxFPS));
        MaxFPS = NewMaxFPS;
    }
    // Console variables are never removed: once found, the variable is kept.
    if (VSyncVariable == nullptr)
    {
        VSyncVariable = IConsoleManager::Get().FindConsoleVariable(TEXT("r.VSync"));
    }
    const bool bNewVSync = VSyncVariable != nullptr && VSyncVariable->GetInt() != 0;
    if (bNewVSync != bVSyncEnabled)
    {
        UE_LOG(LogEngineLoop, Log, TEXT("VSync %s"), bNewVSync ? TEXT("on") : TEXT("off"));
        bVSyncEnabled = bNewVSync;
    }

    double Now = FPlatformTime::Seconds();
    if (MaxFPS > 0.0f)
    {
        const double FrameEnd = LastFrameStart + 1.0 / MaxFPS;
        if (FrameEnd > Now)
        {
            // A FrameWait hook, when set, replaces the platform sleep.
            if (FrameWait)
            {
                FrameWait(FrameEnd - Now);
            }
            else
            {
                FPlatformProcess::Sleep(static_cast<float>(FrameEnd - Now));
            }
            Now = FPlatformTime::Seconds();
        }
    }
    // A clock reading earlier than the last frame start yields a zero delta rather than a negative
    // one.
    const double DeltaSeconds = FMath::Max(Now - LastFrameStart, 0.0);
    LastFrameStart = Now;
    return static_cast<float>(DeltaSeconds);
}

void FEngineLoop::Exit()
{
    // Returning early when not initialized lets an explicit Exit and the destructor both run
    // without a second teardown.
    if (!bInitialized)
    {
        return;
    }
    // Work queued for the game thread still runs, so nothing waits on it forever.
    FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    GEngine->PreExit();
    // The engine is unrooted and GEngine cleared before collecting, so the engine object itself
    // can be collected; the logged count is the drop in live objects.
    GEngine->RemoveFromRoot();
    GEngine = nullptr;
    bInitialized = false;
    const int32 Before = GetNumLiveObjects();
    CollectGarbage();
    UE_LOG(LogEngineLoop, Display, TEXT("Exit: engine stopped after %llu frames; %d objects collected"),
           static_cast<unsigned long long>(NumTicks), Before - GetNumLiveObjects());
}

#pragma once

// FTimerManager: the timers of one world. A timer calls its delegate once its first delay has
// passed, then (when looping) every Rate seconds. Timers advance only with the world's ticks.
// Setting a timer on a handle that holds one replaces it; a delegate whose object is gone is not
// called. Game thread only.

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"

DECLARE_DELEGATE(FTimerDelegate);

/** Names one timer of a timer manager; invalid until a timer is set on it. */
class ENGINE_API FTimerHandle
{
public:
    bool IsValid() const { return Id != 0; }
    void Invalidate() { Id = 0; }
    bool operator==(const FTimerHandle& Other) const { return Id == Other.Id; }

private:
    friend class FTimerManager;
    uint64 Id = 0;
};

class ENGINE_API FTimerManager
{
public:
    /**
     * Sets a timer on InOutHandle (replacing the one it names). Rate at or below 0 clears the
     * timer instead. InFirstDelay below 0 means Rate.
     */
    void SetTimer(FTimerHandle& InOutHandle, FTimerDelegate Delegate, float InRate, bool bInLoop, float InFirstDelay = -1.0f);
    /** Stops the timer and invalidates the handle. */
    void ClearTimer(FTimerHandle& InOutHandle);
    bool IsTimerActive(const FTimerHandle& Handle) const;
    /** Seconds until the timer fires next; -1 for no such timer. */
    float GetTimerRemaining(const FTimerHandle& Handle) const;
    int32 GetNumTimers() const { return Timers.Num(); }

    /** Advances every timer by DeltaTime and calls those that come due, soonest first. */
    void Tick(float DeltaTime);

private:
    struct FTimer
    {
        uint64 Id = 0;
        FTimerDelegate Delegate;
        float Rate = 0.0f;
        bool bLoop = false;
        double ExpireTime = 0.0;
    };

    int32 FindIndex(const FTimerHandle& Handle) const;

    TArray<FTimer> Timers;
    double InternalTime = 0.0;
    uint64 LastId = 0;
};

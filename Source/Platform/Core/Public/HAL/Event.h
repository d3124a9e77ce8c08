#pragma once

// A waitable event. An auto-reset event releases exactly one waiter per Trigger (or, with no
// waiter, the next thread to wait) and then resets itself; a manual-reset event releases every
// waiter, present and future, until Reset. Get events from FPlatformProcess::GetSynchEventFromPool
// or through FEventRef.

#include "HAL/Platform.h"
#include "Misc/Timespan.h"

#include <limits>

enum class EEventMode
{
    AutoReset,
    ManualReset
};

class CORE_API FEvent
{
public:
    static constexpr uint32 WaitForever = std::numeric_limits<uint32>::max();

    virtual ~FEvent() = default;

    virtual bool IsManualReset() const = 0;
    virtual void Trigger() = 0;
    virtual void Reset() = 0;
    // Waits up to WaitTimeMs milliseconds (WaitForever: no limit); returns whether the event was
    // triggered (false on timeout).
    virtual bool Wait(uint32 WaitTimeMs, bool bIgnoreThreadIdleStats = false) = 0;

    bool Wait() { return Wait(WaitForever); }
    bool Wait(const FTimespan& WaitTime)
    {
        const double Ms = WaitTime.GetTotalMilliseconds();
        return Wait(Ms <= 0.0 ? 0u : Ms >= WaitForever ? WaitForever - 1 : static_cast<uint32>(Ms));
    }
};

// Takes an event from the pool for the lifetime of the object.
class CORE_API FEventRef
{
public:
    explicit FEventRef(EEventMode Mode = EEventMode::AutoReset);
    ~FEventRef();
    FEventRef(const FEventRef&) = delete;
    FEventRef& operator=(const FEventRef&) = delete;

    FEvent* operator->() const { return Event; }
    FEvent& operator*() const { return *Event; }
    FEvent* Get() const { return Event; }

private:
    FEvent* Event;
};

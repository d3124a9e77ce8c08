/*
 * Hands out reusable wait/notify events built on a mutex, a condition variable and a triggered
 * flag. GetSynchEventFromPool pops a free event of the requested reset mode or makes a new one.
 * ReturnSynchEventToPool resets an event and pushes it onto the list for its mode, so the next
 * taker starts untriggered. Pooled events are kept, never deleted. FEventRef takes an event in its
 * constructor and gives it back in its destructor.
 */
#include "HAL/Event.h"
#include "HAL/PlatformProcess.h"
#include "Misc/AssertionMacros.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace
{
class FConditionEvent final : public FEvent
{
public:
    explicit FConditionEvent(bool bInManualReset) : bManualReset(bInManualReset) {}

    bool IsManualReset() const override { return bManualReset; }

    // A manual-reset event releases every waiter and stays set until Reset. An auto-reset event
    // wakes one waiter; if none is waiting, the flag stays set until the next Wait consumes it.
    void Trigger() override
    {
        std::lock_guard Lock(Mutex);
        bTriggered = true;
        if (bManualReset)
        {
            Condition.notify_all();
        }
        else
        {
            Condition.notify_one();
        }
    }

    void Reset() override
    {
        std::lock_guard Lock(Mutex);
        bTriggered = false;
    }

    bool Wait(uint32 WaitTimeMs, bool /*bIgnoreThreadIdleStats*/) override
    {
        std::unique_lock Lock(Mutex);
        const auto IsTriggered = [this] { return bTriggered; };
        bool bWasTriggered;
        // The predicate rechecks the flag, so a trigger that came before the wait returns at once
        // and spurious wakeups go back to sleep.
        if (WaitTimeMs == WaitForever)
        {
            Condition.wait(Lock, IsTriggered);
            bWasTriggered = true;
        }
        else
        {
            bWasTriggered = Condition.wait_for(Lock, std::chrono::milliseconds(WaitTimeMs), IsTriggered);
        }
        // An auto-reset event is consumed by the one waiter it releases.
        if (bWasTriggered && !bManualReset)
        {
            bTriggered = false;
        }
        return bWasTriggered;
    }

private:
    const bool bManualReset;
    std::mutex Mutex;
    std::condition_variable Condition;
    bool bTriggered = false;
};

// Never destroyed: events may be returned from static destructors.
struct FEventPool
{
    std::mutex Mutex;
    // Index 0 holds auto-reset events and index 1 manual-reset ones; a returned event goes to the
    // list of its own mode.
    std::vector<FEvent*> Free[2];

    static FEventPool& Get()
    {
        static FEventPool* Pool = new FEventPool;
        return *Pool;
    }
};
} // namespace

FEvent* FPlatformProcess::GetSynchEventFromPool(bool bIsManualReset)
{
    FEventPool& Pool = FEventPool::Get();
    {
        std::lock_guard Lock(Pool.Mutex);
        std::vector<FEvent*>& Free = Pool.Free[bIsManualReset ? 1 : 0];
        if (!Free.empty())
        {
            FEvent* Event = Free.back();
            Free.pop_back();
            return Event;
        }
    }
    return new FConditionEvent(bIsManualReset);
}

void FPlatformProcess::ReturnSynchEventToPool(FEvent* Event)
{
    if (!Event)
    {
        return;
    }
    Event->Reset();
    FEventPool& Pool = FEventPool::Get();
    std::lock_guard Lock(Pool.Mutex);
    Pool.Free[Event->IsManualReset() ? 1 : 0].push_back(Event);
}

FEventRef::FEventRef(EEventMode Mode)
    : Event(FPlatformProcess::GetSynchEventFromPool(Mode == EEventMode::ManualReset))
{
}

FEventRef::~FEventRef()
{
    FPlatformProcess::ReturnSynchEventToPool(Event);
}

#pragma once

#include "CoreMinimal.h"
#include "Utils/QVStackGateTable.h"

/**
 * Refuses a second entry of the same walking function, for the same object, on the same thread,
 * while the first is still running; the walk then returns a neutral result instead of recursing
 * without end. Recursion into other objects, other guarded functions and other threads pass.
 *
 * A guarded function opens with QV_STACK_GATE(NeutralResult) (or QV_STACK_GATE_VOID()):
 *     bool UQuorvinScreenObject::IsVisible() const { QV_STACK_GATE(false); ... }
 */
class QUORVIN_API FQVStackGate
{
public:
    FQVStackGate(FQVStackGateTable& InTable, const void* InObject);
    ~FQVStackGate();

    FQVStackGate(const FQVStackGate&) = delete;
    FQVStackGate& operator=(const FQVStackGate&) = delete;

    bool IsAcquired() const { return bAcquired; }

    /** Adds Object to the thread's entries; false when it is already there. */
    static bool Acquire(FQVStackGateTable& Table, uint32 ThreadId, const void* Object);

    /** Shows "STACK GATE PREVENTED INFINITE LOOP" on screen, logs it and dumps the call stack. */
    static void ReportRefusal();

    static const TCHAR* const RefusalMessage;

private:
    void Release();

    FQVStackGateTable* Table;
    uint32 ThreadId;
    const void* Object;
    bool bAcquired;
};

#define QV_STACK_GATE_FOR(ObjectPtr, ...)                                   \
    static FQVStackGateTable QVStackGateTable_;                              \
    const FQVStackGate QVStackGate_(QVStackGateTable_, ObjectPtr);           \
    if (!QVStackGate_.IsAcquired())                                          \
    {                                                                        \
        FQVStackGate::ReportRefusal();                                       \
        return __VA_ARGS__;                                                  \
    }

/** Guards the body of a member function; a refused call returns the given neutral result. */
#define QV_STACK_GATE(NeutralResult) QV_STACK_GATE_FOR(this, NeutralResult)

/** Guards the body of a member function without a result. */
#define QV_STACK_GATE_VOID() QV_STACK_GATE_FOR(this)

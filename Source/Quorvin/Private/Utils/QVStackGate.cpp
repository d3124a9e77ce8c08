/*
 * Stops reentry. A gate records its object for the current thread in a shared, locked table. A
 * second gate for the same object on the same thread is refused while the first one lives. Only a
 * gate that acquired its entry removes it on destruction. ReportRefusal shows the refusal on
 * screen and in the log, with a stack trace.
 */
#include "Utils/QVStackGate.h"

#include "Debug/QVLogUtils.h"
#include "Engine/Engine.h"
#include "HAL/PlatformTLS.h"
#include "Misc/ScopeLock.h"

const TCHAR* const FQVStackGate::RefusalMessage = TEXT("STACK GATE PREVENTED INFINITE LOOP");

FQVStackGate::FQVStackGate(FQVStackGateTable& InTable, const void* InObject)
    : Table(&InTable)
    , ThreadId(FPlatformTLS::GetCurrentThreadId())
    , Object(InObject)
    , bAcquired(Acquire(InTable, ThreadId, InObject))
{
}

FQVStackGate::~FQVStackGate()
{
    if (bAcquired)
    {
        Release();
    }
}

bool FQVStackGate::Acquire(FQVStackGateTable& InTable, uint32 InThreadId, const void* InObject)
{
    FScopeLock ScopeLock(&InTable.Lock);
    // Sets are keyed by thread, so the same object can be guarded on two threads at once.
    TSet<const void*>& Entries = InTable.EntriesByThread.FindOrAdd(InThreadId);
    if (Entries.Contains(InObject))
    {
        return false;
    }
    Entries.Add(InObject);
    return true;
}

void FQVStackGate::Release()
{
    FScopeLock ScopeLock(&Table->Lock);
    TSet<const void*>* Entries = Table->EntriesByThread.Find(ThreadId);
    if (!Entries)
    {
        return;
    }
    Entries->Remove(Object);
    // Empty sets are dropped, so threads that hold no gate leave no entry.
    if (Entries->Num() == 0)
    {
        Table->EntriesByThread.Remove(ThreadId);
    }
}

void FQVStackGate::ReportRefusal()
{
    if (GEngine)
    {
        GEngine->AddOnScreenDebugMessage(-1, 1.0f, FColor::Red, RefusalMessage, true, FVector2D(1.0, 1.0));
    }
    UE_LOG(LogTemp, Error, TEXT("%s"), RefusalMessage);
    QVLogUtils::LogStackTrace(ELogVerbosity::Verbose);
}

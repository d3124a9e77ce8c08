/*
 * Implements the garbage-collection test objects. Tracked objects bump shared static counters at
 * each destruction stage, and the others act on a holder or make objects from BeginDestroy. The
 * statics live for the whole process, so counts build up across tests unless a test resets them.
 */
#include "GarbageTestObjects.h"

int32 UQvGcTracked::NumBeginDestroy = 0;
int32 UQvGcTracked::NumFinishDestroy = 0;
int32 UQvGcTracked::NumDestructed = 0;
bool UQvGcSlowDestroy::bReadyToFinish = true;
UQvGcHolder* UQvGcBequeather::Heir = nullptr;

UQvGcTracked::~UQvGcTracked()
{
    ++NumDestructed;
}

void UQvGcTracked::BeginDestroy()
{
    ++NumBeginDestroy;
    Super::BeginDestroy();
}

void UQvGcTracked::FinishDestroy()
{
    ++NumFinishDestroy;
    Super::FinishDestroy();
}

void UQvGcHolder::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    Super::AddReferencedObjects(InThis, Collector);
    // Manual is not a UPROPERTY, so this call is the only way the collector learns of it, with
    // this holder named as the referencer.
    Collector.AddReferencedObject(static_cast<UQvGcHolder*>(InThis)->Manual, InThis);
}

void UQvGcHolder::DropChild(UObject* Child)
{
    ArrayRefs.Remove(Child);
}

int32 UQvGcSelfRemover::RemoveSelfAndReport()
{
    Owner->DropChild(this);
    Owner = nullptr;
    return IsValid(this) ? Payload : -1;
}

void UQvGcBequeather::BeginDestroy()
{
    for (int32 Index = 0; Index < Children.Num(); ++Index)
    {
        Heir->MapValueRefs.Add(FString::Printf(TEXT("Child%d"), Index), Children[Index]);
    }
    Super::BeginDestroy();
}

void UQvGcMakerInDestroy::BeginDestroy()
{
    NewObject<UQvGcTracked>(GetTransientPackage());
    Super::BeginDestroy();
}

#pragma once

// FGCObject: a non-object that holds objects. While it exists, the garbage collector asks it
// for its references each collection (on the game thread). Make it on the game thread: it is
// registered by this base constructor, before the derived part exists. It may be destroyed on
// any thread; the destructor waits for a running collection to finish with it.

#include "UObject/ReferenceCollector.h"

class COREUOBJECT_API FGCObject
{
public:
    FGCObject();
    FGCObject(const FGCObject& Other);
    FGCObject& operator=(const FGCObject&) { return *this; }
    virtual ~FGCObject();

    virtual void AddReferencedObjects(FReferenceCollector& Collector) = 0;
    // Who holds the references, for diagnostics.
    virtual FString GetReferencerName() const = 0;
};

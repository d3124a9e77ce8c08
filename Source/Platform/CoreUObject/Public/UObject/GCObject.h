#pragma once

// FGCObject: a non-object that holds objects. While it exists, the garbage collector asks it
// for its references each collection. Usable from any thread for creation and destruction; the
// callbacks run on the game thread during a collection.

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

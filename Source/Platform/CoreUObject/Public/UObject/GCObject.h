#pragma once

// FGCObject: a non-object that holds objects. While it exists, the garbage collector asks it
// for its references each collection (on the game thread). Make and destroy it on the game
// thread: it is registered by this base constructor before the derived part exists and
// unregistered by the base destructor after the derived part is gone, so a collection running
// at the same time on the game thread would call into a half-made or half-destroyed referencer.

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

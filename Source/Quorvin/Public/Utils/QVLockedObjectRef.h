#pragma once

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"

namespace Halvex
{
/** A reference to an object that holds the object's lock from its creation to its destruction. */
template <typename T>
class FLockedObjectRef
{
public:
    FLockedObjectRef(T& InObject, FCriticalSection& InLock) : Object(InObject), Lock(InLock) { Lock.Lock(); }
    ~FLockedObjectRef() { Lock.Unlock(); }
    FLockedObjectRef(const FLockedObjectRef&) = delete;
    FLockedObjectRef& operator=(const FLockedObjectRef&) = delete;

    T& Get() const { return Object; }
    T* operator->() const { return &Object; }
    T& operator*() const { return Object; }

private:
    T& Object;
    FCriticalSection& Lock;
};
} // namespace Halvex

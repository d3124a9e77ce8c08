#pragma once

// FWeakObjectPtr: an object's index in the object array and the serial number the slot had when
// the pointer was made. It yields null once the object is collected (the slot is freed or reused
// with a new serial number) or marked as garbage. Reading one is safe from any thread; the
// object itself is only safe to use on the game thread.

#include "CoreTypes.h"
#include "Templates/TypeHash.h"

class UObject;

struct COREUOBJECT_API FWeakObjectPtr
{
    FWeakObjectPtr() = default;
    FWeakObjectPtr(const UObject* Object) { *this = Object; }
    FWeakObjectPtr& operator=(const UObject* Object);

    // Null when the object is gone or is garbage (unless bEvenIfGarbage).
    UObject* Get(bool bEvenIfGarbage = false) const;
    bool IsValid(bool bEvenIfGarbage = false) const { return Get(bEvenIfGarbage) != nullptr; }
    // Was set to an object that is now gone.
    bool IsStale(bool bIncludingGarbage = true) const;
    bool IsExplicitlyNull() const { return ObjectIndex == INDEX_NONE; }
    void Reset() { ObjectIndex = INDEX_NONE; ObjectSerialNumber = 0; }

    bool operator==(const FWeakObjectPtr& Other) const
    {
        return ObjectIndex == Other.ObjectIndex && ObjectSerialNumber == Other.ObjectSerialNumber;
    }
    bool operator!=(const FWeakObjectPtr& Other) const { return !(*this == Other); }

    int32 GetObjectIndex() const { return ObjectIndex; }
    int32 GetSerialNumber() const { return ObjectSerialNumber; }

private:
    int32 ObjectIndex = INDEX_NONE;
    int32 ObjectSerialNumber = 0;
};

inline uint32 GetTypeHash(const FWeakObjectPtr& Ptr)
{
    return HashCombine(GetTypeHash(Ptr.GetObjectIndex()), GetTypeHash(Ptr.GetSerialNumber()));
}

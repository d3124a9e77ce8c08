/*
 * Refers to an object by its slot index and serial number in the global object array, so a freed
 * or reused slot reads as null instead of a dangling pointer.
 */
#include "UObject/WeakObjectPtr.h"

#include "UObjectArray.h"

FWeakObjectPtr& FWeakObjectPtr::operator=(const UObject* Object)
{
    // A null object, or one whose slot does not hold this pointer, resets the weak pointer
    // instead.
    const FUObjectItem* Item = Object ? FUObjectArray::Get().GetItem(Object->GetUniqueID()) : nullptr;
    if (Item != nullptr && Item->Object.load(std::memory_order_acquire) == Object)
    {
        ObjectIndex = Object->GetUniqueID();
        ObjectSerialNumber = Item->SerialNumber.load(std::memory_order_acquire);
    }
    else
    {
        Reset();
    }
    return *this;
}

UObject* FWeakObjectPtr::Get(bool bEvenIfGarbage) const
{
    const FUObjectItem* Item = FUObjectArray::Get().GetItem(ObjectIndex);
    if (Item == nullptr)
    {
        return nullptr;
    }
    // The serial number is read around the object: a slot freed and reused in between changes it.
    const int32 SerialBefore = Item->SerialNumber.load(std::memory_order_acquire);
    UObject* Object = Item->Object.load(std::memory_order_acquire);
    const uint32 Flags = Item->Flags.load(std::memory_order_acquire);
    const int32 SerialAfter = Item->SerialNumber.load(std::memory_order_acquire);
    if (Object == nullptr || SerialBefore != ObjectSerialNumber || SerialAfter != ObjectSerialNumber)
    {
        return nullptr;
    }
    // Objects being destroyed by the running collection read as null even with bEvenIfGarbage.
    if (Flags & EInternalObjectFlags::Unreachable)
    {
        return nullptr;
    }
    if (!bEvenIfGarbage && (Flags & EInternalObjectFlags::Garbage))
    {
        return nullptr;
    }
    return Object;
}

bool FWeakObjectPtr::IsStale(bool bIncludingGarbage) const
{
    // A pointer whose ObjectIndex is INDEX_NONE is never stale; with bIncludingGarbage a living
    // garbage object counts as stale, since Get is then called without bEvenIfGarbage.
    return ObjectIndex != INDEX_NONE && Get(!bIncludingGarbage) == nullptr;
}

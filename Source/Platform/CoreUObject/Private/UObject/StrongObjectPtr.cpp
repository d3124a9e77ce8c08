/*
 * Keeps objects alive for strong pointers by counting holders in each object's slot of the global
 * object array; FreeIndex requires that count to be back at zero.
 */
#include "UObject/StrongObjectPtr.h"

#include "UObjectArray.h"

namespace
{
    // The slot at the object's unique ID must still hold this very pointer, so a pointer to a
    // freed object fails fatally.
    FUObjectItem& LivingItemOf(const UObject* Object)
    {
        FUObjectItem* Item = FUObjectArray::Get().GetItem(Object->GetUniqueID());
        checkf(Item != nullptr && Item->Object.load(std::memory_order_acquire) == Object,
               TEXT("TStrongObjectPtr: the object at %p is not a living object"), static_cast<const void*>(Object));
        return *Item;
    }
}

void UE::StrongObjectPtr::Private::AddReference(const UObject* Object)
{
    FUObjectItem& Item = LivingItemOf(Object);
    // An object the running collection is already destroying cannot gain a new holder.
    checkf(!Item.HasAnyFlags(EInternalObjectFlags::Unreachable),
           TEXT("TStrongObjectPtr: %s is being destroyed and cannot be held"), *Object->GetFullName());
    Item.StrongRefCount.fetch_add(1, std::memory_order_relaxed);
}

void UE::StrongObjectPtr::Private::ReleaseReference(const UObject* Object)
{
    // Release: this thread's use of the object happens before the collection that frees it.
    const int32 Before = LivingItemOf(Object).StrongRefCount.fetch_sub(1, std::memory_order_acq_rel);
    // Before is the count prior to the decrement, so a release at zero fails.
    checkf(Before > 0, TEXT("TStrongObjectPtr: %s released more often than held"), *Object->GetFullName());
}

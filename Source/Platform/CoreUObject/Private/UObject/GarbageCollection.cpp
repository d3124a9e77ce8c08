// Mark and sweep over the object array. Marking starts from the root set, the class default
// objects and the external referencers (FGCObject) and follows every reflected object reference
// -- raw and TObjectPtr members, TSubclassOf, and those inside arrays, sets, maps (keys and
// values) and reflected structs, nested to any depth -- plus what AddReferencedObjects reports.
// References to objects marked as garbage are nulled instead of followed. Sweeping calls
// BeginDestroy and FinishDestroy on every unmarked object, then destroys and frees it.

#include "ObjectConstruction.h"
#include "ObjectHash.h"
#include "UObjectArray.h"
#include "UObject/GCObject.h"
#include "UObject/GarbageCollectionCounters.h"
#include "UObject/Object.h"

#include "CoreGlobals.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_set>
#include <vector>

// The collector reads and nulls these as plain object pointers.
static_assert(sizeof(TObjectPtr<UObject>) == sizeof(UObject*) && std::is_standard_layout_v<TObjectPtr<UObject>>);
static_assert(sizeof(TSubclassOf<UObject>) == sizeof(UClass*) && std::is_standard_layout_v<TSubclassOf<UObject>>);

namespace
{
    struct FGCObjectRegistry
    {
        // Held while the collector calls the referencers. Recursive: a referencer may make or
        // drop other referencers from inside its call.
        std::recursive_mutex Mutex;
        std::vector<FGCObject*> Referencers;
        // While the collector walks the list, a referencer that goes leaves a null in its slot
        // instead of shifting the ones after it (which would make the walk skip one); the walk
        // removes the nulls when it is done.
        bool bWalking = false;
    };

    FGCObjectRegistry& GetGCObjects()
    {
        static FGCObjectRegistry* Registry = new FGCObjectRegistry();
        return *Registry;
    }

    // Read from any thread through IsGarbageCollecting.
    std::atomic<bool> GIsCollecting{false};
    int32 GNumCollections = 0;
    // Objects whose BeginDestroy ran but that were not ready to finish; retried every collection.
    std::vector<UObject*> GPendingFinishDestroy;
}

FGCObject::FGCObject()
{
    FGCObjectRegistry& Registry = GetGCObjects();
    std::lock_guard<std::recursive_mutex> Lock(Registry.Mutex);
    Registry.Referencers.push_back(this);
}

FGCObject::FGCObject(const FGCObject&) : FGCObject()
{
}

FGCObject::~FGCObject()
{
    checkf(IsInGameThread(), TEXT("FGCObject destroyed off the game thread: a collection could be calling into it"));
    FGCObjectRegistry& Registry = GetGCObjects();
    std::lock_guard<std::recursive_mutex> Lock(Registry.Mutex);
    if (Registry.bWalking)
    {
        std::replace(Registry.Referencers.begin(), Registry.Referencers.end(), this, static_cast<FGCObject*>(nullptr));
    }
    else
    {
        std::erase(Registry.Referencers, this);
    }
}

class FGarbageCollector final : public FReferenceCollector
{
public:
    void HandleObjectReference(UObject*& Object, const UObject* ReferencingObject) override
    {
        if (Object == nullptr)
        {
            return;
        }
        // Checked before the object is read: a reference stored after its object was collected
        // (for example by a BeginDestroy that handed its children to a live object) points at
        // freed memory.
        checkf(LiveObjects.contains(Object),
               TEXT("Garbage collection found a reference to a freed object (held by %s): it was stored after its object ")
               TEXT("was collected, for example by a BeginDestroy that handed it to a live object"),
               ReferencingObject ? *ReferencingObject->GetFullName() : TEXT("an external referencer"));
        FUObjectItem* Item = FUObjectArray::Get().GetItem(Object->InternalIndex);
        checkf(Item != nullptr && Item->Object.load(std::memory_order_relaxed) == Object,
               TEXT("Garbage collection found a reference to a freed object (held by %s)"),
               ReferencingObject ? *ReferencingObject->GetFullName() : TEXT("an external referencer"));
        if (Item->HasAnyFlags(EInternalObjectFlags::Garbage) && !Item->HasAnyFlags(EInternalObjectFlags::RootSet))
        {
            Object = nullptr;
            ++NumNulledReferences;
            return;
        }
        Mark(Object, *Item, ReferencingObject, TEXT("an external referencer"));
    }

    void AddPropertyReferences(const UStruct* Struct, void* Instance, const UObject* ReferencingObject) override
    {
        for (const FProperty* Property : Struct->GetReferenceProperties())
        {
            if (Property == nullptr)
            {
                continue;
            }
            for (int32 Index = 0; Index < Property->GetArrayDim(); ++Index)
            {
                VisitValue(Property->GetType(), Property->ContainerPtrToValuePtr(Instance, Index), ReferencingObject);
            }
        }
    }

    void Collect(EObjectFlags KeepFlags)
    {
        FUObjectArray& Array = FUObjectArray::Get();
        LiveObjects.reserve(static_cast<SIZE_T>(Array.GetNumLive()));
        for (int32 Index = 0; Index < Array.GetMaxIndex(); ++Index)
        {
            FUObjectItem* Item = Array.GetItem(Index);
            Item->ClearFlags(EInternalObjectFlags::Reachable);
            if (UObject* Object = Item->Object.load(std::memory_order_relaxed))
            {
                LiveObjects.insert(Object);
            }
        }
        MarkRoots(KeepFlags);
        while (!Pending.empty())
        {
            UObject* Object = Pending.back();
            Pending.pop_back();
            VisitObject(Object);
        }
        Sweep();
    }

private:
    // ReferencingObject (or, without one, HeldBy) names the holder in the error.
    void Mark(UObject* Object, FUObjectItem& Item, const UObject* ReferencingObject, const TCHAR* HeldBy)
    {
        // An object parked for its FinishDestroy by an earlier collection has run BeginDestroy
        // and will be freed whatever refers to it now: the holder would be left dangling.
        checkf(!Item.HasAnyFlags(EInternalObjectFlags::Unreachable),
               TEXT("Garbage collection found a reference to %s, which is being destroyed (held by %s)"),
               *Object->GetFullName(), ReferencingObject ? *ReferencingObject->GetFullName() : HeldBy);
        if (!Item.HasAnyFlags(EInternalObjectFlags::Reachable))
        {
            Item.SetFlags(EInternalObjectFlags::Reachable);
            Pending.push_back(Object);
        }
    }

    void MarkRoots(EObjectFlags KeepFlags)
    {
        FUObjectArray& Array = FUObjectArray::Get();
        const EObjectFlags RootFlags = RF_ClassDefaultObject | KeepFlags;
        for (int32 Index = 0; Index < Array.GetMaxIndex(); ++Index)
        {
            FUObjectItem& Item = *Array.GetItem(Index);
            UObject* Object = Item.Object.load(std::memory_order_relaxed);
            if (Object == nullptr)
            {
                continue;
            }
            // Strong pointers on other threads keep their objects as the root set does: neither
            // can be nulled. Acquire pairs with the release of the last strong pointer, so that
            // its thread is done with the object before the sweep frees it.
            if (Item.StrongRefCount.load(std::memory_order_acquire) > 0)
            {
                Mark(Object, Item, nullptr, TEXT("a strong object pointer"));
            }
            if (Item.HasAnyFlags(EInternalObjectFlags::RootSet))
            {
                Mark(Object, Item, nullptr, TEXT("the root set"));
            }
            else if (!Item.HasAnyFlags(EInternalObjectFlags::Garbage | EInternalObjectFlags::Unreachable) &&
                     Object->HasAnyFlags(RootFlags))
            {
                Mark(Object, Item, nullptr, TEXT("its object flags"));
            }
        }
        FGCObjectRegistry& Registry = GetGCObjects();
        std::lock_guard<std::recursive_mutex> Lock(Registry.Mutex);
        // By index: a referencer may add others while it is called, and one that is destroyed
        // meanwhile leaves a null (see FGCObject::~FGCObject).
        Registry.bWalking = true;
        for (SIZE_T Index = 0; Index < Registry.Referencers.size(); ++Index)
        {
            if (FGCObject* Referencer = Registry.Referencers[Index])
            {
                Referencer->AddReferencedObjects(*this);
            }
        }
        Registry.bWalking = false;
        std::erase(Registry.Referencers, static_cast<FGCObject*>(nullptr));
    }

    void VisitObject(UObject* Object)
    {
        // An object keeps its outer (and its class) alive; those references cannot be nulled.
        for (UObject* Kept : {Object->OuterPrivate, static_cast<UObject*>(Object->ClassPrivate)})
        {
            if (Kept != nullptr)
            {
                Mark(Kept, *FUObjectArray::Get().GetItem(Kept->InternalIndex), Object, nullptr);
            }
        }
        UClass* Class = Object->GetClass();
        AddPropertyReferences(Class, Object, Object);
        if (Class->ClassAddReferencedObjects != nullptr)
        {
            Class->ClassAddReferencedObjects(Object, *this);
        }
    }

    void VisitValue(const FPropertyType* Type, void* Value, const UObject* Referencer)
    {
        switch (Type->Kind)
        {
        case EPropertyKind::Object:
        case EPropertyKind::Class:
            // T*, TObjectPtr<T> and TSubclassOf<T> are all one object pointer.
            HandleObjectReference(*static_cast<UObject**>(Value), Referencer);
            break;
        case EPropertyKind::Struct:
            if (const UScriptStruct* Struct = Type->GetStruct())
            {
                AddPropertyReferences(Struct, Value, Referencer);
            }
            break;
        case EPropertyKind::Array:
        {
            const int32 Num = Type->ArrayOps->Num(Value);
            for (int32 Index = 0; Index < Num; ++Index)
            {
                VisitValue(Type->Inner, Type->GetArrayElement(Value, Index), Referencer);
            }
            break;
        }
        case EPropertyKind::Set:
        {
            const int32 NulledBefore = NumNulledReferences;
            Type->ForEachSetElement(Value, [this, Type, Referencer](void* Element)
            {
                VisitValue(Type->Inner, Element, Referencer);
            });
            if (NumNulledReferences != NulledBefore)
            {
                // Nulled elements hash differently now.
                Type->SetOps->Rehash(Value);
            }
            break;
        }
        case EPropertyKind::Map:
        {
            int32 NulledInKeys = 0;
            Type->ForEachMapPair(Value, [this, Type, Referencer, &NulledInKeys](void* Key, void* MapValue)
            {
                const int32 NulledBefore = NumNulledReferences;
                VisitValue(Type->Inner, Key, Referencer);
                NulledInKeys += NumNulledReferences - NulledBefore;
                VisitValue(Type->ValueType, MapValue, Referencer);
            });
            if (NulledInKeys > 0)
            {
                Type->MapOps->Rehash(Value);
            }
            break;
        }
        default:
            break;
        }
    }

    void Sweep()
    {
        FUObjectArray& Array = FUObjectArray::Get();
        std::vector<UObject*> Unreachable;
        for (int32 Index = 0; Index < Array.GetMaxIndex(); ++Index)
        {
            FUObjectItem& Item = *Array.GetItem(Index);
            UObject* Object = Item.Object.load(std::memory_order_relaxed);
            if (Object != nullptr && !Item.HasAnyFlags(EInternalObjectFlags::Reachable | EInternalObjectFlags::Unreachable))
            {
                Item.SetFlags(EInternalObjectFlags::Unreachable);
                Unreachable.push_back(Object);
            }
        }
        for (UObject* Object : Unreachable)
        {
            Object->BeginDestroy();
            checkf(Object->HasAnyFlags(RF_BeginDestroyed),
                   TEXT("%s::BeginDestroy did not call Super::BeginDestroy"), *Object->GetClass()->GetName());
        }
        std::vector<UObject*> ToFinish = std::move(GPendingFinishDestroy);
        GPendingFinishDestroy.clear();
        ToFinish.insert(ToFinish.end(), Unreachable.begin(), Unreachable.end());
        std::vector<UObject*> Finished;
        for (UObject* Object : ToFinish)
        {
            if (!Object->IsReadyForFinishDestroy())
            {
                GPendingFinishDestroy.push_back(Object);
                continue;
            }
            Object->FinishDestroy();
            checkf(Object->HasAnyFlags(RF_FinishDestroyed),
                   TEXT("%s::FinishDestroy did not call Super::FinishDestroy"), *Object->GetClass()->GetName());
            Finished.push_back(Object);
        }
        for (UObject* Object : Finished)
        {
            ObjectHash::Remove(Object);
            Array.FreeIndex(Object->InternalIndex);
            const SIZE_T Alignment = static_cast<SIZE_T>(Object->GetClass()->GetMinAlignment());
            Object->~UObject();
            FreeObjectMemory(Object, Alignment);
        }
        UE_LOG(LogGarbage, Verbose, TEXT("Collected %d objects; %d live"), int32(Finished.size()), Array.GetNumLive());
    }

    std::vector<UObject*> Pending;
    // Every object in the object array when the collection began: a reference is checked
    // against it before the object behind it is read.
    std::unordered_set<const UObject*> LiveObjects;
    int32 NumNulledReferences = 0;
};

void CollectGarbage(EObjectFlags KeepFlags, bool bPerformFullPurge)
{
    checkf(IsInGameThread(), TEXT("CollectGarbage must run on the game thread"));
    if (GIsCollecting)
    {
        UE_LOG(LogGarbage, Warning, TEXT("CollectGarbage called during a collection; ignored"));
        return;
    }
    GIsCollecting = true;
    // Counted from the start: what is made or marked while the collection runs counts for the next.
    FUObjectArray::Get().ResetCounts();
    FGarbageCollector Collector;
    Collector.Collect(KeepFlags);
    ++GNumCollections;
    GIsCollecting = false;
}

bool IsGarbageCollecting()
{
    return GIsCollecting;
}

int32 GetNumCollections()
{
    return GNumCollections;
}

int32 GetNumObjectsCreatedSinceCollection()
{
    return FUObjectArray::Get().GetNumAllocatedSinceReset();
}

int32 GetNumGarbageMarksSinceCollection()
{
    return FUObjectArray::Get().GetNumGarbageMarksSinceReset();
}

int32 GetNumObjectsAwaitingFinishDestroy()
{
    return static_cast<int32>(GPendingFinishDestroy.size());
}

int32 GetNumLiveObjects()
{
    return FUObjectArray::Get().GetNumLive();
}

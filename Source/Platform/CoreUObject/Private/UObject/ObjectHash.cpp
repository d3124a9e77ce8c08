/*
 * Maps an (outer, name) pair to one object in a process-wide hash table guarded by a single mutex.
 * Add and Remove build the key from the object's current outer and name. Remove must therefore run
 * before either of them changes, or it looks under a different key.
 */
#include "ObjectHash.h"

#include <mutex>
#include <unordered_map>

namespace
{
    // The name's comparison index and number are kept apart, so two names that differ only in
    // their number are different keys under the same outer.
    struct FObjectKey
    {
        const UObject* Outer;
        uint32 NameIndex;
        int32 NameNumber;
        bool operator==(const FObjectKey& Other) const
        {
            return Outer == Other.Outer && NameIndex == Other.NameIndex && NameNumber == Other.NameNumber;
        }
    };
    struct FObjectKeyHash
    {
        SIZE_T operator()(const FObjectKey& Key) const
        {
            return HashCombine(GetTypeHash(Key.Outer), HashCombine(Key.NameIndex, static_cast<uint32>(Key.NameNumber)));
        }
    };
    using FObjectMap = std::unordered_map<FObjectKey, UObject*, FObjectKeyHash>;

    FObjectMap& GetMap()
    {
        // Allocated once and never deleted, so the map stays usable during static destruction.
        static FObjectMap* Map = new FObjectMap();
        return *Map;
    }
    std::mutex& GetMutex()
    {
        static std::mutex* Mutex = new std::mutex();
        return *Mutex;
    }
    FObjectKey MakeKey(const UObject* Outer, FName Name)
    {
        return FObjectKey{Outer, Name.GetComparisonIndex(), Name.GetNumber()};
    }
}

void ObjectHash::Add(UObject* Object)
{
    std::lock_guard<std::mutex> Lock(GetMutex());
    // Assignment replaces any object already stored under the same outer and name.
    GetMap()[MakeKey(Object->GetOuter(), Object->GetFName())] = Object;
}

void ObjectHash::Remove(UObject* Object)
{
    std::lock_guard<std::mutex> Lock(GetMutex());
    auto Found = GetMap().find(MakeKey(Object->GetOuter(), Object->GetFName()));
    // Erases only when the entry is this very object, so removing an object that a later Add
    // replaced leaves the newer one findable.
    if (Found != GetMap().end() && Found->second == Object)
    {
        GetMap().erase(Found);
    }
}

UObject* ObjectHash::Find(const UObject* Outer, FName Name)
{
    std::lock_guard<std::mutex> Lock(GetMutex());
    auto Found = GetMap().find(MakeKey(Outer, Name));
    return Found != GetMap().end() ? Found->second : nullptr;
}

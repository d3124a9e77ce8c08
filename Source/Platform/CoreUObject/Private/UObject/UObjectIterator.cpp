/*
 * Walks the global object array in index order and stops at each object that passes the filters.
 * Settle searches forward from Index and leaves Current null past the end.
 */
#include "UObject/UObjectIterator.h"

#include "UObjectArray.h"

FRawObjectIterator::FRawObjectIterator(const UClass* InClass, EObjectFlags InExclusionFlags, bool bInIncludeGarbage)
    : Class(InClass), ExclusionFlags(InExclusionFlags), bIncludeGarbage(bInIncludeGarbage)
{
    Settle();
}

void FRawObjectIterator::Advance()
{
    ++Index;
    Settle();
}

void FRawObjectIterator::Settle()
{
    FUObjectArray& Array = FUObjectArray::Get();
    // Unreachable objects are always skipped; garbage objects are skipped unless bIncludeGarbage
    // is set.
    const uint32 Skip = EInternalObjectFlags::Unreachable | (bIncludeGarbage ? 0u : uint32(EInternalObjectFlags::Garbage));
    // GetMaxIndex is read again at each step, so slots added during the walk are also visited.
    for (; Index < Array.GetMaxIndex(); ++Index)
    {
        const FUObjectItem* Item = Array.GetItem(Index);
        UObject* Object = Item->Object.load(std::memory_order_acquire);
        // Objects still in their constructor have no class yet.
        if (Object == nullptr || Item->HasAnyFlags(Skip) || Object->GetClass() == nullptr)
        {
            continue;
        }
        // A null Class matches every class.
        if (Object->HasAnyFlags(ExclusionFlags) || (Class != nullptr && !Object->IsA(Class)))
        {
            continue;
        }
        Current = Object;
        return;
    }
    Current = nullptr;
}

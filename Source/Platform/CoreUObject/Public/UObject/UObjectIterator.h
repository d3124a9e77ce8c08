#pragma once

// TObjectIterator<T>: every living object of class T (children included), skipping class
// default objects and objects marked as garbage. Objects made while iterating may or may not
// be visited.

#include "UObject/Object.h"

class COREUOBJECT_API FRawObjectIterator
{
public:
    // Positions on the first object at or after StartIndex that IsA(Class); null Class = any.
    FRawObjectIterator(const UClass* InClass, EObjectFlags InExclusionFlags, bool bInIncludeGarbage);
    explicit operator bool() const { return Current != nullptr; }
    void Advance();
    UObject* GetObject() const { return Current; }

private:
    void Settle();

    const UClass* Class;
    EObjectFlags ExclusionFlags;
    bool bIncludeGarbage;
    int32 Index = 0;
    UObject* Current = nullptr;
};

template <typename T>
class TObjectIterator
{
public:
    explicit TObjectIterator(EObjectFlags ExclusionFlags = RF_ClassDefaultObject, bool bIncludeGarbage = false)
        : Raw(T::StaticClass(), ExclusionFlags, bIncludeGarbage) {}
    explicit operator bool() const { return static_cast<bool>(Raw); }
    bool operator!() const { return !Raw; }
    TObjectIterator& operator++() { Raw.Advance(); return *this; }
    T* operator*() const { return static_cast<T*>(Raw.GetObject()); }
    T* operator->() const { return static_cast<T*>(Raw.GetObject()); }

private:
    FRawObjectIterator Raw;
};

#pragma once

// TWeakObjectPtr<T>: the typed FWeakObjectPtr. T may be incomplete where the pointer is declared
// (the delegates forward-declare it); it must be complete where Get() is used.

#include "UObject/WeakObjectPtr.h"

#include <cstddef>
#include <type_traits>

template <typename T>
class TWeakObjectPtr
{
public:
    using ElementType = T;

    TWeakObjectPtr() = default;
    TWeakObjectPtr(std::nullptr_t) {}
    TWeakObjectPtr(T* Object) : Weak(ToObject(Object)) {}
    template <typename U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
    TWeakObjectPtr(const TWeakObjectPtr<U>& Other) : Weak(Other.GetWeakPtr()) {}
    template <typename PtrT, std::enable_if_t<std::is_convertible_v<decltype(std::declval<const PtrT&>().Get()), T*>, int> = 0>
    TWeakObjectPtr(const PtrT& ObjectPtr) : TWeakObjectPtr(static_cast<T*>(ObjectPtr.Get())) {}

    TWeakObjectPtr& operator=(T* Object) { Weak = ToObject(Object); return *this; }
    TWeakObjectPtr& operator=(std::nullptr_t) { Weak.Reset(); return *this; }

    // Null once the object is collected or marked as garbage.
    T* Get(bool bEvenIfGarbage = false) const { return FromObject(Weak.Get(bEvenIfGarbage)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    bool IsValid(bool bEvenIfGarbage = false) const { return Weak.IsValid(bEvenIfGarbage); }
    explicit operator bool() const { return IsValid(); }
    bool IsStale(bool bIncludingGarbage = true) const { return Weak.IsStale(bIncludingGarbage); }
    bool IsExplicitlyNull() const { return Weak.IsExplicitlyNull(); }
    void Reset() { Weak.Reset(); }

    const FWeakObjectPtr& GetWeakPtr() const { return Weak; }

    bool operator==(const TWeakObjectPtr& Other) const { return Weak == Other.Weak; }
    bool operator!=(const TWeakObjectPtr& Other) const { return Weak != Other.Weak; }
    bool operator==(const T* Other) const { return Get(true) == Other; }

private:
    // UObject is the first base of every object class, so the conversions are plain casts once
    // T is complete.
    static const UObject* ToObject(const T* Object) { return Object; }
    static T* FromObject(UObject* Object) { return static_cast<T*>(Object); }

    FWeakObjectPtr Weak;
};

template <typename T>
uint32 GetTypeHash(const TWeakObjectPtr<T>& Ptr)
{
    return GetTypeHash(Ptr.GetWeakPtr());
}

template <typename T>
TWeakObjectPtr<T> MakeWeakObjectPtr(T* Object)
{
    return TWeakObjectPtr<T>(Object);
}

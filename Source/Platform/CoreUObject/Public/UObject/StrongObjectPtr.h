#pragma once

// TStrongObjectPtr<T>: keeps its object from garbage collection for as long as it points at it,
// like the root set, but counted per pointer. It may be made, copied, moved and destroyed on any
// thread while the game thread collects: the count lives in the object's slot of the object
// array, and the collector reads it when it marks. The object is never nulled under it, not even
// when it is marked as garbage.
//
// Hand an object to another thread by making the strong pointer on the thread that knows the
// object is alive (the game thread) and passing the pointer over; a strong pointer made from a
// raw pointer on a worker is only safe if something else keeps the object alive at that moment.
// The pointer keeps the object's memory alive; what the object's members may be used for on
// another thread is up to its class (read-only data that the game thread no longer changes).

#include "UObject/ObjectBase.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace UE::StrongObjectPtr::Private
{
    // One more strong pointer to Object; fatal if Object is not a living object or is being
    // destroyed.
    COREUOBJECT_API void AddReference(const UObject* Object);
    // One strong pointer to Object fewer.
    COREUOBJECT_API void ReleaseReference(const UObject* Object);
}

template <typename T>
class TStrongObjectPtr
{
public:
    using ElementType = T;

    TStrongObjectPtr() = default;
    TStrongObjectPtr(std::nullptr_t) {}
    explicit TStrongObjectPtr(T* InObject) { Attach(InObject); }
    TStrongObjectPtr(const TStrongObjectPtr& Other) { Attach(Other.Object); }
    TStrongObjectPtr(TStrongObjectPtr&& Other) noexcept : Object(std::exchange(Other.Object, nullptr)) {}
    template <typename U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
    TStrongObjectPtr(const TStrongObjectPtr<U>& Other) { Attach(Other.Get()); }
    ~TStrongObjectPtr() { Reset(); }

    TStrongObjectPtr& operator=(const TStrongObjectPtr& Other)
    {
        Reset(Other.Object);
        return *this;
    }
    TStrongObjectPtr& operator=(TStrongObjectPtr&& Other) noexcept
    {
        if (this != &Other)
        {
            Reset();
            Object = std::exchange(Other.Object, nullptr);
        }
        return *this;
    }

    // Points at NewObject instead (null lets the old object go).
    void Reset(T* NewObject = nullptr)
    {
        if (NewObject == Object)
        {
            return;
        }
        T* Old = Object;
        Object = nullptr;
        Attach(NewObject);
        if (Old != nullptr)
        {
            UE::StrongObjectPtr::Private::ReleaseReference(Old);
        }
    }

    T* Get() const { return Object; }
    T* operator->() const { return Object; }
    T& operator*() const { return *Object; }
    bool IsValid() const { return Object != nullptr; }
    explicit operator bool() const { return Object != nullptr; }

    bool operator==(const TStrongObjectPtr& Other) const { return Object == Other.Object; }
    bool operator!=(const TStrongObjectPtr& Other) const { return Object != Other.Object; }
    bool operator==(const T* Other) const { return Object == Other; }

private:
    void Attach(T* NewObject)
    {
        if (NewObject != nullptr)
        {
            UE::StrongObjectPtr::Private::AddReference(NewObject);
        }
        Object = NewObject;
    }

    T* Object = nullptr;
};

template <typename T>
uint32 GetTypeHash(const TStrongObjectPtr<T>& Ptr)
{
    return GetTypeHash(static_cast<const void*>(Ptr.Get()));
}

#pragma once

// TObjectPtr<T>: a thin wrapper over T* for reflected members. It is exactly one pointer, so the
// garbage collector reads and nulls it as it does a raw object pointer. T may be incomplete.

#include "CoreTypes.h"
#include "Templates/TypeHash.h"

#include <cstddef>
#include <type_traits>

template <typename T>
class TObjectPtr
{
public:
    using ElementType = T;

    TObjectPtr() = default;
    TObjectPtr(std::nullptr_t) {}
    TObjectPtr(T* InObject) : Object(InObject) {}
    template <typename U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
    TObjectPtr(const TObjectPtr<U>& Other) : Object(Other.Get()) {}

    TObjectPtr& operator=(T* InObject) { Object = InObject; return *this; }
    TObjectPtr& operator=(std::nullptr_t) { Object = nullptr; return *this; }

    T* Get() const { return Object; }
    operator T*() const { return Object; }
    T* operator->() const { return Object; }
    T& operator*() const { return *Object; }
    explicit operator bool() const { return Object != nullptr; }

    // Exact-type overloads (reversed and != come from the language), so that comparing with a
    // raw pointer never competes with the conversion to T*.
    friend bool operator==(const TObjectPtr& A, const TObjectPtr& B) { return A.Object == B.Object; }
    template <typename U, std::enable_if_t<std::is_convertible_v<U*, const T*>, int> = 0>
    friend bool operator==(const TObjectPtr& A, U* B) { return A.Object == B; }
    friend bool operator==(const TObjectPtr& A, std::nullptr_t) { return A.Object == nullptr; }

private:
    T* Object = nullptr;
};

template <typename T>
uint32 GetTypeHash(const TObjectPtr<T>& Ptr)
{
    return GetTypeHash(static_cast<const void*>(Ptr.Get()));
}

template <typename T>
T* ToRawPtr(const TObjectPtr<T>& Ptr) { return Ptr.Get(); }
template <typename T>
T* ToRawPtr(T* Ptr) { return Ptr; }

/*
 * TUniquePtr derives from std::unique_ptr, inheriting its constructors and move-only behaviour,
 * and forwards engine-style method names to the standard calls. MakeUnique builds a single object
 * or a value-initialised array, picking an overload through the requires clause on T.
 */
#pragma once

// TUniquePtr: sole ownership of an object, a std::unique_ptr with the engine's method names.

#include "CoreTypes.h"
#include "Templates/TypeHash.h"

#include <memory>
#include <utility>

template <typename T, typename Deleter = std::default_delete<T>>
class TUniquePtr : public std::unique_ptr<T, Deleter>
{
    using Super = std::unique_ptr<T, Deleter>;

public:
    using Super::Super;
    TUniquePtr() = default;
    TUniquePtr(TUniquePtr&&) noexcept = default;
    TUniquePtr& operator=(TUniquePtr&&) noexcept = default;
    // Deletes the held object now, as Reset does.
    TUniquePtr& operator=(std::nullptr_t) { Super::reset(); return *this; }
    // Takes ownership from a std::unique_ptr of a convertible type, deleting whatever this held
    // before.
    template <typename U, typename E>
    TUniquePtr& operator=(std::unique_ptr<U, E>&& Other) { Super::operator=(std::move(Other)); return *this; }

    // For the array form T[] this deduces the element pointer.
    auto* Get() const { return Super::get(); }
    bool IsValid() const { return Super::get() != nullptr; }
    // Gives up ownership without deleting the object.
    auto* Release() { return Super::release(); }
    void Reset() { Super::reset(); }
    // Takes ownership of Object, then deletes the object held before.
    template <typename PointerType>
    void Reset(PointerType Object) { Super::reset(Object); }
};

template <typename T, typename... ArgsT>
    requires(!std::is_array_v<T>)
TUniquePtr<T> MakeUnique(ArgsT&&... Args)
{
    // The parentheses value-initialize, so a type without a user constructor starts with zeroed
    // members.
    return TUniquePtr<T>(new T(std::forward<ArgsT>(Args)...));
}

// An array of Count value-initialised elements.
template <typename T>
    requires std::is_unbounded_array_v<T>
TUniquePtr<T> MakeUnique(SIZE_T Count)
{
    // The trailing () value-initializes every element, so MakeUnique<int32[]>(4) gives four zeros;
    // a Count of 0 still gives a valid array.
    return TUniquePtr<T>(new std::remove_extent_t<T>[Count]());
}

template <typename T, typename Deleter>
uint32 GetTypeHash(const TUniquePtr<T, Deleter>& Pointer) { return GetTypeHash(static_cast<const void*>(Pointer.Get())); }

/*
 * Each of the three pointer wrappers holds one standard pointer member named Pointer.
 * FSharedPointerInternals reaches into that member so conversions, casts, comparisons and hashes
 * can build one wrapper from another without the public checked accessors. TSharedRef values made
 * from an existing std::shared_ptr go through a private (shared_ptr, int) constructor that does no
 * null check, so MakeRef, ToSharedRef and AsShared check or guarantee non-null before calling it.
 * TWeakPtr reaches its object only by locking into a TSharedPtr. Weak pointer equality compares
 * ownership, while shared pointer equality, ordering and hashing compare the raw object address.
 */
#pragma once

// Reference-counted pointers with the engine's names, as thin wrappers over std::shared_ptr and
// std::weak_ptr. Counting is always atomic, whatever ESPMode says: the mode parameter is kept so
// that code naming it compiles, and pointers of either mode convert into each other.
//
//   TSharedPtr<T>     may be null.
//   TSharedRef<T>     never null; made by MakeShared, MakeShareable, ToSharedRef or AsShared.
//   TWeakPtr<T>       does not keep the object alive; Pin() yields a TSharedPtr (null once gone).
//   TSharedFromThis   lets an object hand out shared references to itself.

#include "CoreTypes.h"
#include "Templates/TypeHash.h"
#include "Templates/UnrealTemplate.h"

#include <memory>
#include <type_traits>
#include <utility>

enum class ESPMode : uint8
{
    NotThreadSafe = 0,
    ThreadSafe = 1,
    // Fast has the same value as ThreadSafe, so a pointer declared with Fast is the very same type
    // as one using the default mode, not merely convertible to it.
    Fast = ThreadSafe,
};

// Default modes are given only on these forward declarations; the definitions below do not repeat
// them, as a default template argument may be given once.
template <typename T, ESPMode Mode = ESPMode::ThreadSafe> class TSharedRef;
template <typename T, ESPMode Mode = ESPMode::ThreadSafe> class TSharedPtr;
template <typename T, ESPMode Mode = ESPMode::ThreadSafe> class TWeakPtr;
template <typename T, ESPMode Mode = ESPMode::ThreadSafe> class TSharedFromThis;

// Access to the standard pointer inside each wrapper, for the wrappers and casts only.
struct FSharedPointerInternals
{
    // Returns the wrapped std::shared_ptr or std::weak_ptr by const reference; each wrapper grants
    // this struct friendship so it can read Pointer.
    template <typename P>
    static const auto& Get(const P& Pointer) { return Pointer.Pointer; }

    // Builds a TSharedRef through its private unchecked constructor, so the caller must pass a
    // non-null pointer; the dummy 0 selects that overload over the public raw-pointer one.
    template <typename T, ESPMode Mode>
    static TSharedRef<T, Mode> MakeRef(std::shared_ptr<T> Pointer) { return TSharedRef<T, Mode>(std::move(Pointer), 0); }
};

// Keeps its std::shared_ptr non-null: the raw-pointer constructor checks, copies and moves copy a
// non-null source, and the private constructor is reached only after a check or from a non-null
// source.
template <typename T, ESPMode Mode>
class TSharedRef
{
public:
    using ElementType = T;

    // Takes ownership of a new object; Object must not be null.
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    explicit TSharedRef(U* Object) : Pointer(Object)
    {
        // Pointer has already been built from Object when this check runs; a null Object would
        // leave an empty shared_ptr, which the accessors of this class assume cannot happen.
        checkf(Object != nullptr, TEXT("TSharedRef cannot be made from a null pointer"));
    }

    // Converts from a reference to a derived or less-const type in either mode by copying the
    // shared_ptr, so both share one count and the result is non-null too.
    template <typename U, ESPMode OtherMode, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TSharedRef(const TSharedRef<U, OtherMode>& Other) : Pointer(FSharedPointerInternals::Get(Other)) {}

    TSharedRef(const TSharedRef&) = default;
    TSharedRef& operator=(const TSharedRef&) = default;
    // Moving copies: a reference must stay non-null even after being moved from.
    TSharedRef(TSharedRef&& Other) : Pointer(Other.Pointer) {}
    TSharedRef& operator=(TSharedRef&& Other) { Pointer = Other.Pointer; return *this; }

    // A reference, as a shared reference is never null.
    std::add_lvalue_reference_t<T> Get() const { return *Pointer; }
    // No null check is needed here, unlike TSharedPtr::operator->, because Pointer is never empty.
    T* operator->() const { return Pointer.get(); }
    std::add_lvalue_reference_t<T> operator*() const { return *Pointer; }
    // Constant true, giving the same interface as TSharedPtr::IsValid.
    bool IsValid() const { return true; }
    // use_count is narrowed to int32; while other threads hold copies the value may already be
    // stale when read.
    int32 GetSharedReferenceCount() const { return static_cast<int32>(Pointer.use_count()); }
    // Only strong holders count; a TWeakPtr may still observe a unique object.
    bool IsUnique() const { return Pointer.use_count() == 1; }
    // Goes through the public converting constructors, so the result shares this reference's
    // count.
    TSharedPtr<T, Mode> ToSharedPtr() const { return TSharedPtr<T, Mode>(*this); }
    TWeakPtr<T, Mode> ToWeakPtr() const { return TWeakPtr<T, Mode>(*this); }

private:
    // Friendship lets MakeRef, the other instantiations and TSharedPtr::ToSharedRef reach Pointer
    // and the unchecked constructor.
    friend struct FSharedPointerInternals;
    template <typename, ESPMode> friend class TSharedRef;
    template <typename, ESPMode> friend class TSharedPtr;

    // Unchecked: callers must pass non-null. The unused int only separates this overload from the
    // public raw-pointer one.
    TSharedRef(std::shared_ptr<T> InPointer, int) : Pointer(std::move(InPointer)) {}

    std::shared_ptr<T> Pointer;
};

// Nullable counterpart of TSharedRef: the dereference operators check for null, while Get hands
// back the raw pointer, null included.
template <typename T, ESPMode Mode>
class TSharedPtr
{
public:
    using ElementType = T;

    TSharedPtr() = default;
    // Implicit from nullptr, so a TSharedPtr can be passed or returned as nullptr.
    TSharedPtr(std::nullptr_t) {}

    // Takes ownership of a new object (null gives a null pointer).
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    explicit TSharedPtr(U* Object) : Pointer(Object) {}

    template <typename U, ESPMode OtherMode, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TSharedPtr(const TSharedPtr<U, OtherMode>& Other) : Pointer(FSharedPointerInternals::Get(Other)) {}

    // Takes the count over from Other without changing it, leaving Other null.
    template <typename U, ESPMode OtherMode, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TSharedPtr(TSharedPtr<U, OtherMode>&& Other) : Pointer(std::move(Other.Pointer)) {}

    // From a TSharedRef the result is non-null when made, sharing the reference's count.
    template <typename U, ESPMode OtherMode, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TSharedPtr(const TSharedRef<U, OtherMode>& Other) : Pointer(FSharedPointerInternals::Get(Other)) {}

    // Aliasing: shares Owner's reference count but points at Object (usually a member of it).
    template <typename U, ESPMode OtherMode>
    TSharedPtr(const TSharedPtr<U, OtherMode>& Owner, T* Object) : Pointer(FSharedPointerInternals::Get(Owner), Object) {}

    TSharedPtr(const TSharedPtr&) = default;
    TSharedPtr(TSharedPtr&&) noexcept = default;
    TSharedPtr& operator=(const TSharedPtr&) = default;
    TSharedPtr& operator=(TSharedPtr&&) noexcept = default;
    // Dropping this holder destroys the object if it was the last strong one.
    TSharedPtr& operator=(std::nullptr_t) { Pointer.reset(); return *this; }

    // Returns null when empty; use this rather than operator-> where null is allowed.
    T* Get() const { return Pointer.get(); }
    T* operator->() const
    {
        // Stops before a null dereference; Get is the unchecked accessor.
        checkf(Pointer != nullptr, TEXT("Dereferencing a null TSharedPtr"));
        return Pointer.get();
    }
    std::add_lvalue_reference_t<T> operator*() const
    {
        checkf(Pointer != nullptr, TEXT("Dereferencing a null TSharedPtr"));
        return *Pointer;
    }
    bool IsValid() const { return Pointer != nullptr; }
    // Explicit, so a TSharedPtr does not convert silently to an integer in arithmetic or
    // comparisons.
    explicit operator bool() const { return Pointer != nullptr; }
    void Reset() { Pointer.reset(); }
    // Zero for an empty pointer; an aliasing pointer reports its owner's count.
    int32 GetSharedReferenceCount() const { return static_cast<int32>(Pointer.use_count()); }
    bool IsUnique() const { return Pointer.use_count() == 1; }

    // Converts to a reference sharing this pointer's count; call it only after IsValid has
    // returned true.
    TSharedRef<T, Mode> ToSharedRef() const
    {
        checkf(Pointer != nullptr, TEXT("ToSharedRef called on a null TSharedPtr"));
        // The check above is what lets the private unchecked constructor be used here.
        return TSharedRef<T, Mode>(Pointer, 0);
    }

private:
    // TWeakPtr needs the private constructor for Pin, and the other instantiations read Pointer
    // directly in the rvalue converting constructor.
    friend struct FSharedPointerInternals;
    template <typename, ESPMode> friend class TSharedPtr;
    template <typename, ESPMode> friend class TWeakPtr;

    // Unchecked, and may receive an empty shared_ptr, as Pin does for an expired object.
    explicit TSharedPtr(std::shared_ptr<T> InPointer, int) : Pointer(std::move(InPointer)) {}

    std::shared_ptr<T> Pointer;
};

// Holds a std::weak_ptr that observes the count without keeping the object alive; reading the
// object goes through Pin.
template <typename T, ESPMode Mode>
class TWeakPtr
{
public:
    using ElementType = T;

    TWeakPtr() = default;
    TWeakPtr(std::nullptr_t) {}

    // A null source gives an empty weak pointer.
    template <typename U, ESPMode OtherMode, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TWeakPtr(const TSharedPtr<U, OtherMode>& Shared) : Pointer(FSharedPointerInternals::Get(Shared)) {}

    template <typename U, ESPMode OtherMode, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TWeakPtr(const TSharedRef<U, OtherMode>& Shared) : Pointer(FSharedPointerInternals::Get(Shared)) {}

    template <typename U, ESPMode OtherMode, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TWeakPtr(const TWeakPtr<U, OtherMode>& Other) : Pointer(FSharedPointerInternals::Get(Other)) {}

    TWeakPtr(const TWeakPtr&) = default;
    TWeakPtr(TWeakPtr&&) noexcept = default;
    TWeakPtr& operator=(const TWeakPtr&) = default;
    TWeakPtr& operator=(TWeakPtr&&) noexcept = default;
    TWeakPtr& operator=(std::nullptr_t) { Pointer.reset(); return *this; }

    // A strong pointer to the object, or null if it has been destroyed.
    TSharedPtr<T, Mode> Pin() const { return TSharedPtr<T, Mode>(Pointer.lock(), 0); }
    // A true answer can go out of date at once if another thread drops the last strong reference;
    // when the object is needed, Pin and test the result.
    bool IsValid() const { return !Pointer.expired(); }
    void Reset() { Pointer.reset(); }
    // Pins first, so after the object is destroyed the result is true only when Other is null.
    bool HasSameObject(const void* Other) const { return Pin().Get() == Other; }

    // Equal when both share one owner, not when they hold the same address: two empty weak
    // pointers are equal, and an expired pointer still equals other copies taken from the same
    // owner.
    bool operator==(const TWeakPtr& Other) const
    {
        return !Pointer.owner_before(Other.Pointer) && !Other.Pointer.owner_before(Pointer);
    }

private:
    friend struct FSharedPointerInternals;

    std::weak_ptr<T> Pointer;
};

// Base for objects that hand out shared references to themselves. The object must already be
// owned by a shared pointer when AsShared is called.
template <typename T, ESPMode Mode>
class TSharedFromThis : public std::enable_shared_from_this<T>
{
public:
    // Locks the weak self-reference that std::enable_shared_from_this fills in when a shared_ptr
    // first takes ownership, as MakeShared and MakeShareable do.
    TSharedRef<T, Mode> AsShared()
    {
        std::shared_ptr<T> Self = this->weak_from_this().lock();
        // Called from a constructor or on an object not made through a shared pointer, this check
        // fails because no shared_ptr owns the object yet.
        checkf(Self != nullptr, TEXT("AsShared called on an object that no shared pointer owns"));
        return FSharedPointerInternals::MakeRef<T, Mode>(std::move(Self));
    }
    TSharedRef<const T, Mode> AsShared() const
    {
        std::shared_ptr<const T> Self = this->weak_from_this().lock();
        checkf(Self != nullptr, TEXT("AsShared called on an object that no shared pointer owns"));
        return FSharedPointerInternals::MakeRef<const T, Mode>(std::move(Self));
    }
    // Goes through AsShared, so it has the same precondition and stops on an unowned object rather
    // than returning an empty weak pointer.
    TWeakPtr<T, Mode> AsWeak() { return TWeakPtr<T, Mode>(TSharedPtr<T, Mode>(AsShared())); }
    TWeakPtr<const T, Mode> AsWeak() const { return TWeakPtr<const T, Mode>(TSharedPtr<const T, Mode>(AsShared())); }
    // Unlike AsShared this never stops; it is false while no shared pointer owns the object.
    bool DoesSharedInstanceExist() const { return !this->weak_from_this().expired(); }

protected:
    TSharedFromThis() = default;
    // Copying a derived object must not copy the self-reference: the copy starts unowned, and
    // assignment keeps the target's own.
    TSharedFromThis(const TSharedFromThis&) {}
    TSharedFromThis& operator=(const TSharedFromThis&) { return *this; }

    // A shared reference to This as its own (derived) type.
    template <typename OtherT>
    static TSharedRef<OtherT, Mode> SharedThis(OtherT* This)
    {
        // AsShared yields a reference to T; the static cast narrows it to OtherT, which must be
        // the object's real type or a base of it, sharing the same count.
        return FSharedPointerInternals::MakeRef<OtherT, Mode>(
            std::static_pointer_cast<OtherT>(FSharedPointerInternals::Get(This->AsShared())));
    }
    template <typename OtherT>
    static TSharedRef<const OtherT, Mode> SharedThis(const OtherT* This)
    {
        return FSharedPointerInternals::MakeRef<const OtherT, Mode>(
            std::static_pointer_cast<const OtherT>(FSharedPointerInternals::Get(This->AsShared())));
    }
};

template <typename T, ESPMode Mode = ESPMode::ThreadSafe, typename... ArgsT>
TSharedRef<T, Mode> MakeShared(ArgsT&&... Args)
{
    // std::make_shared puts object and count in one block, so the storage stays allocated until
    // the last TWeakPtr is gone, though the destructor runs with the last strong reference.
    return FSharedPointerInternals::MakeRef<T, Mode>(std::make_shared<T>(std::forward<ArgsT>(Args)...));
}

// Wraps an object made with new; ownership passes to the shared pointers made from the result.
template <typename T>
struct TRawPtrProxy
{
    // Not owned by the proxy; convert each proxy only once, as every conversion starts its own
    // count for Object.
    T* Object;
    // Lets MakeShareable(new X) be assigned to either wrapper of any compatible element type and
    // mode; the TSharedRef form checks for null, the TSharedPtr form accepts it.
    template <typename U, ESPMode Mode> operator TSharedPtr<U, Mode>() const { return TSharedPtr<U, Mode>(Object); }
    template <typename U, ESPMode Mode> operator TSharedRef<U, Mode>() const { return TSharedRef<U, Mode>(Object); }
};

template <typename T>
TRawPtrProxy<T> MakeShareable(T* Object) { return TRawPtrProxy<T>{Object}; }

template <typename To, typename From, ESPMode Mode>
TSharedPtr<To, Mode> StaticCastSharedPtr(const TSharedPtr<From, Mode>& Pointer)
{
    // Uses the aliasing constructor, so the result shares Pointer's count; a null Pointer gives a
    // null result.
    return TSharedPtr<To, Mode>(Pointer, static_cast<To*>(Pointer.Get()));
}
template <typename To, typename From, ESPMode Mode>
TSharedRef<To, Mode> StaticCastSharedRef(const TSharedRef<From, Mode>& Ref)
{
    // static_pointer_cast keeps the count shared; To must be the object's real type or a base of
    // it.
    return FSharedPointerInternals::MakeRef<To, Mode>(std::static_pointer_cast<To>(FSharedPointerInternals::Get(Ref)));
}
template <typename To, typename From, ESPMode Mode>
TSharedPtr<To, Mode> ConstCastSharedPtr(const TSharedPtr<From, Mode>& Pointer)
{
    return TSharedPtr<To, Mode>(Pointer, const_cast<To*>(Pointer.Get()));
}
template <typename To, typename From, ESPMode Mode>
TSharedRef<To, Mode> ConstCastSharedRef(const TSharedRef<From, Mode>& Ref)
{
    return FSharedPointerInternals::MakeRef<To, Mode>(std::const_pointer_cast<To>(FSharedPointerInternals::Get(Ref)));
}
template <typename To, typename From, ESPMode Mode>
TSharedPtr<To, Mode> StaticCastWeakPtr(const TWeakPtr<From, Mode>& Weak)
{
    // Returns a strong pointer, null if the object has gone, not a TWeakPtr.
    return StaticCastSharedPtr<To>(Weak.Pin());
}

// Comparisons look at the object pointed to.
template <typename T, typename U, ESPMode M1, ESPMode M2>
bool operator==(const TSharedPtr<T, M1>& A, const TSharedPtr<U, M2>& B) { return A.Get() == B.Get(); }
// Two aliasing pointers into one owner compare unequal when they point at different members.
template <typename T, typename U, ESPMode M1, ESPMode M2>
bool operator==(const TSharedRef<T, M1>& A, const TSharedRef<U, M2>& B) { return FSharedPointerInternals::Get(A).get() == FSharedPointerInternals::Get(B).get(); }
template <typename T, typename U, ESPMode M1, ESPMode M2>
bool operator==(const TSharedPtr<T, M1>& A, const TSharedRef<U, M2>& B) { return A.Get() == FSharedPointerInternals::Get(B).get(); }
template <typename T, ESPMode M>
bool operator==(const TSharedPtr<T, M>& A, std::nullptr_t) { return !A.IsValid(); }
// Orders by address: fine as a key order for sorted containers, but not stable across runs.
template <typename T, typename U, ESPMode M1, ESPMode M2>
bool operator<(const TSharedPtr<T, M1>& A, const TSharedPtr<U, M2>& B) { return A.Get() < B.Get(); }
template <typename T, typename U, ESPMode M1, ESPMode M2>
bool operator<(const TSharedRef<T, M1>& A, const TSharedRef<U, M2>& B) { return FSharedPointerInternals::Get(A).get() < FSharedPointerInternals::Get(B).get(); }

// Hashes the address, matching operator==, so two pointers to one object hash alike.
template <typename T, ESPMode Mode>
uint32 GetTypeHash(const TSharedPtr<T, Mode>& Pointer) { return GetTypeHash(static_cast<const void*>(Pointer.Get())); }
template <typename T, ESPMode Mode>
uint32 GetTypeHash(const TSharedRef<T, Mode>& Ref) { return GetTypeHash(static_cast<const void*>(FSharedPointerInternals::Get(Ref).get())); }
// Hashes the current address: while the object lives this matches the TSharedPtr hash, and once it
// is destroyed it becomes the hash of null, so it can change while the TWeakPtr is stored.
template <typename T, ESPMode Mode>
uint32 GetTypeHash(const TWeakPtr<T, Mode>& Weak) { return GetTypeHash(static_cast<const void*>(Weak.Pin().Get())); }

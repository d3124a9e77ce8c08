/*
 * TFunction and TUniqueFunction are thin shells over one TFunctionStorage, which owns the bound
 * callable on the heap through a unique_ptr to the type-erased ICallable. Each bind makes a
 * TCallable for the exact callable type; calls go through its virtual Invoke and copies through
 * its virtual Clone. Binding a null pointer or an empty wrapper leaves the storage empty rather
 * than wrapping it. TFunctionRef allocates nothing: it keeps the callable's address and a per-type
 * thunk that casts the address back and calls it.
 */
#pragma once

// Callable wrappers with the engine's names:
//   TFunction<R(Args...)>        owns a copy of any copyable callable; copyable itself.
//   TUniqueFunction<R(Args...)>  owns any callable, including move-only ones; move-only itself.
//   TFunctionRef<R(Args...)>     refers to a callable owned elsewhere; never empty, never owning.
// Calling an empty TFunction or TUniqueFunction is a check failure.

#include "CoreTypes.h"
#include "Templates/UnrealTemplate.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

template <typename FuncType> class TFunction;
template <typename FuncType> class TUniqueFunction;
template <typename FuncType> class TFunctionRef;

namespace QvFunctionPrivate
{
    // Calls Callable with Args, dropping its result when R is void.
    template <typename R, typename F, typename... ArgsT>
    FORCEINLINE R InvokeAs(F& Callable, ArgsT&&... Args)
    {
        // With a void R the callable's result is thrown away, so a lambda returning int can be
        // bound to a TFunction<void()>.
        if constexpr (std::is_void_v<R>)
        {
            std::invoke(Callable, std::forward<ArgsT>(Args)...);
        }
        else
        {
            return std::invoke(Callable, std::forward<ArgsT>(Args)...);
        }
    }

    // The type-erased interface the storage holds; its arguments are the signature's own ArgsT,
    // not the callable's parameter types.
    template <typename R, typename... ArgsT>
    struct ICallable
    {
        virtual ~ICallable() = default;
        virtual R Invoke(ArgsT... Args) = 0;
        virtual ICallable* Clone() const = 0;
    };

    template <typename F, typename R, typename... ArgsT>
    struct TCallable final : ICallable<R, ArgsT...>
    {
        template <typename InF>
        explicit TCallable(InF&& InCallable) : Callable(std::forward<InF>(InCallable)) {}

        R Invoke(ArgsT... Args) override { return InvokeAs<R>(Callable, std::forward<ArgsT>(Args)...); }

        // Only TFunction copies storage, and its constructor static_asserts that the callable is
        // copyable, so the else branch is compiled but not reached; AssertFailed is [[noreturn]],
        // so it needs no return value.
        ICallable<R, ArgsT...>* Clone() const override
        {
            if constexpr (std::is_copy_constructible_v<F>)
            {
                return new TCallable(Callable);
            }
            else
            {
                checkNoEntry(); // only TUniqueFunction holds move-only callables, and it never copies
            }
        }

        F Callable;
    };

    // Whether a callable that is about to be wrapped is itself "nothing": a null function or
    // member pointer, or an empty wrapper. Wrapping such a value gives an empty function.
    template <typename F>
    bool IsNullCallable(const F& Callable)
    {
        // Pointers are compared with null; wrappers such as TFunction report emptiness through
        // IsSet; any other callable is treated as bound.
        if constexpr (std::is_pointer_v<F> || std::is_member_pointer_v<F>)
        {
            return Callable == nullptr;
        }
        else if constexpr (requires { Callable.IsSet(); })
        {
            return !Callable.IsSet();
        }
        else
        {
            return false;
        }
    }

    // The callable must be invocable as an lvalue, since the stored copy is always called as one,
    // and its result must convert to R unless R is void.
    template <typename F, typename R, typename... ArgsT>
    concept CallableAs = std::is_invocable_v<F&, ArgsT...> &&
        (std::is_void_v<R> || std::is_convertible_v<std::invoke_result_t<F&, ArgsT...>, R>);

    // The owning storage both TFunction and TUniqueFunction are built on.
    template <typename R, typename... ArgsT>
    class TFunctionStorage
    {
    public:
        using CallableType = ICallable<R, ArgsT...>;

        TFunctionStorage() = default;

        template <typename F>
        void Bind(F&& InCallable)
        {
            using StoredType = std::decay_t<F>;
            // Tested before anything is allocated, so binding an empty TFunction into a
            // TUniqueFunction gives an empty TUniqueFunction that IsSet() reports as false, not a
            // wrapper that fails only when called.
            if (IsNullCallable(InCallable))
            {
                Callable.reset();
                return;
            }
            // One heap object per bind; reset deletes the callable bound before.
            Callable.reset(new TCallable<StoredType, R, ArgsT...>(std::forward<F>(InCallable)));
        }

        void CopyFrom(const TFunctionStorage& Other)
        {
            // Clone gives a deep copy, so two TFunctions never share state such as a mutable
            // lambda's captures; an empty source leaves this one empty.
            Callable.reset(Other.Callable ? Other.Callable->Clone() : nullptr);
        }

        R Call(ArgsT... Args) const
        {
            // Call is const, yet the pointer's constness does not reach the callable, so a mutable
            // lambda can still change its captures through a const TFunction.
            checkf(Callable != nullptr, TEXT("Attempting to call an unbound TFunction!"));
            return Callable->Invoke(std::forward<ArgsT>(Args)...);
        }

        bool IsSet() const { return Callable != nullptr; }
        void Reset() { Callable.reset(); }

    private:
        std::unique_ptr<CallableType> Callable;
    };
}

template <typename R, typename... ArgsT>
class TFunction<R(ArgsT...)>
{
public:
    TFunction() = default;
    TFunction(std::nullptr_t) {}

    template <typename F>
        requires(!std::is_same_v<std::decay_t<F>, TFunction> && QvFunctionPrivate::CallableAs<std::decay_t<F>, R, ArgsT...>)
    TFunction(F&& InCallable)
    {
        // Checked here as well as by Clone's branch, so binding a move-only lambda to TFunction
        // fails to compile instead of failing on the first copy.
        static_assert(std::is_copy_constructible_v<std::decay_t<F>>,
                      "TFunction needs a copyable callable; use TUniqueFunction for move-only ones");
        Storage.Bind(std::forward<F>(InCallable));
    }

    TFunction(const TFunction& Other) { Storage.CopyFrom(Other.Storage); }
    // The defaulted move moves the unique_ptr, so the moved-from TFunction is left empty and
    // IsSet() returns false.
    TFunction(TFunction&& Other) noexcept = default;
    TFunction& operator=(const TFunction& Other)
    {
        // Guards self-assignment; otherwise CopyFrom would clone the callable that reset is
        // deleting.
        if (this != &Other) { Storage.CopyFrom(Other.Storage); }
        return *this;
    }
    TFunction& operator=(TFunction&& Other) noexcept = default;
    TFunction& operator=(std::nullptr_t) { Storage.Reset(); return *this; }

    R operator()(ArgsT... Args) const { return Storage.Call(std::forward<ArgsT>(Args)...); }

    bool IsSet() const { return Storage.IsSet(); }
    explicit operator bool() const { return Storage.IsSet(); }
    void Reset() { Storage.Reset(); }
    void CheckCallable() const { checkf(IsSet(), TEXT("Attempting to call an unbound TFunction!")); }

    bool operator==(std::nullptr_t) const { return !IsSet(); }

private:
    QvFunctionPrivate::TFunctionStorage<R, ArgsT...> Storage;
};

template <typename R, typename... ArgsT>
class TUniqueFunction<R(ArgsT...)>
{
public:
    TUniqueFunction() = default;
    TUniqueFunction(std::nullptr_t) {}

    template <typename F>
        requires(!std::is_same_v<std::decay_t<F>, TUniqueFunction> && QvFunctionPrivate::CallableAs<std::decay_t<F>, R, ArgsT...>)
    TUniqueFunction(F&& InCallable)
    {
        // Only construction from the argument is required, so move-only callables such as a lambda
        // owning a unique_ptr can be bound.
        static_assert(std::is_constructible_v<std::decay_t<F>, F&&>,
                      "TUniqueFunction needs a callable it can copy or move into itself");
        Storage.Bind(std::forward<F>(InCallable));
    }

    TUniqueFunction(TUniqueFunction&& Other) noexcept = default;
    TUniqueFunction& operator=(TUniqueFunction&& Other) noexcept = default;
    // Copying is deleted because the held callable may be move-only and Clone could not copy it.
    TUniqueFunction(const TUniqueFunction&) = delete;
    TUniqueFunction& operator=(const TUniqueFunction&) = delete;
    TUniqueFunction& operator=(std::nullptr_t) { Storage.Reset(); return *this; }

    R operator()(ArgsT... Args) const { return Storage.Call(std::forward<ArgsT>(Args)...); }

    bool IsSet() const { return Storage.IsSet(); }
    explicit operator bool() const { return Storage.IsSet(); }
    void Reset() { Storage.Reset(); }
    void CheckCallable() const { checkf(IsSet(), TEXT("Attempting to call an unbound TUniqueFunction!")); }

    bool operator==(std::nullptr_t) const { return !IsSet(); }

private:
    QvFunctionPrivate::TFunctionStorage<R, ArgsT...> Storage;
};

// A non-owning reference to a callable. The callable must outlive the reference, which is why a
// TFunctionRef is normally only a parameter type.
template <typename R, typename... ArgsT>
class TFunctionRef<R(ArgsT...)>
{
public:
    // F keeps its const qualifier after remove_reference_t, so a const callable is stored as a
    // const object and called as one.
    template <typename F>
        requires(!std::is_same_v<std::decay_t<F>, TFunctionRef> && QvFunctionPrivate::CallableAs<std::remove_reference_t<F>, R, ArgsT...>)
    TFunctionRef(F&& InCallable)
        : Object(AddressOf(InCallable))
        , Thunk(&CallThunk<std::remove_reference_t<F>>)
    {
        // A null target is rejected when the reference is made, since the reference cannot be
        // empty; an empty TFunction or TUniqueFunction is rejected the same way.
        if constexpr (std::is_pointer_v<std::decay_t<F>> || std::is_member_pointer_v<std::decay_t<F>>)
        {
            checkf(InCallable != nullptr, TEXT("TFunctionRef cannot refer to a null function"));
        }
        else if constexpr (requires { InCallable.IsSet(); })
        {
            checkf(InCallable.IsSet(), TEXT("TFunctionRef cannot refer to an unbound function"));
        }
    }

    TFunctionRef(const TFunctionRef&) = default;
    // Copy construction is allowed, so a reference can be passed on, but assignment is deleted, so
    // it cannot be pointed at another callable.
    TFunctionRef& operator=(const TFunctionRef&) = delete;

    R operator()(ArgsT... Args) const { return Thunk(Object, std::forward<ArgsT>(Args)...); }

private:
    // A plain function (named without &) is kept as its own address; anything else as a pointer to it.
    template <typename F>
    static void* AddressOf(F& Callable)
    {
        // A function cannot go through static_cast to void*, so its address is reinterpret_cast;
        // CallThunk undoes it with the same F.
        if constexpr (std::is_function_v<F>) { return reinterpret_cast<void*>(&Callable); }
        else { return const_cast<void*>(static_cast<const void*>(std::addressof(Callable))); }
    }

    // One instantiation per callable type; it must be called with the address AddressOf gave for
    // that same F.
    template <typename F>
    static R CallThunk(void* InObject, ArgsT... Args)
    {
        if constexpr (std::is_function_v<F>)
        {
            return QvFunctionPrivate::InvokeAs<R>(*reinterpret_cast<F*>(InObject), std::forward<ArgsT>(Args)...);
        }
        else
        {
            return QvFunctionPrivate::InvokeAs<R>(*static_cast<F*>(InObject), std::forward<ArgsT>(Args)...);
        }
    }

    // Address of the callable, not owned; it dangles once the callable is destroyed.
    void* Object;
    // Set once in the constructor to the CallThunk matching Object's type.
    R (*Thunk)(void*, ArgsT...);
};

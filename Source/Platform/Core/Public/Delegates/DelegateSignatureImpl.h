/*
 * Wraps one owning pointer to a delegate instance, made by TDelegateInstanceFactory, which carries
 * the target and the call. The static Create* methods hand the factory's instance to a private
 * constructor, and each Bind* assigns such a delegate over this one. Copying clones the instance
 * so each delegate owns its own binding, while moving hands it over without a clone. Execute,
 * IsBound and the queries go straight to the instance. TMulticastDelegate is a friend so it can
 * take or clone that instance when adding a binding.
 */
#pragma once

// TDelegate<R(Args...)>: a single-cast delegate, bound to at most one function at a time.
// Bindings to shared pointers and UObjects are weak: once the object is gone the delegate is no
// longer bound, and ExecuteIfBound does nothing. Extra payload values given when binding are
// passed after the delegate's own arguments.

#include "CoreTypes.h"
#include "Delegates/DelegateInstancesImpl.h"

#include <memory>
#include <type_traits>
#include <utility>

template <typename FuncType> class TDelegate;
// Declared ahead so that TDelegate can name TMulticastDelegate as a friend below.
template <typename FuncType> class TMulticastDelegate;

// Only function-type signatures R(Args...) are defined, so TDelegate<int> or any other
// non-function FuncType stays an incomplete type and fails to compile.
template <typename R, typename... ArgsT>
class TDelegate<R(ArgsT...)>
{
    using Factory = TDelegateInstanceFactory<R, ArgsT...>;
    using InstancePtr = typename Factory::InstancePtr;

public:
    using RetValType = R;

    TDelegate() = default;
    // Lets "Delegate = nullptr" unbind: the nullptr builds an unbound temporary that is then
    // move-assigned over this one.
    TDelegate(std::nullptr_t) {}
    TDelegate(const TDelegate& Other) : Instance(Other.Instance ? Other.Instance->Clone() : nullptr) {}
    TDelegate(TDelegate&& Other) noexcept = default;
    TDelegate& operator=(const TDelegate& Other)
    {
        // The self-check skips a needless clone of this delegate's own instance; a null source
        // unbinds this one.
        if (this != &Other) { Instance.reset(Other.Instance ? Other.Instance->Clone() : nullptr); }
        return *this;
    }
    TDelegate& operator=(TDelegate&& Other) noexcept = default;

    // --- making a bound delegate ---
    template <typename FunctorType, typename... PayloadTypes>
    static TDelegate CreateLambda(FunctorType&& Functor, PayloadTypes&&... Payload)
    {
        return TDelegate(Factory::Lambda(std::forward<FunctorType>(Functor), std::forward<PayloadTypes>(Payload)...));
    }
    template <typename FunctionType, typename... PayloadTypes>
    static TDelegate CreateStatic(FunctionType Function, PayloadTypes&&... Payload)
    {
        return TDelegate(Factory::Static(Function, std::forward<PayloadTypes>(Payload)...));
    }
    template <typename UserClass, typename MethodType, typename... PayloadTypes>
    static TDelegate CreateRaw(UserClass* Object, MethodType Method, PayloadTypes&&... Payload)
    {
        return TDelegate(Factory::Raw(Object, Method, std::forward<PayloadTypes>(Payload)...));
    }
    template <typename UserClass, typename MethodType, typename... PayloadTypes>
    static TDelegate CreateSP(const TSharedRef<UserClass>& Object, MethodType Method, PayloadTypes&&... Payload)
    {
        return TDelegate(Factory::SP(Object, Method, std::forward<PayloadTypes>(Payload)...));
    }
    template <typename UserClass, typename MethodType, typename... PayloadTypes>
    static TDelegate CreateSP(const TSharedPtr<UserClass>& Object, MethodType Method, PayloadTypes&&... Payload)
    {
        // Goes through the TSharedRef overload, so every shared-pointer binding takes a single
        // factory path.
        return CreateSP(Object.ToSharedRef(), Method, std::forward<PayloadTypes>(Payload)...);
    }
    // An object deriving from TSharedFromThis, already owned by a shared pointer.
    template <typename UserClass, typename MethodType, typename... PayloadTypes>
    static TDelegate CreateSP(UserClass* Object, MethodType Method, PayloadTypes&&... Payload)
    {
        // Checked before AsShared, which dereferences Object.
        checkf(Object != nullptr, TEXT("Binding a delegate to a null object"));
        // AsShared yields a reference typed as the TSharedFromThis base; the cast restores
        // UserClass so Method's class matches the factory's expectations.
        return CreateSP(StaticCastSharedRef<UserClass>(Object->AsShared()), Method, std::forward<PayloadTypes>(Payload)...);
    }
    template <typename UserClass, typename MethodType, typename... PayloadTypes>
    static TDelegate CreateUObject(UserClass* Object, MethodType Method, PayloadTypes&&... Payload)
    {
        return TDelegate(Factory::UObjectMethod(Object, Method, std::forward<PayloadTypes>(Payload)...));
    }
    // A lambda that runs only while Owner (a shared pointer, a TSharedFromThis object or a
    // UObject) is alive.
    template <typename UserClass, typename FunctorType, typename... PayloadTypes>
    static TDelegate CreateWeakLambda(const TSharedRef<UserClass>& Owner, FunctorType&& Functor, PayloadTypes&&... Payload)
    {
        return TDelegate(Factory::WeakLambdaSP(Owner, std::forward<FunctorType>(Functor), std::forward<PayloadTypes>(Payload)...));
    }
    template <typename UserClass, typename FunctorType, typename... PayloadTypes>
    static TDelegate CreateWeakLambda(const TSharedPtr<UserClass>& Owner, FunctorType&& Functor, PayloadTypes&&... Payload)
    {
        return CreateWeakLambda(Owner.ToSharedRef(), std::forward<FunctorType>(Functor), std::forward<PayloadTypes>(Payload)...);
    }
    template <typename UserClass, typename FunctorType, typename... PayloadTypes>
    static TDelegate CreateWeakLambda(UserClass* Owner, FunctorType&& Functor, PayloadTypes&&... Payload)
    {
        // Chosen at compile time: a type with AsShared takes the shared-reference path, and any
        // other Owner is bound as a UObject.
        if constexpr (requires { Owner->AsShared(); })
        {
            // Only this branch checks for null; the UObject branch passes Owner to the factory as
            // it is.
            checkf(Owner != nullptr, TEXT("Binding a delegate to a null object"));
            return CreateWeakLambda(StaticCastSharedRef<UserClass>(Owner->AsShared()),
                                    std::forward<FunctorType>(Functor), std::forward<PayloadTypes>(Payload)...);
        }
        else
        {
            return TDelegate(Factory::WeakLambdaUObject(Owner, std::forward<FunctorType>(Functor), std::forward<PayloadTypes>(Payload)...));
        }
    }

    // --- binding this delegate; each replaces the previous binding ---
    template <typename... CreateArgsT> void BindLambda(CreateArgsT&&... Args) { *this = CreateLambda(std::forward<CreateArgsT>(Args)...); }
    // Each Bind* builds a fresh delegate and move-assigns it, so the old instance is destroyed
    // before the call returns.
    template <typename... CreateArgsT> void BindStatic(CreateArgsT&&... Args) { *this = CreateStatic(std::forward<CreateArgsT>(Args)...); }
    template <typename... CreateArgsT> void BindRaw(CreateArgsT&&... Args) { *this = CreateRaw(std::forward<CreateArgsT>(Args)...); }
    template <typename... CreateArgsT> void BindSP(CreateArgsT&&... Args) { *this = CreateSP(std::forward<CreateArgsT>(Args)...); }
    template <typename... CreateArgsT> void BindUObject(CreateArgsT&&... Args) { *this = CreateUObject(std::forward<CreateArgsT>(Args)...); }
    template <typename... CreateArgsT> void BindWeakLambda(CreateArgsT&&... Args) { *this = CreateWeakLambda(std::forward<CreateArgsT>(Args)...); }

    // --- calling ---
    // Calls the bound function, which must be there (see IsBound).
    R Execute(ArgsT... Args) const
    {
        // IsBound also fails when a weakly held object is gone, so calling Execute on a dead
        // binding stops here rather than reaching a stale object.
        checkf(IsBound(), TEXT("Executing an unbound delegate"));
        // Args arrive by value, so forwarding moves each non-reference argument into the
        // instance's call once.
        return Instance->Execute(std::forward<ArgsT>(Args)...);
    }
    // Calls the bound function if there is one; returns whether it was called.
    bool ExecuteIfBound(ArgsT... Args) const
        requires std::is_void_v<R>
    {
        if (!IsBound()) { return false; }
        Instance->Execute(std::forward<ArgsT>(Args)...);
        return true;
    }

    // --- state ---
    // Bound, and its object (if any) still alive.
    bool IsBound() const { return Instance != nullptr && Instance->IsSafeToExecute(); }
    void Unbind() { Instance.reset(); }
    // A null Object never matches, so lambda and static bindings, whose removal object is null,
    // are never reported as bound to null.
    bool IsBoundToObject(const void* Object) const { return Instance != nullptr && Object != nullptr && Instance->GetObjectForRemoval() == Object; }
    UObject* GetUObject() const { return Instance ? Instance->GetUObject() : nullptr; }
    // An unbound delegate yields a default handle, which IsValid reports as invalid.
    FDelegateHandle GetHandle() const { return Instance ? Instance->GetHandle() : FDelegateHandle(); }

    // Whether this is bound to Object's member function Method.
    template <typename UserClass, typename MethodType>
    bool IsBoundToMethod(const UserClass* Object, MethodType Method) const
    {
        // The instance compares both the method pointer's type and the bytes of this local copy,
        // so pointers of different member-function types never match.
        return Instance != nullptr && Instance->IsBoundToMethod(Object, typeid(MethodType), &Method);
    }

private:
    friend class TMulticastDelegate<void(ArgsT...)>;

    // Private, so bound delegates come only from the Create* methods.
    explicit TDelegate(InstancePtr InInstance) : Instance(std::move(InInstance)) {}

    // Null means unbound; each delegate owns its instance alone, which is why copying clones it.
    InstancePtr Instance;
};

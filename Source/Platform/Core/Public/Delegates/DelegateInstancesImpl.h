#pragma once

// The kinds of delegate binding. Every binding is one TDelegateInstance made of
//   a target: what it is bound to (nothing, a raw pointer, a shared pointer, a UObject) and how to
//             tell whether that is still alive; and
//   a call:   a member function or a functor, with any extra payload values bound after the
//             delegate's own arguments.

#include "CoreTypes.h"
#include "Delegates/IDelegateInstance.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"

#include <cstring>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

template <typename T> class TWeakObjectPtr;
class UObject;

namespace QvDelegatePrivate
{
    // Bound to nothing: lambdas and static functions.
    struct FNoTarget
    {
        bool IsAlive() const { return true; }
        // A non-null token that the call ignores.
        const FNoTarget* Pin() const { return this; }
        const void* GetObject() const { return nullptr; }
        UObject* GetUObject() const { return nullptr; }
    };

    // A raw pointer: always taken to be alive.
    template <typename UserClass>
    struct TRawTarget
    {
        UserClass* Object;
        bool IsAlive() const { return true; }
        UserClass* Pin() const { return Object; }
        const void* GetObject() const { return Object; }
        UObject* GetUObject() const { return nullptr; }
    };

    // A shared pointer, held weakly and pinned for the duration of a call.
    template <typename UserClass>
    struct TSPTarget
    {
        TWeakPtr<UserClass> Object;
        const void* RawObject; // for RemoveAll, which must match even after the object has gone
        bool IsAlive() const { return Object.IsValid(); }
        TSharedPtr<UserClass> Pin() const { return Object.Pin(); }
        const void* GetObject() const { return RawObject; }
        UObject* GetUObject() const { return nullptr; }
    };

    // A UObject, held weakly: gone once collected or marked as garbage.
    template <typename UserClass>
    struct TUObjectTarget
    {
        TWeakObjectPtr<UserClass> Object;
        const void* RawObject;
        bool IsAlive() const { return Object.Get() != nullptr; }
        UserClass* Pin() const { return Object.Get(); }
        const void* GetObject() const { return RawObject; }
        UObject* GetUObject() const { return const_cast<std::remove_const_t<UserClass>*>(Object.Get()); }
    };

    template <typename T> T* RawPointer(T* Pointer) { return Pointer; }
    template <typename T> T* RawPointer(const TSharedPtr<T>& Pointer) { return Pointer.Get(); }

    // Calls a member function on the target, then appends the payload.
    template <typename MethodType, typename... PayloadTypes>
    struct TMethodCall
    {
        MethodType Method;
        std::tuple<PayloadTypes...> Payload;

        template <typename R, typename UserPointer, typename... ArgsT>
        R Call(UserPointer* Object, ArgsT&&... Args)
        {
            return std::apply([&](PayloadTypes&... Values) -> R {
                return QvFunctionPrivate::InvokeAs<R>(Method, Object, std::forward<ArgsT>(Args)..., Values...);
            }, Payload);
        }
        bool IsMethod(const std::type_info& MethodType_, const void* MethodBytes) const
        {
            return MethodType_ == typeid(MethodType) && std::memcmp(&Method, MethodBytes, sizeof(MethodType)) == 0;
        }
    };

    // Calls a functor (lambda or function pointer), then appends the payload; ignores the target.
    template <typename FunctorType, typename... PayloadTypes>
    struct TFunctorCall
    {
        FunctorType Functor;
        std::tuple<PayloadTypes...> Payload;

        template <typename R, typename UserPointer, typename... ArgsT>
        R Call(UserPointer*, ArgsT&&... Args)
        {
            return std::apply([&](PayloadTypes&... Values) -> R {
                return QvFunctionPrivate::InvokeAs<R>(Functor, std::forward<ArgsT>(Args)..., Values...);
            }, Payload);
        }
        bool IsMethod(const std::type_info&, const void*) const { return false; }
    };
}

template <typename TargetType, typename CallType, typename R, typename... ArgsT>
class TDelegateInstance final : public IDelegateInstance<R, ArgsT...>
{
public:
    TDelegateInstance(TargetType InTarget, CallType InCall) : Target(std::move(InTarget)), Call(std::move(InCall)) {}

    bool IsSafeToExecute() const override { return Target.IsAlive(); }

    R Execute(ArgsT... Args) const override
    {
        // Held for the whole call, so a shared target cannot die halfway through it.
        auto Pinned = Target.Pin();
        auto* Object = QvDelegatePrivate::RawPointer(Pinned);
        checkf(Object != nullptr, TEXT("Executing a delegate whose bound object no longer exists"));
        return Call.template Call<R>(Object, std::forward<ArgsT>(Args)...);
    }

    IDelegateInstance<R, ArgsT...>* Clone() const override { return new TDelegateInstance(*this); }
    const void* GetObjectForRemoval() const override { return Target.GetObject(); }
    UObject* GetUObject() const override { return Target.GetUObject(); }
    bool IsBoundToMethod(const void* Object, const std::type_info& MethodType, const void* MethodBytes) const override
    {
        return Target.GetObject() == Object && Call.IsMethod(MethodType, MethodBytes);
    }

private:
    TargetType Target;
    // The functor may be a mutable lambda; calling it does not change which binding this is.
    mutable CallType Call;
};

// Makes the instances for each kind of binding; TDelegate and TMulticastDelegate build on these.
template <typename R, typename... ArgsT>
struct TDelegateInstanceFactory
{
    using InstanceType = IDelegateInstance<R, ArgsT...>;
    using InstancePtr = std::unique_ptr<InstanceType>;

    template <typename TargetType, typename CallType>
    static InstancePtr Make(TargetType Target, CallType Call)
    {
        return InstancePtr(new TDelegateInstance<TargetType, CallType, R, ArgsT...>(std::move(Target), std::move(Call)));
    }

    template <typename FunctorType, typename... PayloadTypes>
    static InstancePtr Lambda(FunctorType&& Functor, PayloadTypes&&... Payload)
    {
        return Make(QvDelegatePrivate::FNoTarget{}, MakeFunctorCall(std::forward<FunctorType>(Functor), std::forward<PayloadTypes>(Payload)...));
    }
    template <typename FunctionType, typename... PayloadTypes>
    static InstancePtr Static(FunctionType Function, PayloadTypes&&... Payload)
    {
        checkf(Function != nullptr, TEXT("Binding a delegate to a null function"));
        return Lambda(Function, std::forward<PayloadTypes>(Payload)...);
    }
    template <typename UserClass, typename MethodType, typename... PayloadTypes>
    static InstancePtr Raw(UserClass* Object, MethodType Method, PayloadTypes&&... Payload)
    {
        checkf(Object != nullptr, TEXT("Binding a delegate to a null object"));
        return Make(QvDelegatePrivate::TRawTarget<UserClass>{Object}, MakeMethodCall(Method, std::forward<PayloadTypes>(Payload)...));
    }
    template <typename UserClass, typename MethodType, typename... PayloadTypes>
    static InstancePtr SP(const TSharedRef<UserClass>& Object, MethodType Method, PayloadTypes&&... Payload)
    {
        return Make(SPTarget(Object), MakeMethodCall(Method, std::forward<PayloadTypes>(Payload)...));
    }
    template <typename UserClass, typename MethodType, typename... PayloadTypes>
    static InstancePtr UObjectMethod(UserClass* Object, MethodType Method, PayloadTypes&&... Payload)
    {
        return Make(UObjectTarget(Object), MakeMethodCall(Method, std::forward<PayloadTypes>(Payload)...));
    }
    template <typename UserClass, typename FunctorType, typename... PayloadTypes>
    static InstancePtr WeakLambdaSP(const TSharedRef<UserClass>& Object, FunctorType&& Functor, PayloadTypes&&... Payload)
    {
        return Make(SPTarget(Object), MakeFunctorCall(std::forward<FunctorType>(Functor), std::forward<PayloadTypes>(Payload)...));
    }
    template <typename UserClass, typename FunctorType, typename... PayloadTypes>
    static InstancePtr WeakLambdaUObject(UserClass* Object, FunctorType&& Functor, PayloadTypes&&... Payload)
    {
        return Make(UObjectTarget(Object), MakeFunctorCall(std::forward<FunctorType>(Functor), std::forward<PayloadTypes>(Payload)...));
    }

private:
    template <typename UserClass>
    static QvDelegatePrivate::TSPTarget<UserClass> SPTarget(const TSharedRef<UserClass>& Object)
    {
        return QvDelegatePrivate::TSPTarget<UserClass>{TWeakPtr<UserClass>(Object), FSharedPointerInternals::Get(Object).get()};
    }
    template <typename UserClass>
    static QvDelegatePrivate::TUObjectTarget<UserClass> UObjectTarget(UserClass* Object)
    {
        checkf(Object != nullptr, TEXT("Binding a delegate to a null object"));
        return QvDelegatePrivate::TUObjectTarget<UserClass>{TWeakObjectPtr<UserClass>(Object), Object};
    }
    template <typename MethodType, typename... PayloadTypes>
    static auto MakeMethodCall(MethodType Method, PayloadTypes&&... Payload)
    {
        static_assert(std::is_member_function_pointer_v<MethodType>, "Expected a pointer to a member function");
        return QvDelegatePrivate::TMethodCall<MethodType, std::decay_t<PayloadTypes>...>{
            Method, std::tuple<std::decay_t<PayloadTypes>...>(std::forward<PayloadTypes>(Payload)...)};
    }
    template <typename FunctorType, typename... PayloadTypes>
    static auto MakeFunctorCall(FunctorType&& Functor, PayloadTypes&&... Payload)
    {
        return QvDelegatePrivate::TFunctorCall<std::decay_t<FunctorType>, std::decay_t<PayloadTypes>...>{
            std::forward<FunctorType>(Functor), std::tuple<std::decay_t<PayloadTypes>...>(std::forward<PayloadTypes>(Payload)...)};
    }
};

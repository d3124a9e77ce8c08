#pragma once

// Typed calls of reflected functions for the graph interpreter. The reflection calls functions
// with text arguments only; a function that a graph must call with objects and read a result
// from is given a typed thunk with IMPLEMENT_KISMET_NATIVE_CALL(UFooClass, FunctionName) in
// the module that declares or uses it. The thunk's parameter and return types come from the
// C++ declaration; the function itself is still found by name.

#include "CoreMinimal.h"
#include "UObject/Class.h"
#include "UObject/PropertyType.h"

#include <array>
#include <type_traits>
#include <utility>

struct FKismetNativeCall
{
    UClass* (*OwnerClass)();
    const TCHAR* FunctionName;
    // Args[i] points at a value of ParameterTypes[i] (written back for output references);
    // the result is assigned to *ReturnValue when that is not null.
    void (*Invoke)(UObject* Object, void* const* Args, void* ReturnValue);
    const FPropertyType* const* ParameterTypes;
    int32 NumParameters;
    const FPropertyType* ReturnType;  // null for void
};

class KISMETCOMPILER_API FKismetNativeCalls
{
public:
    static void Register(const FKismetNativeCall& Call);
    // The typed call of Function; null when none was registered.
    static const FKismetNativeCall* Find(const UFunction* Function);
};

namespace QvKismetNativeCall
{
    // A type the reflection does not look into: copied and destroyed only.
    template <typename T>
    struct TOpaqueType
    {
        static constexpr FPropertyType Type = QvPropertyTypePrivate::Make<T>(EPropertyKind::Opaque);
    };

    template <typename ParamType>
    constexpr const FPropertyType* ValueTypeOf()
    {
        using ValueType = std::remove_cvref_t<ParamType>;
        if constexpr (std::is_void_v<ValueType>)
        {
            return nullptr;
        }
        else if constexpr (std::is_pointer_v<ValueType> &&
                           !std::is_base_of_v<UObject, std::remove_cv_t<std::remove_pointer_t<ValueType>>>)
        {
            return &TOpaqueType<ValueType>::Type;
        }
        else
        {
            return &TPropertyTypeOf<ValueType>::Type;
        }
    }

    template <typename ParamType>
    ParamType&& PassValue(void* Arg)
    {
        return static_cast<ParamType&&>(*static_cast<std::remove_reference_t<ParamType>*>(Arg));
    }

    template <typename ReturnType, typename CallType>
    void CallAndStore(void* ReturnValue, CallType&& Call)
    {
        if constexpr (std::is_void_v<ReturnType>)
        {
            Call();
        }
        else if (ReturnValue != nullptr)
        {
            *static_cast<std::remove_cvref_t<ReturnType>*>(ReturnValue) = Call();
        }
        else
        {
            (void)Call();
        }
    }

    template <typename Signature>
    struct TSignature;
    template <typename R, typename C, typename... A>
    struct TSignature<R (C::*)(A...)> { using Return = R; using Class = C; using Params = std::tuple<A...>; };
    template <typename R, typename C, typename... A>
    struct TSignature<R (C::*)(A...) const> { using Return = R; using Class = const C; using Params = std::tuple<A...>; };
    template <typename R, typename... A>
    struct TSignature<R (*)(A...)> { using Return = R; using Class = void; using Params = std::tuple<A...>; };

    template <auto Function, typename Params = typename TSignature<decltype(Function)>::Params>
    struct TThunk;

    template <auto Function, typename... A>
    struct TThunk<Function, std::tuple<A...>>
    {
        using FSignature = TSignature<decltype(Function)>;
        using R = typename FSignature::Return;
        using C = typename FSignature::Class;

        static constexpr std::array<const FPropertyType*, sizeof...(A) + 1> ParameterTypes{ValueTypeOf<A>()..., nullptr};

        template <std::size_t... Indices>
        static void Call(UObject* Object, void* const* Args, void* ReturnValue, std::index_sequence<Indices...>)
        {
            (void)Args;
            if constexpr (std::is_void_v<C>)
            {
                (void)Object;
                CallAndStore<R>(ReturnValue, [&]() -> R { return Function(PassValue<A>(Args[Indices])...); });
            }
            else
            {
                CallAndStore<R>(ReturnValue, [&]() -> R { return (static_cast<C*>(Object)->*Function)(PassValue<A>(Args[Indices])...); });
            }
        }

        static void Invoke(UObject* Object, void* const* Args, void* ReturnValue)
        {
            Call(Object, Args, ReturnValue, std::index_sequence_for<A...>());
        }
    };

    struct FRegistrar
    {
        explicit FRegistrar(const FKismetNativeCall& Call) { FKismetNativeCalls::Register(Call); }
    };
}

#define IMPLEMENT_KISMET_NATIVE_CALL(ClassName, FunctionName)                                                   \
    static const QvKismetNativeCall::FRegistrar QvKismetNativeCall_##ClassName##_##FunctionName(FKismetNativeCall{ \
        &ClassName::StaticClass, TEXT(#FunctionName), &QvKismetNativeCall::TThunk<&ClassName::FunctionName>::Invoke, \
        QvKismetNativeCall::TThunk<&ClassName::FunctionName>::ParameterTypes.data(),                            \
        int32(QvKismetNativeCall::TThunk<&ClassName::FunctionName>::ParameterTypes.size() - 1),                \
        QvKismetNativeCall::ValueTypeOf<typename QvKismetNativeCall::TThunk<&ClassName::FunctionName>::R>()})

#pragma once

// Calling a reflected function with arguments given as text (UFunction::Invoke). The generated
// code of each UFUNCTION points at TInvoker<&UFoo::Bar>::Invoke, which reads the parameter types
// from the member pointer, parses every argument into a local value and only then calls.
// A function with a parameter that cannot come from text (an object pointer, an output
// reference, a container, ...) gets an invoker that always refuses.

#include "UObject/Class.h"
#include "UObject/Enum.h"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace QvFunctionText
{
    // Each parser reads the whole text or fails, with the reason in OutError.
    COREUOBJECT_API bool ParseArgument(const FString& Text, bool& Out, FString& OutError);
    COREUOBJECT_API bool ParseArgument(const FString& Text, int8& Out, FString& OutError);
    COREUOBJECT_API bool ParseArgument(const FString& Text, int16& Out, FString& OutError);
    COREUOBJECT_API bool ParseArgument(const FString& Text, int32& Out, FString& OutError);
    COREUOBJECT_API bool ParseArgument(const FString& Text, int64& Out, FString& OutError);
    COREUOBJECT_API bool ParseArgument(const FString& Text, uint8& Out, FString& OutError);
    COREUOBJECT_API bool ParseArgument(const FString& Text, uint16& Out, FString& OutError);
    COREUOBJECT_API bool ParseArgument(const FString& Text, uint32& Out, FString& OutError);
    COREUOBJECT_API bool ParseArgument(const FString& Text, uint64& Out, FString& OutError);
    COREUOBJECT_API bool ParseArgument(const FString& Text, float& Out, FString& OutError);
    COREUOBJECT_API bool ParseArgument(const FString& Text, double& Out, FString& OutError);
    COREUOBJECT_API bool ParseArgument(const FString& Text, FString& Out, FString& OutError);
    COREUOBJECT_API bool ParseArgument(const FString& Text, FName& Out, FString& OutError);
    COREUOBJECT_API bool ParseArgument(const FString& Text, FText& Out, FString& OutError);
    COREUOBJECT_API bool ParseArgument(const FString& Text, FVector& Out, FString& OutError);
    COREUOBJECT_API bool ParseArgument(const FString& Text, FVector2D& Out, FString& OutError);
    COREUOBJECT_API bool ParseArgument(const FString& Text, FRotator& Out, FString& OutError);
    COREUOBJECT_API bool ParseArgument(const FString& Text, FIntPoint& Out, FString& OutError);
    COREUOBJECT_API bool ParseArgument(const FString& Text, FLinearColor& Out, FString& OutError);
    COREUOBJECT_API bool ParseArgument(const FString& Text, FColor& Out, FString& OutError);
    // An entry of Enum by its name (full or short, without case) or by its value; the value
    // must be one of the declared entries. Fails for an enum that is not reflected.
    COREUOBJECT_API bool ParseEnumArgument(const FString& Text, const UEnum* Enum, int64& OutValue, FString& OutError);

    template <typename EnumType>
        requires std::is_enum_v<EnumType>
    bool ParseArgument(const FString& Text, EnumType& Out, FString& OutError)
    {
        int64 Value = 0;
        if (!ParseEnumArgument(Text, StaticEnum<EnumType>(), Value, OutError))
        {
            return false;
        }
        Out = static_cast<EnumType>(Value);
        return true;
    }

    // "argument 2 ('Label') of 'Foo': <reason>"
    COREUOBJECT_API FString DescribeArgumentError(const UFunction& Function, int32 Index, const FString& Reason);
    COREUOBJECT_API FString DescribeUnsupportedParameters(const UFunction& Function);

    // A parameter taken by value or by const reference, of a type with a parser.
    template <typename ParamType>
    constexpr bool IsTextParameter()
    {
        using ValueType = std::remove_cvref_t<ParamType>;
        constexpr bool bByValueOrConstRef =
            !std::is_reference_v<ParamType> ||
            (std::is_lvalue_reference_v<ParamType> && std::is_const_v<std::remove_reference_t<ParamType>>);
        return bByValueOrConstRef &&
               requires(const FString& Text, ValueType& Value, FString& Error) { ParseArgument(Text, Value, Error); };
    }

    template <typename... ParamTypes>
    struct TArguments
    {
        static constexpr bool bSupported = (IsTextParameter<ParamTypes>() && ...);
        using FValues = std::tuple<std::remove_cvref_t<ParamTypes>...>;

        template <std::size_t... Indices>
        static bool ParseAll(FValues& Values, const UFunction& Function, const TArray<FString>& Args, FString& OutError,
                             std::index_sequence<Indices...>)
        {
            FString Reason;
            int32 Failed = INDEX_NONE;
            // Stops at the first argument that does not parse.
            const bool bParsed = ((ParseArgument(Args[int32(Indices)], std::get<Indices>(Values), Reason) ||
                                   (Failed = int32(Indices), false)) && ...);
            if (!bParsed)
            {
                OutError = DescribeArgumentError(Function, Failed, Reason);
            }
            return bParsed;
        }
    };

    template <typename Signature>
    struct TSignature;
    template <typename R, typename C, typename... A>
    struct TSignature<R (C::*)(A...)> { using Class = C; using Arguments = TArguments<A...>; };
    template <typename R, typename C, typename... A>
    struct TSignature<R (C::*)(A...) const> { using Class = C; using Arguments = TArguments<A...>; };
    template <typename R, typename C, typename... A>
    struct TSignature<R (C::*)(A...) noexcept> { using Class = C; using Arguments = TArguments<A...>; };
    template <typename R, typename C, typename... A>
    struct TSignature<R (C::*)(A...) const noexcept> { using Class = C; using Arguments = TArguments<A...>; };
    template <typename R, typename... A>
    struct TSignature<R (*)(A...)> { using Class = void; using Arguments = TArguments<A...>; };
    template <typename R, typename... A>
    struct TSignature<R (*)(A...) noexcept> { using Class = void; using Arguments = TArguments<A...>; };

    // UFunction::Invoke has checked the object (of the function's class, or null for a static
    // function) and the number of arguments before this runs.
    template <auto Function>
    struct TInvoker
    {
        using FSignature = TSignature<decltype(Function)>;
        using FArguments = typename FSignature::Arguments;

        static bool Invoke(UObject* Object, const UFunction& Reflected, const TArray<FString>& Args, FString& OutError)
        {
            if constexpr (!FArguments::bSupported)
            {
                (void)Object;
                (void)Args;
                OutError = DescribeUnsupportedParameters(Reflected);
                return false;
            }
            else
            {
                typename FArguments::FValues Values;
                if (!FArguments::ParseAll(Values, Reflected, Args, OutError,
                                          std::make_index_sequence<std::tuple_size_v<typename FArguments::FValues>>()))
                {
                    return false;
                }
                std::apply(
                    [Object](auto&... Parsed)
                    {
                        if constexpr (std::is_void_v<typename FSignature::Class>)
                        {
                            (void)Object;
                            (void)Function(Parsed...);
                        }
                        else
                        {
                            (void)(static_cast<typename FSignature::Class*>(Object)->*Function)(Parsed...);
                        }
                    },
                    Values);
                return true;
            }
        }
    };
}

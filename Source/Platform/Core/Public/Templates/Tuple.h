/*
 * The general TTuple stores its values in a std::tuple and reaches them through std::get. The
 * two-element specialization stores named Key and Value members and maps Get<0> and Get<1> onto
 * them with if constexpr. Both forms report Num at compile time and compare element by element;
 * only the pair form has a GetTypeHash.
 */
#pragma once

// TTuple: a fixed group of values. The two-element form is TPair, whose members are named Key and
// Value (the element type of TMap); every form also offers Get<Index>().

#include "CoreTypes.h"
#include "Templates/TypeHash.h"

#include <tuple>
#include <type_traits>
#include <utility>

template <typename... Types>
struct TTuple
{
    TTuple() = default;
    // Requires one argument per element and rules out a single argument that is itself this TTuple
    // type, so copying a one-element tuple uses the copy constructor instead of wrapping it.
    template <typename... ArgsT>
        requires(sizeof...(ArgsT) == sizeof...(Types) && sizeof...(Types) > 0 &&
                 !(sizeof...(ArgsT) == 1 && (std::is_same_v<std::decay_t<ArgsT>, TTuple> && ...)))
    explicit TTuple(ArgsT&&... Args) : Values(std::forward<ArgsT>(Args)...) {}

    template <int32 Index> auto& Get() { return std::get<Index>(Values); }
    template <int32 Index> const auto& Get() const { return std::get<Index>(Values); }
    static constexpr int32 Num() { return sizeof...(Types); }

    // Calls Func with the tuple's values as arguments.
    template <typename FuncT>
    decltype(auto) ApplyAfter(FuncT&& Func) const { return std::apply(std::forward<FuncT>(Func), Values); }

    // std::tuple compares element by element from the first, stopping at the first difference.
    bool operator==(const TTuple& Other) const { return Values == Other.Values; }

private:
    std::tuple<Types...> Values;
};

template <typename KeyType, typename ValueType>
struct TTuple<KeyType, ValueType>
{
    // Value-initializes both members, so a default TPair<int32, float> starts as {0, 0.0f}.
    TTuple() : Key(), Value() {}
    // Not explicit, so a braced {Key, Value} converts to a pair implicitly.
    template <typename KeyArgT, typename ValueArgT>
    TTuple(KeyArgT&& InKey, ValueArgT&& InValue)
        : Key(std::forward<KeyArgT>(InKey)), Value(std::forward<ValueArgT>(InValue)) {}

    template <int32 Index> auto& Get()
    {
        // A wrong index fails at compile time rather than falling through to Value.
        static_assert(Index == 0 || Index == 1, "TPair has two elements");
        if constexpr (Index == 0) { return Key; } else { return Value; }
    }
    template <int32 Index> const auto& Get() const
    {
        static_assert(Index == 0 || Index == 1, "TPair has two elements");
        if constexpr (Index == 0) { return Key; } else { return Value; }
    }
    static constexpr int32 Num() { return 2; }

    bool operator==(const TTuple& Other) const { return Key == Other.Key && Value == Other.Value; }

    KeyType Key;
    ValueType Value;
};

template <typename KeyType, typename ValueType>
using TPair = TTuple<KeyType, ValueType>;

template <typename... ArgsT>
TTuple<std::decay_t<ArgsT>...> MakeTuple(ArgsT&&... Args)
{
    // decay_t strips references and const, so MakeTuple(Name, 3) with a const FString& Name stores
    // an FString copy and an int; two arguments give the pair form.
    return TTuple<std::decay_t<ArgsT>...>(std::forward<ArgsT>(Args)...);
}

template <typename KeyType, typename ValueType>
uint32 GetTypeHash(const TTuple<KeyType, ValueType>& Pair)
{
    // Key hash first, then value hash; both types need a GetTypeHash overload.
    return HashCombine(GetTypeHash(Pair.Key), GetTypeHash(Pair.Value));
}

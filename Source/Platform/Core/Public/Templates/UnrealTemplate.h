#pragma once

// Small template helpers with the engine's names: MoveTemp, CopyTemp, Forward, Swap, Exchange.

#include <type_traits>
#include <utility>

// std::move that refuses const arguments, where a "move" would silently copy.
template <typename T>
constexpr std::remove_reference_t<T>&& MoveTemp(T&& Object) noexcept
{
    static_assert(!std::is_const_v<std::remove_reference_t<T>>, "MoveTemp called on a const object");
    return static_cast<std::remove_reference_t<T>&&>(Object);
}

// std::move without the const check.
template <typename T>
constexpr std::remove_reference_t<T>&& MoveTempIfPossible(T&& Object) noexcept
{
    return static_cast<std::remove_reference_t<T>&&>(Object);
}

template <typename T>
T CopyTemp(const T& Value) { return Value; }

template <typename T>
constexpr T&& Forward(std::remove_reference_t<T>& Object) noexcept { return static_cast<T&&>(Object); }
template <typename T>
constexpr T&& Forward(std::remove_reference_t<T>&& Object) noexcept { return static_cast<T&&>(Object); }

template <typename T>
void Swap(T& A, T& B)
{
    T Temp = MoveTemp(A);
    A = MoveTemp(B);
    B = MoveTemp(Temp);
}

template <typename T, typename U = T>
T Exchange(T& Value, U&& NewValue)
{
    T Old = MoveTemp(Value);
    Value = static_cast<U&&>(NewValue);
    return Old;
}

#pragma once

// Sequentially consistent atomic operations on plain integers and pointers, with the engine's
// names. Each returns the value the destination held before the operation, except
// InterlockedIncrement/Decrement, which return the new value.

#include "HAL/Platform.h"

#include <type_traits>

struct FPlatformAtomics
{
    template <typename T>
    static FORCEINLINE T InterlockedIncrement(volatile T* Value)
    {
        static_assert(std::is_integral_v<T>);
        return __atomic_add_fetch(Value, 1, __ATOMIC_SEQ_CST);
    }

    template <typename T>
    static FORCEINLINE T InterlockedDecrement(volatile T* Value)
    {
        static_assert(std::is_integral_v<T>);
        return __atomic_sub_fetch(Value, 1, __ATOMIC_SEQ_CST);
    }

    template <typename T>
    static FORCEINLINE T InterlockedAdd(volatile T* Value, T Amount)
    {
        static_assert(std::is_integral_v<T>);
        return __atomic_fetch_add(Value, Amount, __ATOMIC_SEQ_CST);
    }

    template <typename T>
    static FORCEINLINE T InterlockedExchange(volatile T* Value, T Exchange)
    {
        return __atomic_exchange_n(Value, Exchange, __ATOMIC_SEQ_CST);
    }

    static FORCEINLINE void* InterlockedExchangePtr(void* volatile* Dest, void* Exchange)
    {
        return __atomic_exchange_n(Dest, Exchange, __ATOMIC_SEQ_CST);
    }

    // Stores Exchange when *Dest equals Comparand; returns the previous value either way.
    template <typename T>
    static FORCEINLINE T InterlockedCompareExchange(volatile T* Dest, T Exchange, T Comparand)
    {
        __atomic_compare_exchange_n(Dest, &Comparand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
        return Comparand;
    }

    static FORCEINLINE void* InterlockedCompareExchangePointer(void* volatile* Dest, void* Exchange, void* Comparand)
    {
        __atomic_compare_exchange_n(Dest, &Comparand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
        return Comparand;
    }

    template <typename T>
    static FORCEINLINE T AtomicRead(volatile const T* Src)
    {
        return __atomic_load_n(Src, __ATOMIC_SEQ_CST);
    }

    template <typename T>
    static FORCEINLINE void AtomicStore(volatile T* Dest, T Value)
    {
        __atomic_store_n(Dest, Value, __ATOMIC_SEQ_CST);
    }
};

#pragma once

// TOptional: a value or none, held in place (no allocation). Reading the value of an empty one is a
// fatal error (check); Get(Default) reads it safely.

#include "Misc/AssertionMacros.h"

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template <typename OptionalType>
class TOptional
{
public:
    /** Holds no value. (Written out, so that a const empty optional can be declared.) */
    TOptional() {}
    TOptional(const OptionalType& InValue) { Emplace(InValue); }
    TOptional(OptionalType&& InValue) { Emplace(std::move(InValue)); }
    TOptional(const TOptional& Other)
    {
        if (Other.bIsSet)
        {
            Emplace(*Other.Pointer());
        }
    }
    TOptional(TOptional&& Other) noexcept(std::is_nothrow_move_constructible_v<OptionalType>)
    {
        if (Other.bIsSet)
        {
            Emplace(std::move(*Other.Pointer()));
        }
    }
    ~TOptional() { Reset(); }

    TOptional& operator=(const TOptional& Other)
    {
        if (!Other.bIsSet)
        {
            Reset();
        }
        else if (this != &Other)
        {
            *this = *Other.Pointer();
        }
        return *this;
    }
    TOptional& operator=(TOptional&& Other) noexcept(std::is_nothrow_move_constructible_v<OptionalType> &&
                                                     std::is_nothrow_move_assignable_v<OptionalType>)
    {
        if (!Other.bIsSet)
        {
            Reset();
        }
        else if (this != &Other)
        {
            *this = std::move(*Other.Pointer());
        }
        return *this;
    }
    TOptional& operator=(const OptionalType& InValue)
    {
        if (bIsSet)
        {
            *Pointer() = InValue;
        }
        else
        {
            Emplace(InValue);
        }
        return *this;
    }
    TOptional& operator=(OptionalType&& InValue)
    {
        if (bIsSet)
        {
            *Pointer() = std::move(InValue);
        }
        else
        {
            Emplace(std::move(InValue));
        }
        return *this;
    }

    /** Makes the value in place from Args, replacing the one held; returns it. */
    template <typename... ArgsType>
    OptionalType& Emplace(ArgsType&&... Args)
    {
        Reset();
        ::new (static_cast<void*>(Storage)) OptionalType(std::forward<ArgsType>(Args)...);
        bIsSet = true;
        return *Pointer();
    }
    /** Destroys the value held, if any. */
    void Reset()
    {
        if (bIsSet)
        {
            bIsSet = false;
            std::destroy_at(Pointer());
        }
    }

    bool IsSet() const { return bIsSet; }
    explicit operator bool() const { return bIsSet; }

    const OptionalType& GetValue() const
    {
        checkf(bIsSet, TEXT("TOptional::GetValue called on an optional that holds no value"));
        return *Pointer();
    }
    OptionalType& GetValue()
    {
        checkf(bIsSet, TEXT("TOptional::GetValue called on an optional that holds no value"));
        return *Pointer();
    }
    /** The value held, or Default when there is none. */
    OptionalType Get(const OptionalType& Default) const { return bIsSet ? *Pointer() : Default; }

    /** Equal when both hold no value, or both hold equal values. */
    friend bool operator==(const TOptional& A, const TOptional& B)
    {
        return A.bIsSet == B.bIsSet && (!A.bIsSet || *A.Pointer() == *B.Pointer());
    }
    /** Equal only when a value is held and it equals Value. */
    friend bool operator==(const TOptional& A, const OptionalType& Value) { return A.bIsSet && *A.Pointer() == Value; }

private:
    OptionalType* Pointer() { return std::launder(reinterpret_cast<OptionalType*>(Storage)); }
    const OptionalType* Pointer() const { return std::launder(reinterpret_cast<const OptionalType*>(Storage)); }

    alignas(OptionalType) unsigned char Storage[sizeof(OptionalType)];
    bool bIsSet = false;
};

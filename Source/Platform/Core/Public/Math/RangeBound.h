#pragma once

// One end of a TRange: inclusive, exclusive or open (unbounded).

#include "CoreTypes.h"

namespace ERangeBoundTypes
{
    enum Type : uint8
    {
        Exclusive,
        Inclusive,
        Open,
    };
}

template <typename ElementType>
class TRangeBound
{
public:
    // An open bound.
    TRangeBound() = default;
    // An inclusive bound at Value, as the engine's implicit conversion gives.
    TRangeBound(const ElementType& InValue) : Type(ERangeBoundTypes::Inclusive), Value(InValue) {}

    static TRangeBound Exclusive(const ElementType& InValue) { return TRangeBound(ERangeBoundTypes::Exclusive, InValue); }
    static TRangeBound Inclusive(const ElementType& InValue) { return TRangeBound(ERangeBoundTypes::Inclusive, InValue); }
    static TRangeBound Open() { return TRangeBound(); }

    const ElementType& GetValue() const
    {
        checkf(Type != ERangeBoundTypes::Open, TEXT("An open range bound has no value"));
        return Value;
    }
    void SetValue(const ElementType& NewValue)
    {
        checkf(Type != ERangeBoundTypes::Open, TEXT("An open range bound has no value"));
        Value = NewValue;
    }
    bool IsClosed() const { return Type != ERangeBoundTypes::Open; }
    bool IsExclusive() const { return Type == ERangeBoundTypes::Exclusive; }
    bool IsInclusive() const { return Type == ERangeBoundTypes::Inclusive; }
    bool IsOpen() const { return Type == ERangeBoundTypes::Open; }

    bool operator==(const TRangeBound& Other) const
    {
        return Type == Other.Type && (IsOpen() || Value == Other.Value);
    }

    // Whether lower bound A lets in every value lower bound B does (A starts at or before B).
    static bool LowerStartsNoLater(const TRangeBound& A, const TRangeBound& B)
    {
        if (A.IsOpen()) { return true; }
        if (B.IsOpen()) { return false; }
        if (A.Value < B.Value) { return true; }
        if (B.Value < A.Value) { return false; }
        return A.IsInclusive() || B.IsExclusive();
    }
    // Whether upper bound A lets in every value upper bound B does (A ends at or after B).
    static bool UpperEndsNoSooner(const TRangeBound& A, const TRangeBound& B)
    {
        if (A.IsOpen()) { return true; }
        if (B.IsOpen()) { return false; }
        if (B.Value < A.Value) { return true; }
        if (A.Value < B.Value) { return false; }
        return A.IsInclusive() || B.IsExclusive();
    }

    static TRangeBound MinLower(const TRangeBound& A, const TRangeBound& B) { return LowerStartsNoLater(A, B) ? A : B; }
    static TRangeBound MaxLower(const TRangeBound& A, const TRangeBound& B) { return LowerStartsNoLater(A, B) ? B : A; }
    static TRangeBound MaxUpper(const TRangeBound& A, const TRangeBound& B) { return UpperEndsNoSooner(A, B) ? A : B; }
    static TRangeBound MinUpper(const TRangeBound& A, const TRangeBound& B) { return UpperEndsNoSooner(A, B) ? B : A; }

private:
    TRangeBound(ERangeBoundTypes::Type InType, const ElementType& InValue) : Type(InType), Value(InValue) {}

    ERangeBoundTypes::Type Type = ERangeBoundTypes::Open;
    ElementType Value = ElementType();
};

using FInt32RangeBound = TRangeBound<int32>;
using FFloatRangeBound = TRangeBound<float>;
using FDoubleRangeBound = TRangeBound<double>;

#pragma once

// TRange: a contiguous range of values between two TRangeBounds.
// TRange(A, B) is [A, B); TRange(A) is [A, A]. A range whose closed bounds leave no value between
// them (lower above upper, or equal values with an exclusive end) is empty.

#include "CoreTypes.h"
#include "Math/RangeBound.h"

template <typename InElementType>
class TRange
{
public:
    using ElementType = InElementType;
    using BoundType = TRangeBound<ElementType>;

    // The empty range.
    TRange() : LowerBound(BoundType::Exclusive(ElementType())), UpperBound(BoundType::Exclusive(ElementType())) {}
    explicit TRange(const ElementType& Value) : LowerBound(BoundType::Inclusive(Value)), UpperBound(BoundType::Inclusive(Value)) {}
    TRange(const ElementType& Lower, const ElementType& Upper)
        : LowerBound(BoundType::Inclusive(Lower)), UpperBound(BoundType::Exclusive(Upper)) {}
    TRange(const BoundType& Lower, const BoundType& Upper) : LowerBound(Lower), UpperBound(Upper) {}

    static TRange Empty() { return TRange(); }
    static TRange All() { return TRange(BoundType::Open(), BoundType::Open()); }
    static TRange Inclusive(const ElementType& Min, const ElementType& Max) { return TRange(BoundType::Inclusive(Min), BoundType::Inclusive(Max)); }
    static TRange Exclusive(const ElementType& Min, const ElementType& Max) { return TRange(BoundType::Exclusive(Min), BoundType::Exclusive(Max)); }
    static TRange AtLeast(const ElementType& Value) { return TRange(BoundType::Inclusive(Value), BoundType::Open()); }
    static TRange AtMost(const ElementType& Value) { return TRange(BoundType::Open(), BoundType::Inclusive(Value)); }
    static TRange GreaterThan(const ElementType& Value) { return TRange(BoundType::Exclusive(Value), BoundType::Open()); }
    static TRange LessThan(const ElementType& Value) { return TRange(BoundType::Open(), BoundType::Exclusive(Value)); }

    bool IsEmpty() const
    {
        if (LowerBound.IsOpen() || UpperBound.IsOpen()) { return false; }
        const ElementType& Lower = LowerBound.GetValue();
        const ElementType& Upper = UpperBound.GetValue();
        if (Upper < Lower) { return true; }
        return Lower == Upper && (LowerBound.IsExclusive() || UpperBound.IsExclusive());
    }
    // A single value: both bounds inclusive at the same value.
    bool IsDegenerate() const
    {
        return LowerBound.IsInclusive() && UpperBound.IsInclusive() && LowerBound.GetValue() == UpperBound.GetValue();
    }

    bool Contains(const ElementType& Element) const
    {
        const bool bAboveLower = LowerBound.IsOpen() ||
            (LowerBound.IsInclusive() ? !(Element < LowerBound.GetValue()) : LowerBound.GetValue() < Element);
        const bool bBelowUpper = UpperBound.IsOpen() ||
            (UpperBound.IsInclusive() ? !(UpperBound.GetValue() < Element) : Element < UpperBound.GetValue());
        return bAboveLower && bBelowUpper;
    }
    // Whether every value of Other is in this range (an empty Other is in any range).
    bool Contains(const TRange& Other) const
    {
        if (Other.IsEmpty()) { return true; }
        return BoundType::LowerStartsNoLater(LowerBound, Other.LowerBound) &&
               BoundType::UpperEndsNoSooner(UpperBound, Other.UpperBound);
    }
    // Whether some value lies in both ranges.
    bool Overlaps(const TRange& Other) const
    {
        if (IsEmpty() || Other.IsEmpty()) { return false; }
        return !TRange(BoundType::MaxLower(LowerBound, Other.LowerBound),
                       BoundType::MinUpper(UpperBound, Other.UpperBound)).IsEmpty();
    }

    // Upper minus lower bound value; both must be closed.
    ElementType Size() const
    {
        checkf(LowerBound.IsClosed() && UpperBound.IsClosed(), TEXT("TRange::Size needs closed bounds"));
        return UpperBound.GetValue() - LowerBound.GetValue();
    }

    const BoundType& GetLowerBound() const { return LowerBound; }
    const BoundType& GetUpperBound() const { return UpperBound; }
    void SetLowerBound(const BoundType& Bound) { LowerBound = Bound; }
    void SetUpperBound(const BoundType& Bound) { UpperBound = Bound; }
    void SetLowerBoundValue(const ElementType& Value) { LowerBound.SetValue(Value); }
    void SetUpperBoundValue(const ElementType& Value) { UpperBound.SetValue(Value); }
    const ElementType& GetLowerBoundValue() const { return LowerBound.GetValue(); }
    const ElementType& GetUpperBoundValue() const { return UpperBound.GetValue(); }
    bool HasLowerBound() const { return LowerBound.IsClosed(); }
    bool HasUpperBound() const { return UpperBound.IsClosed(); }

    bool operator==(const TRange& Other) const
    {
        if (IsEmpty() && Other.IsEmpty()) { return true; }
        return LowerBound == Other.LowerBound && UpperBound == Other.UpperBound;
    }

    // The smallest range containing both (an empty range adds nothing).
    static TRange Hull(const TRange& X, const TRange& Y)
    {
        if (X.IsEmpty()) { return Y; }
        if (Y.IsEmpty()) { return X; }
        return TRange(BoundType::MinLower(X.LowerBound, Y.LowerBound), BoundType::MaxUpper(X.UpperBound, Y.UpperBound));
    }
    // The values in both ranges; Empty() when they do not overlap.
    static TRange Intersection(const TRange& X, const TRange& Y)
    {
        if (!X.Overlaps(Y)) { return Empty(); }
        return TRange(BoundType::MaxLower(X.LowerBound, Y.LowerBound), BoundType::MinUpper(X.UpperBound, Y.UpperBound));
    }

private:
    BoundType LowerBound;
    BoundType UpperBound;
};

using FInt32Range = TRange<int32>;
using FInt64Range = TRange<int64>;
using FFloatRange = TRange<float>;
using FDoubleRange = TRange<double>;

/*
 * Checks FInt32Range, FFloatRange and FDoubleRange using tables of ranges with inclusive,
 * exclusive and open bounds. The cases show that the two-value constructor builds a half-open
 * range [lower, upper), that a single value builds the range holding only that value, and that
 * Empty() holds nothing. Contains, IsEmpty, Overlaps, Hull and Intersection are each checked where
 * bounds meet, because that is where the kind of bound decides the answer.
 */
#include "Math/Range.h"

#include <gtest/gtest.h>

namespace
{
    using FBound = FInt32RangeBound;
}

TEST(RangeTest, ContainsRespectsEachKindOfBound)
{
    struct FCase
    {
        FInt32Range Range;
        int32 Value;
        bool bContains;
    };
    // FInt32Range(3) holds exactly 3. AtLeast and LessThan each have one open side, so values far
    // out on that side are still inside.
    const FCase Cases[] = {
        {FInt32Range(1, 5), 1, true},   // [1, 5)
        {FInt32Range(1, 5), 4, true},
        {FInt32Range(1, 5), 5, false},
        {FInt32Range(1, 5), 0, false},
        {FInt32Range::Inclusive(1, 5), 5, true},
        {FInt32Range::Exclusive(1, 5), 1, false},
        {FInt32Range::Exclusive(1, 5), 2, true},
        {FInt32Range(3), 3, true},
        {FInt32Range(3), 4, false},
        {FInt32Range::AtLeast(10), 1000000, true},
        {FInt32Range::AtLeast(10), 9, false},
        {FInt32Range::LessThan(10), -1000000, true},
        {FInt32Range::LessThan(10), 10, false},
        {FInt32Range::All(), 0, true},
        {FInt32Range::Empty(), 0, false},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(Case.Range.Contains(Case.Value), Case.bContains) << "value " << Case.Value;
    }
}

TEST(RangeTest, EmptinessAndBoundValues)
{
    EXPECT_TRUE(FInt32Range::Empty().IsEmpty());
    // A half-open range whose lower value is not below its upper value is empty. The inclusive [5,
    // 5] holds 5, so it counts as degenerate but not empty.
    EXPECT_TRUE(FInt32Range(5, 5).IsEmpty());
    EXPECT_TRUE(FInt32Range(6, 5).IsEmpty());
    EXPECT_FALSE(FInt32Range::Inclusive(5, 5).IsEmpty());
    EXPECT_TRUE(FInt32Range::Inclusive(5, 5).IsDegenerate());
    EXPECT_FALSE(FInt32Range::AtMost(-3).IsEmpty());

    const FInt32Range Range(2, 9);
    EXPECT_TRUE(Range.HasLowerBound());
    EXPECT_TRUE(Range.HasUpperBound());
    EXPECT_EQ(Range.GetLowerBoundValue(), 2);
    EXPECT_EQ(Range.GetUpperBoundValue(), 9);
    // Size is the upper value minus the lower value: 9 - 2 = 7.
    EXPECT_EQ(Range.Size(), 7);
    EXPECT_FALSE(FInt32Range::AtLeast(1).HasUpperBound());
    // An open side has no value to read, and reading one dies with this message; callers check
    // HasUpperBound first.
    EXPECT_DEATH(FInt32Range::AtLeast(1).GetUpperBoundValue(), "open range bound has no value");
    EXPECT_DOUBLE_EQ(FDoubleRange(0.5, 2.0).Size(), 1.5);
}

TEST(RangeTest, OverlapsAtTouchingBounds)
{
    struct FCase
    {
        FInt32Range A, B;
        bool bOverlaps;
    };
    // Ranges that only touch overlap only when both of them include the shared value. [1,5] and
    // [5,9) share 5, while [1,5) and [5,9) share nothing. The empty range overlaps nothing, not
    // even All().
    const FCase Cases[] = {
        {FInt32Range(1, 5), FInt32Range(5, 9), false},                        // [1,5) [5,9)
        {FInt32Range::Inclusive(1, 5), FInt32Range(5, 9), true},              // share 5
        {FInt32Range::Inclusive(1, 5), FInt32Range(FBound::Exclusive(5), FBound::Open()), false},
        {FInt32Range(1, 5), FInt32Range(3, 4), true},
        {FInt32Range::AtMost(0), FInt32Range::AtLeast(0), true},
        {FInt32Range::LessThan(0), FInt32Range::AtLeast(0), false},
        {FInt32Range::All(), FInt32Range(7), true},
        {FInt32Range::All(), FInt32Range::Empty(), false},
    };
    for (const FCase& Case : Cases)
    {
        // Every case is checked in both orders, so Overlaps must give the same answer either way.
        EXPECT_EQ(Case.A.Overlaps(Case.B), Case.bOverlaps);
        EXPECT_EQ(Case.B.Overlaps(Case.A), Case.bOverlaps);
    }
}

TEST(RangeTest, HullIntersectionAndRangeContainment)
{
    const FFloatRange A(0.0f, 2.0f);
    const FFloatRange B = FFloatRange::Inclusive(1.0f, 3.0f);

    // The hull keeps each outer bound together with its kind: lower 0 inclusive from A, and upper
    // 3 inclusive from B.
    const FFloatRange Hull = FFloatRange::Hull(A, B);
    EXPECT_EQ(Hull, FFloatRange::Inclusive(0.0f, 3.0f));
    // Taking the hull with an empty range gives back the other range unchanged.
    EXPECT_EQ(FFloatRange::Hull(A, FFloatRange::Empty()), A);

    // The intersection keeps the inner bound on each side together with its kind: lower 1
    // inclusive from B, and upper 2 exclusive from A.
    const FFloatRange Both = FFloatRange::Intersection(A, B);
    EXPECT_EQ(Both, FFloatRange(1.0f, 2.0f)); // [1, 2)
    // [0,1) and [1,2) share no value, so their intersection is empty.
    EXPECT_TRUE(FFloatRange::Intersection(FFloatRange(0.0f, 1.0f), FFloatRange(1.0f, 2.0f)).IsEmpty());

    // Each open side gives way to the closed side of the other range, which leaves [1, 4).
    const FFloatRange Open = FFloatRange::Intersection(FFloatRange::AtLeast(1.0f), FFloatRange::LessThan(4.0f));
    EXPECT_EQ(Open, FFloatRange(1.0f, 4.0f));

    EXPECT_TRUE(Hull.Contains(A));
    EXPECT_TRUE(Hull.Contains(B));
    // With a range argument, Contains asks whether every value of that range lies inside. A=[0,2)
    // misses B's values from 2 up to 3.
    EXPECT_FALSE(A.Contains(B));
    EXPECT_FALSE(FFloatRange(0.0f, 3.0f).Contains(B)); // B includes 3, [0,3) does not
    EXPECT_TRUE(FFloatRange::All().Contains(FFloatRange::AtMost(5.0f)));
}

/*
 * Checks the FMath rounding, clamping, interpolation, angle, bit and random helpers against
 * expected values written out by hand. Most tests walk a table of cases and run each case through
 * both the double and the float overloads, so one row checks both. Return types are checked with
 * static_assert, so a wrong type fails the build rather than the run. The random tests share the
 * generators' global state, so each one seeds before it draws and does not depend on the tests
 * that ran before it.
 */
#include "Math/UnrealMathUtility.h"
#include "Math/Vector2D.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <type_traits>
#include <vector>

// --- rounding ---

TEST(MathRounding, HalvesRoundUpIncludingNegativeOnes)
{
    // One row per input gives the expected result of all four integer conversions; halves go
    // toward positive infinity, so -2.5 rounds to -2 while floor gives -3.
    struct FCase { double Value; int64 Round; int64 Floor; int64 Ceil; int64 Trunc; };
    const FCase Cases[] = {
        {-2.5, -2, -3, -2, -2}, {-1.5, -1, -2, -1, -1}, {-0.5, 0, -1, 0, 0},  {-0.49, 0, -1, 0, 0},
        {-1.51, -2, -2, -1, -1}, {0.5, 1, 0, 1, 0},     {1.5, 2, 1, 2, 1},    {2.5, 3, 2, 3, 2},
        {2.4999, 2, 2, 3, 2},    {0.0, 0, 0, 0, 0},     {-3.0, -3, -3, -3, -3},
    };
    // The float cast of each value stays on the same side of the nearest half and whole, so the
    // float overloads share the double expectations.
    for (const FCase& Case : Cases)
    {
        // Adds the input value to any failure reported inside this loop iteration.
        SCOPED_TRACE(Case.Value);
        EXPECT_EQ(FMath::RoundToInt(Case.Value), Case.Round);
        EXPECT_EQ(FMath::FloorToInt(Case.Value), Case.Floor);
        EXPECT_EQ(FMath::CeilToInt(Case.Value), Case.Ceil);
        EXPECT_EQ(FMath::TruncToInt(Case.Value), Case.Trunc);
        const float F = static_cast<float>(Case.Value);
        EXPECT_EQ(FMath::RoundToInt(F), Case.Round);
        EXPECT_EQ(FMath::FloorToInt(F), Case.Floor);
        EXPECT_EQ(FMath::CeilToInt(F), Case.Ceil);
        EXPECT_EQ(FMath::TruncToInt(F), Case.Trunc);
        // The float- and double-returning variants must give the same whole numbers as the integer
        // ones.
        EXPECT_EQ(FMath::RoundToFloat(F), static_cast<float>(Case.Round));
        EXPECT_EQ(FMath::RoundToDouble(Case.Value), static_cast<double>(Case.Round));
        EXPECT_EQ(FMath::FloorToDouble(Case.Value), static_cast<double>(Case.Floor));
        EXPECT_EQ(FMath::TruncToFloat(F), static_cast<float>(Case.Trunc));
    }
}

TEST(MathRounding, FloatJustBelowHalfDoesNotRoundUp)
{
    // 0.49999997f + 0.5f is 1.0f in float arithmetic; the rounding must not go through that sum.
    EXPECT_EQ(FMath::RoundToInt(0.49999997f), 0);
    // The float-returning variant must also give 0 for this input, not 1.
    EXPECT_EQ(FMath::RoundToFloat(0.49999997f), 0.0f);
}

TEST(MathRounding, ReturnTypesFollowTheArgument)
{
    static_assert(std::is_same_v<decltype(FMath::RoundToInt(1.5f)), int32>);
    // The double overload returns int64, so results beyond the int32 range survive.
    static_assert(std::is_same_v<decltype(FMath::RoundToInt(1.5)), int64>);
    static_assert(std::is_same_v<decltype(FMath::FloorToInt(1.5f)), int32>);
    static_assert(std::is_same_v<decltype(FMath::FloorToFloat(1.5f)), float>);
    // 1e10 is larger than the int32 maximum of about 2.1e9, so this only passes with the 64-bit
    // result.
    EXPECT_EQ(FMath::RoundToInt(1e10), 10000000000LL);
}

TEST(MathRounding, FracIsAboveFloorAndFractionalKeepsSign)
{
    // Frac subtracts the floor: -1.25 - (-2) = 0.75.
    EXPECT_DOUBLE_EQ(FMath::Frac(-1.25), 0.75);
    // Fractional subtracts the truncation: -1.25 - (-1) = -0.25; for positive inputs the two
    // agree, as the float lines show.
    EXPECT_DOUBLE_EQ(FMath::Fractional(-1.25), -0.25);
    EXPECT_FLOAT_EQ(FMath::Frac(2.75f), 0.75f);
    EXPECT_FLOAT_EQ(FMath::Fractional(2.75f), 0.75f);
}

// --- min, max, clamp with the argument mixes engine code writes ---

TEST(MathClamp, MixedArgumentTypesTakeTheCommonType)
{
    const int32 Int = 300;
    const float Float = -2.0f;
    static_assert(std::is_same_v<decltype(FMath::Clamp(Int, 0, 255)), int32>);
    static_assert(std::is_same_v<decltype(FMath::Max(Float, 0.f)), float>);
    // A float and an int literal give float.
    static_assert(std::is_same_v<decltype(FMath::Max(Float, 0)), float>);
    // An int and a double give double, so 2.5 is not cut to 2.
    static_assert(std::is_same_v<decltype(FMath::Min(1, 2.5)), double>);
    static_assert(std::is_same_v<decltype(FMath::Clamp(0.5f, 0, 1)), float>);

    EXPECT_EQ(FMath::Clamp(Int, 0, 255), 255);
    EXPECT_EQ(FMath::Max(Float, 0.f), 0.f);
    EXPECT_EQ(FMath::Min(1, 2.5), 1.0);
    // The result type is wide enough for 300; in a uint8 it would wrap to 44.
    EXPECT_EQ(FMath::Max(uint8(7), 300), 300);
}

TEST(MathClamp, TableOfClampCases)
{
    // The rows cover below, at, inside and above the bounds, a negative range, and Lo equal to Hi.
    struct FCase { double X, Lo, Hi, Expected; };
    const FCase Cases[] = {
        {-5, 0, 255, 0}, {0, 0, 255, 0}, {100, 0, 255, 100}, {255, 0, 255, 255}, {300, 0, 255, 255},
        {0.5, 0, 1, 0.5}, {-0.0001, 0, 1, 0}, {1.0001, 0, 1, 1}, {-7, -10, -5, -7}, {3, 3, 3, 3},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(FMath::Clamp(Case.X, Case.Lo, Case.Hi), Case.Expected) << Case.X << " in [" << Case.Lo << ", " << Case.Hi << "]";
        EXPECT_EQ(FMath::Clamp(static_cast<float>(Case.X), static_cast<float>(Case.Lo), static_cast<float>(Case.Hi)),
                  static_cast<float>(Case.Expected));
    }
    EXPECT_EQ(FMath::Min3(4, -2, 9), -2);
    EXPECT_EQ(FMath::Max3(4, -2, 9), 9);
    // Mixed float, int and double arguments give the double 3.0.
    EXPECT_EQ(FMath::Max3(1.f, 2, 3.0), 3.0);
}

TEST(MathBasics, SignAbsSquareFmod)
{
    // Sign returns -1, 0 or 1 in the argument's type.
    EXPECT_EQ(FMath::Sign(-3.5), -1.0);
    EXPECT_EQ(FMath::Sign(0), 0);
    EXPECT_EQ(FMath::Sign(12), 1);
    EXPECT_EQ(FMath::Abs(-4), 4);
    EXPECT_EQ(FMath::Abs(-0.25f), 0.25f);
    EXPECT_EQ(FMath::Square(-3), 9);
    EXPECT_DOUBLE_EQ(FMath::Fmod(5.5, 2.0), 1.5);
    // The result keeps the sign of the dividend: -5.5 gives -1.5, not 0.5.
    EXPECT_DOUBLE_EQ(FMath::Fmod(-5.5, 2.0), -1.5);
    // A zero divisor gives 0 here, not NaN.
    EXPECT_EQ(FMath::Fmod(5.5f, 0.0f), 0.0f);
    EXPECT_DOUBLE_EQ(FMath::Sqrt(16), 4.0);
    EXPECT_FLOAT_EQ(FMath::InvSqrt(4.0f), 0.5f);
    EXPECT_NEAR(FMath::LogX(2.0, 1024.0), 10.0, 1e-12);
    EXPECT_NEAR(FMath::Loge(FMath::Exp(2.0)), 2.0, 1e-12);
    EXPECT_DOUBLE_EQ(FMath::Pow(2, 10.0), 1024.0);
    // Rounding noise just outside [-1, 1] must not give NaN.
    EXPECT_EQ(FMath::Acos(1.0000001), 0.0);
    // The float overload also stays finite just below -1 and gives -pi/2.
    EXPECT_NEAR(FMath::Asin(-1.0000001f), -UE_HALF_PI, 1e-6);
    double S = 0, C = 0;
    // SinCos writes both results through the pointers; pi/6 gives sine 0.5 and cosine sqrt(3)/2.
    FMath::SinCos(&S, &C, UE_DOUBLE_PI / 6);
    EXPECT_NEAR(S, 0.5, 1e-12);
    EXPECT_NEAR(C, FMath::Sqrt(3.0) / 2, 1e-12);
    // Atan2 takes y first: y 1 and x -1 lie in the second quadrant, so the result is 3pi/4.
    EXPECT_NEAR(FMath::Atan2(1.0, -1.0), 3 * UE_DOUBLE_PI / 4, 1e-12);
}

TEST(MathBasics, NanAndFinite)
{
    EXPECT_TRUE(FMath::IsNaN(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(FMath::IsNaN(1.0f));
    EXPECT_FALSE(FMath::IsFinite(std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(FMath::IsFinite(std::numeric_limits<double>::quiet_NaN()));
    // The largest finite float is still finite.
    EXPECT_TRUE(FMath::IsFinite(MAX_flt));
}

TEST(MathBasics, NearlyEqualAndNearlyZeroUseTheTolerance)
{
    // 1e-9f is below half the float epsilon, so the sum is exactly 1.0f.
    EXPECT_TRUE(FMath::IsNearlyEqual(1.0f, 1.0f + 1e-9f));
    // A 0.001 gap fails with the default tolerance but passes with 0.01 on the next line.
    EXPECT_FALSE(FMath::IsNearlyEqual(1.0, 1.001));
    EXPECT_TRUE(FMath::IsNearlyEqual(1.0, 1.001, 0.01));
    // A float and a double can be compared with a float tolerance.
    EXPECT_TRUE(FMath::IsNearlyEqual(1.0f, 1.001, 0.01f));
    EXPECT_TRUE(FMath::IsNearlyZero(-1e-9));
    EXPECT_FALSE(FMath::IsNearlyZero(1e-3f));
    // The explicit tolerance widens what counts as zero.
    EXPECT_TRUE(FMath::IsNearlyZero(1e-3f, 0.01f));
}

TEST(MathConstants, LimitsAndConstantsHaveTheirValues)
{
    EXPECT_EQ(MAX_int32, std::numeric_limits<int32>::max());
    EXPECT_EQ(MIN_int32, std::numeric_limits<int32>::min());
    EXPECT_EQ(MAX_uint32, std::numeric_limits<uint32>::max());
    EXPECT_EQ(MAX_int64, std::numeric_limits<int64>::max());
    EXPECT_EQ(MAX_uint8, 255);
    EXPECT_EQ(MAX_flt, std::numeric_limits<float>::max());
    EXPECT_EQ(MAX_dbl, std::numeric_limits<double>::max());
    EXPECT_EQ(TNumericLimits<int16>::Max(), 32767);
    // Lowest is the most negative finite value, not the smallest positive one.
    EXPECT_EQ(TNumericLimits<float>::Lowest(), -MAX_flt);
    EXPECT_FLOAT_EQ(PI, 3.14159265f);
    EXPECT_FLOAT_EQ(HALF_PI * 2, PI);
    EXPECT_FLOAT_EQ(TWO_PI, 2 * PI);
    // UE_PI and PI are the same value.
    EXPECT_EQ(UE_PI, PI);
    EXPECT_EQ(SMALL_NUMBER, 1.e-8f);
    EXPECT_EQ(UE_KINDA_SMALL_NUMBER, 1.e-4f);
    EXPECT_EQ(BIG_NUMBER, 3.4e+38f);
}

// --- interpolation and ranges ---

TEST(MathLerp, TableOfLerpCases)
{
    // Lerp gives A + (B - A) * Alpha; an Alpha outside 0 to 1 extrapolates, so 1.5 gives 15 and
    // -0.5 gives -5.
    struct FCase { double A, B, Alpha, Expected; };
    const FCase Cases[] = {
        {0, 10, 0, 0}, {0, 10, 1, 10}, {0, 10, 0.25, 2.5}, {10, 0, 0.25, 7.5}, {-4, 4, 0.5, 0}, {0, 10, 1.5, 15},
        {0, 10, -0.5, -5},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_DOUBLE_EQ(FMath::Lerp(Case.A, Case.B, Case.Alpha), Case.Expected);
        EXPECT_FLOAT_EQ(FMath::Lerp(static_cast<float>(Case.A), static_cast<float>(Case.B), static_cast<float>(Case.Alpha)),
                        static_cast<float>(Case.Expected));
    }
    // Integer end points keep the integer type and truncate, as in the engine.
    EXPECT_EQ(FMath::Lerp(0, 10, 0.29f), 2);
    // A float A and a double B give a double result; the integer line above gives 10 * 0.29 = 2.9,
    // truncated to 2.
    EXPECT_DOUBLE_EQ(FMath::Lerp(0.f, 1.0, 0.5), 0.5);
}

TEST(MathRange, MappedRangeValuesClampedAndUnclamped)
{
    const FVector2D In(0, 10);
    const FVector2D Out(100, 200);
    // The input 0 to 10 maps onto 100 to 200: 2.5 is 25 percent of the way, giving 125, and -5
    // gives 50 unclamped but 100 clamped.
    struct FCase { double Value, Clamped, Unclamped; };
    const FCase Cases[] = {
        {-5, 100, 50}, {0, 100, 100}, {2.5, 125, 125}, {5, 150, 150}, {10, 200, 200}, {15, 200, 250},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(In, Out, Case.Value), Case.Clamped) << Case.Value;
        EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueUnclamped(In, Out, Case.Value), Case.Unclamped) << Case.Value;
    }
    // A reversed output range maps downward; a float value works with the double ranges.
    EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(FVector2D(0, 1), FVector2D(1, 0), 0.25f), 0.75);
    // An empty input range gives the output start below it and the output end at or above it.
    EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(FVector2D(5, 5), Out, 4.0), 100.0);
    EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(FVector2D(5, 5), Out, 5.0), 200.0);
    // GetRangePct gives (2.5 - 0) / (10 - 0) = 0.25.
    EXPECT_DOUBLE_EQ(FMath::GetRangePct(0.0, 10.0, 2.5), 0.25);
    // Nothing is clamped: (5 - 2) / (4 - 2) = 1.5.
    EXPECT_FLOAT_EQ(FMath::GetRangePct(FVector2f(2, 4), 5.0f), 1.5f);
}

TEST(MathInterp, InterpToMovesAFractionAndSnapsWhenClose)
{
    // The step is the distance times DeltaTime * Speed: 10 * 0.1 * 5 = 5.
    EXPECT_FLOAT_EQ(FMath::FInterpTo(0.f, 10.f, 0.1f, 5.f), 5.f);
    // Moving down works the same way: 10 - 10 * 0.2 = 8.
    EXPECT_FLOAT_EQ(FMath::FInterpTo(10.f, 0.f, 0.1f, 2.f), 8.f);
    // A step of the whole distance or more, or no speed, lands on the target.
    EXPECT_FLOAT_EQ(FMath::FInterpTo(0.f, 10.f, 1.f, 5.f), 10.f);
    EXPECT_FLOAT_EQ(FMath::FInterpTo(0.f, 10.f, 0.1f, 0.f), 10.f);
    // One step would move only a tenth of the way, yet a distance this small lands on the target.
    EXPECT_DOUBLE_EQ(FMath::InterpTo(0.0, 1e-5, 0.1, 1.0), 1e-5);
    // Double positions with float time and speed move half of 4.
    EXPECT_DOUBLE_EQ(FMath::FInterpTo(0.0, 4.0, 0.5f, 1.f), 2.0);

    // The constant form moves at most Speed * DeltaTime = 2 units per call, whatever the distance.
    EXPECT_FLOAT_EQ(FMath::FInterpConstantTo(0.f, 10.f, 0.5f, 4.f), 2.f);
    EXPECT_FLOAT_EQ(FMath::FInterpConstantTo(10.f, 0.f, 0.5f, 4.f), 8.f);
    // The distance of 1 is less than the step of 2, so the result lands on 10 without going past
    // it.
    EXPECT_FLOAT_EQ(FMath::FInterpConstantTo(9.f, 10.f, 0.5f, 4.f), 10.f);
}

// --- angles ---

TEST(MathAngles, UnwindAndConvert)
{
    // Whole turns are added or removed until the angle lies between -180 and 180: 270 - 360 = -90,
    // and 730 - 720 = 10.
    EXPECT_DOUBLE_EQ(FMath::UnwindDegrees(270.0), -90.0);
    EXPECT_DOUBLE_EQ(FMath::UnwindDegrees(-270.0), 90.0);
    EXPECT_DOUBLE_EQ(FMath::UnwindDegrees(730.0), 10.0);
    EXPECT_FLOAT_EQ(FMath::UnwindDegrees(-190.f), 170.f);
    EXPECT_NEAR(FMath::UnwindRadians(3 * UE_DOUBLE_PI / 2), -UE_DOUBLE_PI / 2, 1e-12);
    EXPECT_DOUBLE_EQ(FMath::DegreesToRadians(180.0), UE_DOUBLE_PI);
    EXPECT_FLOAT_EQ(FMath::DegreesToRadians(90.f), HALF_PI);
    EXPECT_DOUBLE_EQ(FMath::RadiansToDegrees(UE_DOUBLE_PI / 4), 45.0);
    // The float overload keeps float.
    static_assert(std::is_same_v<decltype(FMath::DegreesToRadians(90.f)), float>);
}

TEST(MathAngles, ClampAngleGoesToTheNearerEndOfTheArc)
{
    // An angle outside the arc goes to whichever end is nearer around the circle, and the result
    // comes back unwound. For example, 350 is 10 from 0 but 100 from 90, so it gives 0, and 200
    // with the arc 300 to 60 is 100 from -60 but 140 from 60, so it gives -60.
    struct FCase { double Angle, Min, Max, Expected; };
    const FCase Cases[] = {
        {45, 0, 90, 45},  {100, 0, 90, 90},   {200, 0, 90, 90},    {350, 0, 90, 0},   {-100, -45, 45, -45},
        {270, -45, 45, -45}, {90, 300, 60, 60}, {10, 300, 60, 10}, {200, 300, 60, -60}, {-30, 300, 60, -30},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_NEAR(FMath::ClampAngle(Case.Angle, Case.Min, Case.Max), Case.Expected, 1e-9)
            << Case.Angle << " in [" << Case.Min << ", " << Case.Max << "]";
    }
    EXPECT_FLOAT_EQ(FMath::ClampAngle(100.f, 0, 90), 90.f);
}

TEST(MathAngles, GridSnapGoesToTheNearestMultiple)
{
    // The value is divided by the grid, rounded and multiplied back: 13 / 5 = 2.6 rounds to 3,
    // giving 15, and 12 / 5 = 2.4 rounds to 2, giving 10.
    EXPECT_DOUBLE_EQ(FMath::GridSnap(13.0, 5.0), 15.0);
    EXPECT_DOUBLE_EQ(FMath::GridSnap(12.0, 5.0), 10.0);
    // Negative values snap away from zero the same way: -2.6 rounds to -3, giving -15.
    EXPECT_DOUBLE_EQ(FMath::GridSnap(-13.0, 5.0), -15.0);
    // A zero grid returns the value unchanged.
    EXPECT_DOUBLE_EQ(FMath::GridSnap(7.3, 0.0), 7.3);
    EXPECT_FLOAT_EQ(FMath::GridSnap(0.26f, 0.25f), 0.25f);
}

// --- integers and bits ---

TEST(MathBits, LogsPowersAndDivisions)
{
    // In every row RoundUp equals 1 shifted left by CeilLog: 3 gives CeilLog 2 and 4, and 0 gives
    // CeilLog 0 and 1.
    struct FCase { uint32 Value, LeadingZeros, FloorLog, CeilLog, RoundUp; };
    const FCase Cases[] = {
        {0, 32, 0, 0, 1},   {1, 31, 0, 0, 1},   {2, 30, 1, 1, 2},          {3, 30, 1, 2, 4},
        {5, 29, 2, 3, 8},   {8, 28, 3, 3, 8},   {1025, 21, 10, 11, 2048},  {0x80000000u, 0, 31, 31, 0x80000000u},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Value);
        EXPECT_EQ(FMath::CountLeadingZeros(Case.Value), Case.LeadingZeros);
        EXPECT_EQ(FMath::FloorLog2(Case.Value), Case.FloorLog);
        EXPECT_EQ(FMath::CeilLogTwo(Case.Value), Case.CeilLog);
        // Both names must give the same results.
        EXPECT_EQ(FMath::CeilLog2(Case.Value), Case.CeilLog);
        EXPECT_EQ(FMath::RoundUpToPowerOfTwo(Case.Value), Case.RoundUp);
    }
    EXPECT_EQ(FMath::CountLeadingZeros64(1), 63u);
    EXPECT_EQ(FMath::FloorLog2_64(uint64(1) << 40), 40u);
    EXPECT_EQ(FMath::CountTrailingZeros(8), 3u);

    EXPECT_TRUE(FMath::IsPowerOfTwo(64));
    EXPECT_TRUE(FMath::IsPowerOfTwo(1u));
    EXPECT_TRUE(FMath::IsPowerOfTwo(0)); // as in the engine
    EXPECT_FALSE(FMath::IsPowerOfTwo(6));
    // The shift binds tighter than the bar, so this is bit 40 with bit 0 also set: two bits, not a
    // power of two.
    EXPECT_FALSE(FMath::IsPowerOfTwo(int64(1) << 40 | 1));

    // The ceiling of 7 / 2 = 3.5 is 4; an exact division such as 8 / 2 stays 4.
    EXPECT_EQ(FMath::DivideAndRoundUp(7, 2), 4);
    EXPECT_EQ(FMath::DivideAndRoundUp(8, 2), 4);
    EXPECT_EQ(FMath::DivideAndRoundUp(1, 64), 1);
    EXPECT_EQ(FMath::DivideAndRoundDown(7, 2), 3);
    // 3.5 rounds up to 4.
    EXPECT_EQ(FMath::DivideAndRoundNearest(7, 2), 4);
}

// --- random numbers ---

TEST(MathRandom, ReseedingRepeatsTheSequence)
{
    // Seeding restarts the global sequence, so the 32 draws below must come back identically after
    // the same seed.
    FMath::RandInit(1234);
    std::vector<int32> First;
    for (int32 Index = 0; Index < 32; ++Index)
    {
        First.push_back(FMath::Rand());
    }
    // The float drawn after the 32 integers must repeat as well.
    const float FirstFloat = FMath::FRand();
    FMath::RandInit(1234);
    for (int32 Index = 0; Index < 32; ++Index)
    {
        EXPECT_EQ(FMath::Rand(), First[Index]);
    }
    EXPECT_EQ(FMath::FRand(), FirstFloat);
    // A different seed gives a different sequence.
    FMath::RandInit(1235);
    // One chance match in 32 draws is allowed for the new seed; two or more fail.
    int32 Same = 0;
    for (int32 Index = 0; Index < 32; ++Index)
    {
        Same += FMath::Rand() == First[Index] ? 1 : 0;
    }
    EXPECT_LT(Same, 2);
}

TEST(MathRandom, ValuesStayInTheirRangesAndCoverThem)
{
    FMath::RandInit(7);
    std::set<int32> Seen;
    double Sum = 0;
    int32 Trues = 0;
    // With 20000 draws every value 3 to 7 must appear, and the averages settle near one half
    // within the given margins.
    constexpr int32 Draws = 20000;
    for (int32 Index = 0; Index < Draws; ++Index)
    {
        const int32 Rand = FMath::Rand();
        // ASSERT stops at the first draw out of range, so one fault does not report thousands of
        // failures.
        ASSERT_GE(Rand, 0);
        const float F = FMath::FRand();
        ASSERT_GE(F, 0.0f);
        ASSERT_LT(F, 1.0f);
        Sum += F;
        // Integer RandRange includes both ends.
        const int32 Ranged = FMath::RandRange(3, 7);
        ASSERT_GE(Ranged, 3);
        ASSERT_LE(Ranged, 7);
        Seen.insert(Ranged);
        // The double FRandRange includes the lower end and excludes the upper one.
        const double RangedFloat = FMath::FRandRange(-2.0, 3.0);
        ASSERT_GE(RangedFloat, -2.0);
        ASSERT_LT(RangedFloat, 3.0);
        // The float RandRange may reach either end.
        const float RangedSingle = FMath::RandRange(1.5f, 2.5f);
        ASSERT_GE(RangedSingle, 1.5f);
        ASSERT_LE(RangedSingle, 2.5f);
        // RandHelper(10) gives 0 to 9.
        const int32 Helper = FMath::RandHelper(10);
        ASSERT_GE(Helper, 0);
        ASSERT_LT(Helper, 10);
        const int64 Wide = FMath::RandRange(int64(-5), int64(5));
        ASSERT_GE(Wide, -5);
        ASSERT_LE(Wide, 5);
        Trues += FMath::RandBool() ? 1 : 0;
    }
    EXPECT_EQ(Seen, (std::set<int32>{3, 4, 5, 6, 7}));
    EXPECT_NEAR(Sum / Draws, 0.5, 0.02);
    EXPECT_NEAR(static_cast<double>(Trues) / Draws, 0.5, 0.03);
}

TEST(MathRandom, DegenerateAndExtremeRanges)
{
    EXPECT_EQ(FMath::RandRange(5, 5), 5);
    // When Max is below Min, the result is Min.
    EXPECT_EQ(FMath::RandRange(9, 2), 9);
    EXPECT_EQ(FMath::RandHelper(0), 0);
    // A zero or negative bound gives 0.
    EXPECT_EQ(FMath::RandHelper(-3), 0);
    EXPECT_EQ(FMath::RandHelper64(0), 0);
    FMath::RandInit(99);
    bool bNegative = false;
    bool bPositive = false;
    for (int32 Index = 0; Index < 64; ++Index)
    {
        // The full int32 range holds 2^32 values, more than an int32 can count; the draws must
        // still show both signs.
        const int32 Full = FMath::RandRange(MIN_int32, MAX_int32);
        bNegative |= Full < 0;
        bPositive |= Full > 0;
        // The 64-bit full range is only called, not checked; the void cast silences the unused
        // warning.
        const int64 Full64 = FMath::RandRange(MIN_int64, MAX_int64);
        (void)Full64;
    }
    EXPECT_TRUE(bNegative);
    EXPECT_TRUE(bPositive);
}

TEST(MathRandom, SeededStreamRepeatsAndStaysBelowOne)
{
    FMath::SRandInit(42);
    // Right after seeding, the seed reads back unchanged, before any draw moves it.
    EXPECT_EQ(FMath::GetRandSeed(), 42);
    std::vector<float> First;
    for (int32 Index = 0; Index < 100; ++Index)
    {
        const float Value = FMath::SRand();
        ASSERT_GE(Value, 0.0f);
        ASSERT_LT(Value, 1.0f);
        First.push_back(Value);
    }
    FMath::SRandInit(42);
    for (int32 Index = 0; Index < 100; ++Index)
    {
        EXPECT_EQ(FMath::SRand(), First[Index]);
    }
    // The stream must actually advance between draws.
    EXPECT_NE(First[0], First[1]);
}

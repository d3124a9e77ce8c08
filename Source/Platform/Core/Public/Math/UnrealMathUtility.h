/*
 * Collects scalar math, angle, range and bit helpers as static members of FMath, with float and
 * double constants defined as macros ahead of it. Each operation has a same-type form (a single-T
 * template, or explicit float and double overloads) plus a mixed-type template. The mixed template
 * is enabled only through IsMixedArithmetic or AllArithmetic; it casts every argument to the
 * common type, or to double when that type is an integer, and calls the same-type form. The
 * interpolation and range helpers compute in that floating type and cast the result back. The
 * vector and rotator interpolators call TVector and TRotator members, so they compile only where
 * those types are complete. The random functions are declared without bodies; the float range
 * versions are built on FRand and FRandDouble.
 */
#pragma once

// FMath: scalar math, rounding, interpolation, range mapping, bit tricks and random numbers, plus
// the math constants (UE_PI, UE_SMALL_NUMBER, ... and their older names PI, SMALL_NUMBER, ...).
//
// Templates take mixed argument types the way engine code writes them: FMath::Clamp(X, 0, 255)
// with an int X stays int, FMath::Max(A, 0.f) with a float A is float, and a mix of float and double
// gives double (the common type of the arguments).

#include "HAL/Platform.h"
#include "Math/MathFwd.h"
#include "Math/NumericLimits.h"

#include <cmath>
#include <type_traits>

// These are float literals (f suffix), so in double arithmetic they carry only float precision;
// double code can use the UE_DOUBLE_ set below, which DegreesToRadians and UnwindRadians read.
#define UE_PI (3.1415926535897932f)
// Default tolerance of the float IsNearlyEqual and IsNearlyZero, and the cutoff on the squared
// distance in FInterpTo and FInterpConstantTo, so a remaining distance below 1e-4 snaps to Target.
#define UE_SMALL_NUMBER (1.e-8f)
// VInterpTo compares the squared vector size against this value, so a vector within 0.01 of Target
// snaps to it.
#define UE_KINDA_SMALL_NUMBER (1.e-4f)
#define UE_BIG_NUMBER (3.4e+38f)
#define UE_EULERS_NUMBER (2.71828182845904523536f)
#define UE_INV_PI (0.31830988618f)
#define UE_HALF_PI (1.57079632679f)
#define UE_TWO_PI (6.28318530717f)
#define UE_PI_SQUARED (9.86960440108f)
#define UE_SQRT_2 (1.4142135623730950488016887242097f)
#define UE_INV_SQRT_2 (0.70710678118654752440084436210485f)
#define UE_DELTA (0.00001f)

// The double versions of the constants above. UE_DOUBLE_SMALL_NUMBER is the default tolerance of
// the double and mixed IsNearlyEqual and IsNearlyZero.
#define UE_DOUBLE_PI (3.141592653589793238462643383279502884197169399)
#define UE_DOUBLE_SMALL_NUMBER (1.e-8)
#define UE_DOUBLE_KINDA_SMALL_NUMBER (1.e-4)
#define UE_DOUBLE_BIG_NUMBER (3.4e+38)
#define UE_DOUBLE_HALF_PI (1.570796326794896619231321691639751442)
#define UE_DOUBLE_TWO_PI (6.283185307179586476925286766559005768)
#define UE_DOUBLE_INV_PI (0.31830988618379067154)

// Tolerances used by the vector, rotator and quaternion types.
#define UE_FLOAT_NORMAL_THRESH (0.0001f)
#define UE_THRESH_POINTS_ARE_SAME (0.00002f)
#define UE_THRESH_VECTOR_NORMALIZED (0.01f)
#define UE_THRESH_QUAT_NORMALIZED (0.01f)

// Each old name expands to its UE_ macro, so it has the same value and type (PI is float,
// DOUBLE_PI is double). Because these are macros, any identifier spelled PI, DELTA and so on is
// replaced in every file that includes this header.
#define PI UE_PI
#define HALF_PI UE_HALF_PI
#define TWO_PI UE_TWO_PI
#define INV_PI UE_INV_PI
#define SMALL_NUMBER UE_SMALL_NUMBER
#define KINDA_SMALL_NUMBER UE_KINDA_SMALL_NUMBER
#define BIG_NUMBER UE_BIG_NUMBER
#define EULERS_NUMBER UE_EULERS_NUMBER
#define DELTA UE_DELTA
#define DOUBLE_PI UE_DOUBLE_PI
#define DOUBLE_SMALL_NUMBER UE_DOUBLE_SMALL_NUMBER
#define DOUBLE_KINDA_SMALL_NUMBER UE_DOUBLE_KINDA_SMALL_NUMBER
#define THRESH_VECTOR_NORMALIZED UE_THRESH_VECTOR_NORMALIZED
#define THRESH_QUAT_NORMALIZED UE_THRESH_QUAT_NORMALIZED

namespace UE::Math::Private
{
// A fold over &&, true only when every type in the pack is arithmetic; std::is_arithmetic counts
// bool and the char types as arithmetic too.
template <typename... T>
inline constexpr bool AllArithmetic = (std::is_arithmetic_v<T> && ...);

// True when the arguments are numbers but not all of one type: those calls go to the mixed overloads.
template <typename First, typename... Rest>
inline constexpr bool IsMixedArithmetic =
    AllArithmetic<First, Rest...> && !(std::is_same_v<First, Rest> && ...);

// The floating-point type a computation on T is done in: T itself, or double for integers.
template <typename T>
using TFloatFor = std::conditional_t<std::is_floating_point_v<T>, T, double>;
}

// Declares Name(float) -> float, Name(double) -> double and Name(integer) -> double.
#define QV_MATH_UNARY(Name, StdFunction)                                                           \
    static FORCEINLINE float Name(float Value) { return StdFunction(Value); }                      \
    static FORCEINLINE double Name(double Value) { return StdFunction(Value); }                    \
    template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>                        \
    static FORCEINLINE double Name(T Value) { return StdFunction(static_cast<double>(Value)); }

// Declares Name(float, float), Name(double, double) and a mixed version in the common type.
#define QV_MATH_BINARY(Name, StdFunction)                                                          \
    static FORCEINLINE float Name(float A, float B) { return StdFunction(A, B); }                  \
    static FORCEINLINE double Name(double A, double B) { return StdFunction(A, B); }               \
    template <typename TA, typename TB,                                                            \
              std::enable_if_t<UE::Math::Private::IsMixedArithmetic<TA, TB>, int> = 0>             \
    static FORCEINLINE auto Name(TA A, TB B)                                                       \
    {                                                                                              \
        using TCommon = UE::Math::Private::TFloatFor<std::common_type_t<TA, TB>>;                  \
        return StdFunction(static_cast<TCommon>(A), static_cast<TCommon>(B));                      \
    }

// All members are static and FMath holds no data, so it acts as a namespace that is called as
// FMath::Name. When a non-template float or double overload and a template match equally well,
// overload resolution prefers the non-template one.
struct CORE_API FMath
{
    // ---------------------------------------------------------------- min, max, clamp, abs
    template <typename T>
    static constexpr FORCEINLINE T Max(const T A, const T B) { return (A >= B) ? A : B; }
    // A tie returns A, so Max(-0.f, 0.f) is -0.f. If either argument is NaN both comparisons fail
    // and B is returned, for Max and for Min alike.
    template <typename T>
    static constexpr FORCEINLINE T Min(const T A, const T B) { return (A <= B) ? A : B; }

    // Used only when the two types differ. Both values are converted to std::common_type before
    // the comparison: Max(2, 1.5f) compares 2.0f with 1.5f and returns 2.0f. For int with unsigned
    // int the common type is unsigned, so Max(-1, 0u) compares 4294967295u with 0u.
    template <typename TA, typename TB,
              std::enable_if_t<UE::Math::Private::IsMixedArithmetic<TA, TB>, int> = 0>
    static constexpr FORCEINLINE auto Max(const TA A, const TB B)
    {
        using TCommon = std::common_type_t<TA, TB>;
        // With <TCommon> given, the mixed template could still deduce TB, but both types are then
        // equal, so its enable_if fails and only the single-type Max remains.
        return Max<TCommon>(static_cast<TCommon>(A), static_cast<TCommon>(B));
    }
    // Same conversion rules as the mixed Max.
    template <typename TA, typename TB,
              std::enable_if_t<UE::Math::Private::IsMixedArithmetic<TA, TB>, int> = 0>
    static constexpr FORCEINLINE auto Min(const TA A, const TB B)
    {
        using TCommon = std::common_type_t<TA, TB>;
        return Min<TCommon>(static_cast<TCommon>(A), static_cast<TCommon>(B));
    }

    // Nests Max, so the NaN rule carries over: a NaN in C is always returned, because the outer
    // Max yields its second argument whenever the comparison fails.
    template <typename T>
    static constexpr FORCEINLINE T Max3(const T A, const T B, const T C) { return Max(Max(A, B), C); }
    template <typename T>
    static constexpr FORCEINLINE T Min3(const T A, const T B, const T C) { return Min(Min(A, B), C); }
    // All three values go to one common type: Max3(1, 2.5f, 3.0) compares in double and returns
    // 3.0.
    template <typename TA, typename TB, typename TC,
              std::enable_if_t<UE::Math::Private::IsMixedArithmetic<TA, TB, TC>, int> = 0>
    static constexpr FORCEINLINE auto Max3(const TA A, const TB B, const TC C)
    {
        using TCommon = std::common_type_t<TA, TB, TC>;
        return Max3<TCommon>(static_cast<TCommon>(A), static_cast<TCommon>(B), static_cast<TCommon>(C));
    }
    template <typename TA, typename TB, typename TC,
              std::enable_if_t<UE::Math::Private::IsMixedArithmetic<TA, TB, TC>, int> = 0>
    static constexpr FORCEINLINE auto Min3(const TA A, const TB B, const TC C)
    {
        using TCommon = std::common_type_t<TA, TB, TC>;
        return Min3<TCommon>(static_cast<TCommon>(A), static_cast<TCommon>(B), static_cast<TCommon>(C));
    }

    // X limited to [MinValue, MaxValue].
    template <typename T>
    static constexpr FORCEINLINE T Clamp(const T X, const T MinValue, const T MaxValue)
    {
        // The low end is tested first. Clamp(5, 0, 3) fails both 5 < 0 and 5 < 3 and yields 3.
        // When MinValue exceeds MaxValue, X below MinValue gives MinValue and any other X gives
        // MaxValue. A NaN X fails both tests and gives MaxValue.
        return (X < MinValue) ? MinValue : (X < MaxValue) ? X : MaxValue;
    }
    // Integer literals are int, so Clamp(Byte, 0, 255) with a uint8 Byte lands here; the common
    // type is int, so the result is int, not uint8.
    template <typename TX, typename TMin, typename TMax,
              std::enable_if_t<UE::Math::Private::IsMixedArithmetic<TX, TMin, TMax>, int> = 0>
    static constexpr FORCEINLINE auto Clamp(const TX X, const TMin MinValue, const TMax MaxValue)
    {
        using TCommon = std::common_type_t<TX, TMin, TMax>;
        return Clamp<TCommon>(static_cast<TCommon>(X), static_cast<TCommon>(MinValue),
                              static_cast<TCommon>(MaxValue));
    }

    // Compares against zero instead of calling std::abs, so it is constexpr and works for any T
    // with < and unary minus. Abs(-0.0f) returns -0.0f, because -0 < 0 is false.
    template <typename T>
    static constexpr FORCEINLINE T Abs(const T A) { return (A < static_cast<T>(0)) ? -A : A; }
    // -1, 0 or 1.
    template <typename T>
    static constexpr FORCEINLINE T Sign(const T A)
    {
        // The result has type T, so Sign(-3.5f) is -1.0f. NaN fails both comparisons and gives 0,
        // and so does -0.0.
        return (A > static_cast<T>(0)) ? static_cast<T>(1) : ((A < static_cast<T>(0)) ? static_cast<T>(-1) : static_cast<T>(0));
    }
    // Multiplies in T without widening: for int32, results fit only up to Square(46340) =
    // 2147395600.
    template <typename T>
    static constexpr FORCEINLINE T Square(const T A) { return A * A; }
    template <typename T>
    static constexpr FORCEINLINE T Cube(const T A) { return A * A * A; }

    // ---------------------------------------------------------------- elementary functions
    QV_MATH_UNARY(Sqrt, std::sqrt)
    QV_MATH_UNARY(Exp, std::exp)
    QV_MATH_UNARY(Exp2, std::exp2)
    QV_MATH_UNARY(Loge, std::log)
    QV_MATH_UNARY(Sin, std::sin)
    QV_MATH_UNARY(Cos, std::cos)
    QV_MATH_UNARY(Tan, std::tan)
    QV_MATH_UNARY(Atan, std::atan)
    QV_MATH_BINARY(Pow, std::pow)
    QV_MATH_BINARY(Atan2, std::atan2)

    static FORCEINLINE float InvSqrt(float Value) { return 1.0f / std::sqrt(Value); }
    // Uses a full division, not an estimate. InvSqrt(0.0) is 1 / 0, which is +infinity, and a
    // negative Value gives NaN from std::sqrt.
    static FORCEINLINE double InvSqrt(double Value) { return 1.0 / std::sqrt(Value); }
    // Inputs outside [-1, 1] are clamped first, so rounding noise never produces NaN.
    static FORCEINLINE float Asin(float Value) { return std::asin(Clamp(Value, -1.0f, 1.0f)); }
    // Clamp maps a NaN Value to 1, so Asin(NaN) returns about pi/2 and Acos(NaN) returns 0 rather
    // than NaN.
    static FORCEINLINE double Asin(double Value) { return std::asin(Clamp(Value, -1.0, 1.0)); }
    // Acos(1.0000001f) is evaluated as Acos(1), which is 0.
    static FORCEINLINE float Acos(float Value) { return std::acos(Clamp(Value, -1.0f, 1.0f)); }
    static FORCEINLINE double Acos(double Value) { return std::acos(Clamp(Value, -1.0, 1.0)); }

    // Logarithm of Value in the given Base.
    static FORCEINLINE float LogX(float Base, float Value) { return Loge(Value) / Loge(Base); }
    // Change of base: LogX(2.0, 8.0) is ln 8 / ln 2 = 3. Base 1 divides by ln 1 = 0, and Value 0
    // gives an infinite logarithm, so neither gives a finite result.
    static FORCEINLINE double LogX(double Base, double Value) { return Loge(Value) / Loge(Base); }
    // LogX(10.0, 1000) lands here and computes in double; a float mixed with an integer computes
    // in float.
    template <typename TA, typename TB,
              std::enable_if_t<UE::Math::Private::IsMixedArithmetic<TA, TB>, int> = 0>
    static FORCEINLINE auto LogX(TA Base, TB Value)
    {
        using TCommon = UE::Math::Private::TFloatFor<std::common_type_t<TA, TB>>;
        return LogX(static_cast<TCommon>(Base), static_cast<TCommon>(Value));
    }

    // Writes through both pointers with no null check, so both must point to writable storage.
    static FORCEINLINE void SinCos(float* ScalarSin, float* ScalarCos, float Value)
    {
        *ScalarSin = std::sin(Value);
        *ScalarCos = std::cos(Value);
    }
    static FORCEINLINE void SinCos(double* ScalarSin, double* ScalarCos, double Value)
    {
        *ScalarSin = std::sin(Value);
        *ScalarCos = std::cos(Value);
    }

    // Floating-point remainder of X / Y with the sign of X; 0 when Y is 0 (instead of NaN).
    static FORCEINLINE float Fmod(float X, float Y) { return (Y == 0.0f) ? 0.0f : std::fmod(X, Y); }
    // The result takes the sign of X: Fmod(-7.5, 2.0) is -1.5. UnwindDegrees, UnwindRadians and
    // WrapTo360 depend on this and then add a full turn to negative results.
    static FORCEINLINE double Fmod(double X, double Y) { return (Y == 0.0) ? 0.0 : std::fmod(X, Y); }
    // Fmod(Angle, 360) with a float Angle lands here and runs in float. A pair of different
    // integer types runs in double.
    template <typename TA, typename TB,
              std::enable_if_t<UE::Math::Private::IsMixedArithmetic<TA, TB>, int> = 0>
    static FORCEINLINE auto Fmod(TA X, TB Y)
    {
        using TCommon = UE::Math::Private::TFloatFor<std::common_type_t<TA, TB>>;
        return Fmod(static_cast<TCommon>(X), static_cast<TCommon>(Y));
    }

    static FORCEINLINE bool IsNaN(float A) { return std::isnan(A); }
    static FORCEINLINE bool IsNaN(double A) { return std::isnan(A); }
    // False for NaN and for both infinities.
    static FORCEINLINE bool IsFinite(float A) { return std::isfinite(A); }
    static FORCEINLINE bool IsFinite(double A) { return std::isfinite(A); }

    // ---------------------------------------------------------------- rounding
    // As in the engine, the float versions give int32 and the double versions int64. Rounding is
    // half up: RoundToInt(-0.5) is 0, RoundToInt(-1.5) is -1, RoundToInt(2.5) is 3.
    static FORCEINLINE int32 TruncToInt32(float F) { return static_cast<int32>(F); }
    // Truncates toward zero: TruncToInt32(-2.7) is -2. The value must lie within int32 range,
    // because the cast has no defined result outside it.
    static FORCEINLINE int32 TruncToInt32(double F) { return static_cast<int32>(F); }
    // There is no float overload; a float argument converts to double exactly.
    static FORCEINLINE int64 TruncToInt64(double F) { return static_cast<int64>(F); }
    // The return width follows the argument type: float gives int32 and double gives int64, so
    // auto I = FMath::TruncToInt(0.5) is int64. The Floor, Ceil and Round families follow the same
    // pattern.
    static FORCEINLINE int32 TruncToInt(float F) { return TruncToInt32(F); }
    static FORCEINLINE int64 TruncToInt(double F) { return TruncToInt64(F); }
    static FORCEINLINE float TruncToFloat(float F) { return std::trunc(F); }
    // Despite its name, this overload returns double, the same value as TruncToDouble.
    // FloorToFloat, CeilToFloat and RoundToFloat take and return double the same way.
    static FORCEINLINE double TruncToFloat(double F) { return std::trunc(F); }
    static FORCEINLINE double TruncToDouble(double F) { return std::trunc(F); }

    // Floors before the cast, so negative values move down: FloorToInt32(-2.3f) is -3, where
    // TruncToInt32 gives -2.
    static FORCEINLINE int32 FloorToInt32(float F) { return static_cast<int32>(std::floor(F)); }
    static FORCEINLINE int32 FloorToInt32(double F) { return static_cast<int32>(std::floor(F)); }
    static FORCEINLINE int64 FloorToInt64(double F) { return static_cast<int64>(std::floor(F)); }
    static FORCEINLINE int32 FloorToInt(float F) { return FloorToInt32(F); }
    static FORCEINLINE int64 FloorToInt(double F) { return FloorToInt64(F); }
    static FORCEINLINE float FloorToFloat(float F) { return std::floor(F); }
    static FORCEINLINE double FloorToFloat(double F) { return std::floor(F); }
    static FORCEINLINE double FloorToDouble(double F) { return std::floor(F); }

    // Rounds toward +infinity: CeilToInt32(2.1f) is 3 and CeilToInt32(-2.7f) is -2.
    static FORCEINLINE int32 CeilToInt32(float F) { return static_cast<int32>(std::ceil(F)); }
    static FORCEINLINE int32 CeilToInt32(double F) { return static_cast<int32>(std::ceil(F)); }
    static FORCEINLINE int64 CeilToInt64(double F) { return static_cast<int64>(std::ceil(F)); }
    static FORCEINLINE int32 CeilToInt(float F) { return CeilToInt32(F); }
    static FORCEINLINE int64 CeilToInt(double F) { return CeilToInt64(F); }
    static FORCEINLINE float CeilToFloat(float F) { return std::ceil(F); }
    static FORCEINLINE double CeilToFloat(double F) { return std::ceil(F); }
    static FORCEINLINE double CeilToDouble(double F) { return std::ceil(F); }

    // The float versions add the half in double so that values just below .5 (0.49999997f) do
    // not round up through float rounding.
    static FORCEINLINE float RoundToFloat(float F) { return static_cast<float>(std::floor(static_cast<double>(F) + 0.5)); }
    // Rounds half up by flooring F + 0.5 in double: 2.5 becomes floor(3.0) = 3 and -2.5 becomes
    // floor(-2.0) = -2.
    static FORCEINLINE double RoundToFloat(double F) { return std::floor(F + 0.5); }
    static FORCEINLINE double RoundToDouble(double F) { return std::floor(F + 0.5); }
    // Rounding happens before the cast, so the cast never drops a fraction. The rounded value must
    // still fit in int32.
    static FORCEINLINE int32 RoundToInt32(float F) { return static_cast<int32>(RoundToFloat(F)); }
    static FORCEINLINE int32 RoundToInt32(double F) { return static_cast<int32>(RoundToDouble(F)); }
    static FORCEINLINE int64 RoundToInt64(double F) { return static_cast<int64>(RoundToDouble(F)); }
    static FORCEINLINE int32 RoundToInt(float F) { return RoundToInt32(F); }
    static FORCEINLINE int64 RoundToInt(double F) { return RoundToInt64(F); }

    // Integer arguments are taken as double, as the engine resolves them.
    template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    static FORCEINLINE int64 FloorToInt(T F) { return FloorToInt(static_cast<double>(F)); }
    // An integer has no fraction, so these helpers return it unchanged as int64, as long as it
    // converts to double exactly (magnitude up to 2^53).
    template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    static FORCEINLINE int64 CeilToInt(T F) { return CeilToInt(static_cast<double>(F)); }
    template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    static FORCEINLINE int64 RoundToInt(T F) { return RoundToInt(static_cast<double>(F)); }
    template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    static FORCEINLINE int64 TruncToInt(T F) { return TruncToInt(static_cast<double>(F)); }

    // Value minus its floor: always in [0, 1) (Frac(-1.25) is 0.75).
    static FORCEINLINE float Frac(float Value) { return Value - FloorToFloat(Value); }
    static FORCEINLINE double Frac(double Value) { return Value - FloorToDouble(Value); }
    // Value minus its truncation: keeps the sign (Fractional(-1.25) is -0.25).
    static FORCEINLINE float Fractional(float Value) { return Value - TruncToFloat(Value); }
    // For values that are not negative this gives the same result as Frac: Fractional(2.75) and
    // Frac(2.75) are both 0.75.
    static FORCEINLINE double Fractional(double Value) { return Value - TruncToDouble(Value); }

    // ---------------------------------------------------------------- comparisons
    static FORCEINLINE bool IsNearlyEqual(float A, float B, float ErrorTolerance = UE_SMALL_NUMBER)
    {
        // The test uses the absolute difference with no relative scaling and includes the
        // tolerance itself. Float spacing near 1.0 is about 1.19e-7, so with the default 1e-8, two
        // floats near 1 pass only when they are equal. A NaN on either side fails.
        return Abs(A - B) <= ErrorTolerance;
    }
    static FORCEINLINE bool IsNearlyEqual(double A, double B, double ErrorTolerance = UE_DOUBLE_SMALL_NUMBER)
    {
        // Double spacing grows past 1e-8 above roughly 4.5e7, so at those magnitudes the default
        // tolerance again passes only equal values.
        return Abs(A - B) <= ErrorTolerance;
    }
    // Takes every call whose three types are not the same floating type, including all-integer
    // calls. It compares in the common type, or in double when that is an integer. With a float A,
    // a double B and no tolerance, the comparison runs in double against 1e-8.
    template <typename TA, typename TB, typename TTol = double,
              std::enable_if_t<UE::Math::Private::AllArithmetic<TA, TB, TTol> &&
                                   !(std::is_same_v<TA, TB> && std::is_same_v<TA, TTol> && std::is_floating_point_v<TA>),
                               int> = 0>
    static FORCEINLINE bool IsNearlyEqual(TA A, TB B, TTol ErrorTolerance = UE_DOUBLE_SMALL_NUMBER)
    {
        using TCommon = UE::Math::Private::TFloatFor<std::common_type_t<TA, TB, TTol>>;
        return Abs(static_cast<TCommon>(A) - static_cast<TCommon>(B)) <= static_cast<TCommon>(ErrorTolerance);
    }
    static FORCEINLINE bool IsNearlyZero(float Value, float ErrorTolerance = UE_SMALL_NUMBER)
    {
        return Abs(Value) <= ErrorTolerance;
    }
    static FORCEINLINE bool IsNearlyZero(double Value, double ErrorTolerance = UE_DOUBLE_SMALL_NUMBER)
    {
        return Abs(Value) <= ErrorTolerance;
    }
    // IsNearlyZero(3) with an int lands here and tests 3.0 in double. A float Value without a
    // tolerance uses the float overload, which wins as an exact non-template match.
    template <typename TV, typename TTol = double,
              std::enable_if_t<UE::Math::Private::AllArithmetic<TV, TTol> &&
                                   !(std::is_same_v<TV, TTol> && std::is_floating_point_v<TV>),
                               int> = 0>
    static FORCEINLINE bool IsNearlyZero(TV Value, TTol ErrorTolerance = UE_DOUBLE_SMALL_NUMBER)
    {
        using TCommon = UE::Math::Private::TFloatFor<std::common_type_t<TV, TTol>>;
        return Abs(static_cast<TCommon>(Value)) <= static_cast<TCommon>(ErrorTolerance);
    }

    // ---------------------------------------------------------------- interpolation
    // A at Alpha 0, B at Alpha 1; works for any type with +, - and scalar *.
    template <typename T, typename U>
    static constexpr FORCEINLINE T Lerp(const T& A, const T& B, const U& Alpha)
    {
        // Alpha is not clamped: Lerp(10.f, 20.f, 0.25f) is 12.5 and Alpha 1.5 gives 25. The cast
        // back to T means integer ends with a float Alpha give a truncated integer: Lerp(0, 10,
        // 0.55f) computes 5.5f and returns 5.
        return static_cast<T>(A + Alpha * (B - A));
    }
    // Enabled only when A and B differ in type. A and B go to their common type, while Alpha keeps
    // its own type: Lerp(0, 1.0f, 0.5) computes 0.0f + 0.5 * 1.0f in double and casts the result
    // to float 0.5f.
    template <typename TA, typename TB, typename TAlpha,
              std::enable_if_t<UE::Math::Private::AllArithmetic<TA, TB, TAlpha> && !std::is_same_v<TA, TB>, int> = 0>
    static constexpr FORCEINLINE auto Lerp(const TA A, const TB B, const TAlpha Alpha)
    {
        using TCommon = std::common_type_t<TA, TB>;
        return Lerp<TCommon, TAlpha>(static_cast<TCommon>(A), static_cast<TCommon>(B), Alpha);
    }

    // Moves Current toward Target by a fraction DeltaTime * InterpSpeed of the remaining distance
    // (all of it when that is 1 or more, or when InterpSpeed is not positive).
    template <typename TCurrent, typename TTarget, typename TDelta, typename TSpeed,
              std::enable_if_t<UE::Math::Private::AllArithmetic<TCurrent, TTarget, TDelta, TSpeed>, int> = 0>
    static auto FInterpTo(TCurrent Current, TTarget Target, TDelta DeltaTime, TSpeed InterpSpeed)
    {
        using TResult = UE::Math::Private::TFloatFor<std::common_type_t<TCurrent, TTarget>>;
        using TCalc = UE::Math::Private::TFloatFor<std::common_type_t<TCurrent, TTarget, TDelta, TSpeed>>;
        // A speed of zero or less jumps straight to Target. TResult is floating even when Current
        // and Target are integers, so FInterpTo(0, 10, 0.016f, 0) returns 10.0 as double.
        if (InterpSpeed <= 0)
        {
            return static_cast<TResult>(Target);
        }
        const TCalc Dist = static_cast<TCalc>(Target) - static_cast<TCalc>(Current);
        // Comparing the squared distance avoids a square root. A remaining distance below 1e-4
        // snaps to Target, so repeated calls end on Target instead of closing the gap forever.
        if (Square(Dist) < static_cast<TCalc>(UE_SMALL_NUMBER))
        {
            return static_cast<TResult>(Target);
        }
        // With Current 0, Target 10, DeltaTime 0.1 and speed 5, the fraction is 0.5 and the step
        // is 5; the next call moves 2.5, so the motion slows near Target. A negative DeltaTime
        // clamps the fraction to 0 and returns Current.
        const TCalc Step = Dist * Clamp(static_cast<TCalc>(DeltaTime) * static_cast<TCalc>(InterpSpeed), TCalc(0), TCalc(1));
        return static_cast<TResult>(static_cast<TCalc>(Current) + Step);
    }
    // The generic name for FInterpTo on scalars.
    template <typename TCurrent, typename TTarget, typename TDelta, typename TSpeed>
    static auto InterpTo(TCurrent Current, TTarget Target, TDelta DeltaTime, TSpeed InterpSpeed)
    {
        // Forwards the arguments unchanged, so the types allowed and the result type are those of
        // FInterpTo.
        return FInterpTo(Current, Target, DeltaTime, InterpSpeed);
    }
    // Moves Current toward Target at a constant InterpSpeed units per second, without overshooting.
    template <typename TCurrent, typename TTarget, typename TDelta, typename TSpeed,
              std::enable_if_t<UE::Math::Private::AllArithmetic<TCurrent, TTarget, TDelta, TSpeed>, int> = 0>
    static auto FInterpConstantTo(TCurrent Current, TTarget Target, TDelta DeltaTime, TSpeed InterpSpeed)
    {
        using TResult = UE::Math::Private::TFloatFor<std::common_type_t<TCurrent, TTarget>>;
        using TCalc = UE::Math::Private::TFloatFor<std::common_type_t<TCurrent, TTarget, TDelta, TSpeed>>;
        // There is no speed check here: a zero speed makes Step 0 and returns Current, where
        // FInterpTo would jump to Target.
        const TCalc Dist = static_cast<TCalc>(Target) - static_cast<TCalc>(Current);
        if (Square(Dist) < static_cast<TCalc>(UE_SMALL_NUMBER))
        {
            return static_cast<TResult>(Target);
        }
        const TCalc Step = static_cast<TCalc>(InterpSpeed) * static_cast<TCalc>(DeltaTime);
        // Clamp(Dist, -Step, Step) limits the move to Step in either direction. With Current 0,
        // Target 10, DeltaTime 0.5 and speed 4, Step is 2 and the result is 2; from Current 9 the
        // remaining 1 is below Step, so the result is exactly 10.
        return static_cast<TResult>(static_cast<TCalc>(Current) + Clamp(Dist, -Step, Step));
    }

    // Vector versions; the vector type must be complete where these are called (Math/Vector.h).
    template <typename T, typename TDelta, typename TSpeed>
    static UE::Math::TVector<T> VInterpTo(const UE::Math::TVector<T>& Current, const UE::Math::TVector<T>& Target,
                                          TDelta DeltaTime, TSpeed InterpSpeed)
    {
        if (InterpSpeed <= 0)
        {
            return Target;
        }
        const UE::Math::TVector<T> Dist = Target - Current;
        // T is the component type of the vector, and the step fraction below is computed in T as
        // well.
        if (Dist.SizeSquared() < static_cast<T>(UE_KINDA_SMALL_NUMBER))
        {
            return Target;
        }
        // Needs TVector * T. From (0,0,0) toward (10,0,0) with a fraction of 0.5, the result is
        // (5,0,0).
        return Current + Dist * Clamp(static_cast<T>(DeltaTime) * static_cast<T>(InterpSpeed), T(0), T(1));
    }
    template <typename T, typename TDelta, typename TSpeed>
    static UE::Math::TVector<T> VInterpConstantTo(const UE::Math::TVector<T>& Current, const UE::Math::TVector<T>& Target,
                                                  TDelta DeltaTime, TSpeed InterpSpeed)
    {
        // Steps along the straight line by the length of Delta rather than clamping each axis, so
        // the path does not bend toward one axis.
        const UE::Math::TVector<T> Delta = Target - Current;
        const T DeltaSize = Delta.Size();
        const T MaxStep = static_cast<T>(InterpSpeed) * static_cast<T>(DeltaTime);
        if (DeltaSize > MaxStep)
        {
            if (MaxStep > 0)
            {
                // Delta / DeltaSize is the unit direction, scaled to MaxStep. For Delta (6,8,0),
                // DeltaSize 10 and MaxStep 5, the move is (3,4,0). DeltaSize is above a positive
                // MaxStep here, so the divisor is never zero.
                return Current + Delta / DeltaSize * MaxStep;
            }
            // A speed or DeltaTime that is zero or negative, with Target still more than that step
            // away, leaves Current unchanged.
            return Current;
        }
        // Target is within one step, so the result lands exactly on it; a zero-length Delta with a
        // zero MaxStep also ends here.
        return Target;
    }
    // Rotator version: takes the shortest way around each axis. Needs Math/Rotator.h.
    template <typename T, typename TDelta, typename TSpeed>
    static UE::Math::TRotator<T> RInterpTo(const UE::Math::TRotator<T>& Current, const UE::Math::TRotator<T>& Target,
                                           TDelta DeltaTime, TSpeed InterpSpeed)
    {
        // A zero DeltaTime returns Current before the speed test, so DeltaTime 0 with speed 0 does
        // not jump, unlike FInterpTo.
        if (DeltaTime == 0 || Current == Target)
        {
            return Current;
        }
        if (InterpSpeed <= 0)
        {
            return Target;
        }
        // The same clamped fraction as FInterpTo. Each call adds that fraction of the normalized
        // difference, then normalizes the sum again.
        const T Alpha = Clamp(static_cast<T>(DeltaTime) * static_cast<T>(InterpSpeed), T(0), T(1));
        const UE::Math::TRotator<T> Delta = (Target - Current).GetNormalized();
        // A difference that normalizes to nearly zero snaps to Target, the same role the
        // squared-distance test plays in FInterpTo.
        if (Delta.IsNearlyZero())
        {
            return Target;
        }
        return (Current + Delta * Alpha).GetNormalized();
    }

    // ---------------------------------------------------------------- ranges
    // Where Value lies between MinValue (0) and MaxValue (1), unclamped. An empty range gives 1 when
    // Value is at or past its end and 0 otherwise.
    template <typename T, typename TValue>
    static constexpr auto GetRangePct(T MinValue, T MaxValue, TValue Value)
    {
        using TCalc = UE::Math::Private::TFloatFor<std::common_type_t<T, TValue>>;
        // Computes in floating point even for integer input, so GetRangePct(0, 4, 1) is 0.25, not
        // an integer quotient. GetRangePct(10, 20, 25) is (25 - 10) / 10 = 1.5, and the reversed
        // range (20, 10) at 15 gives -5 / -10 = 0.5.
        const TCalc Divisor = static_cast<TCalc>(MaxValue) - static_cast<TCalc>(MinValue);
        if (Abs(Divisor) <= static_cast<TCalc>(UE_SMALL_NUMBER))
        {
            return (static_cast<TCalc>(Value) >= static_cast<TCalc>(MaxValue)) ? TCalc(1) : TCalc(0);
        }
        return (static_cast<TCalc>(Value) - static_cast<TCalc>(MinValue)) / Divisor;
    }
    template <typename T, typename TValue>
    static constexpr T GetRangePct(const UE::Math::TVector2<T>& Range, TValue Value)
    {
        // Range.X is the minimum and Range.Y the maximum. Value is converted to T first, and the
        // floating result is cast back to T.
        return static_cast<T>(GetRangePct(Range.X, Range.Y, static_cast<T>(Value)));
    }
    // Maps Value from InputRange to OutputRange, clamped to the output range's ends.
    template <typename T, typename TValue>
    static constexpr T GetMappedRangeValueClamped(const UE::Math::TVector2<T>& InputRange,
                                                  const UE::Math::TVector2<T>& OutputRange, TValue Value)
    {
        // With InputRange (0, 100), OutputRange (1, 0) and Value 25, the fraction is 0.25 and
        // Lerp(1, 0, 0.25) gives 0.75. Value 150 clamps the fraction to 1 and gives 0. The
        // explicit <T, T> selects the same-type Lerp.
        const T ClampedPct = Clamp<T>(GetRangePct(InputRange, Value), T(0), T(1));
        return Lerp<T, T>(OutputRange.X, OutputRange.Y, ClampedPct);
    }
    // Maps Value from InputRange to OutputRange, extrapolating outside it.
    template <typename T, typename TValue>
    static constexpr T GetMappedRangeValueUnclamped(const UE::Math::TVector2<T>& InputRange,
                                                    const UE::Math::TVector2<T>& OutputRange, TValue Value)
    {
        // The same ranges with Value 150 give a fraction of 1.5 and Lerp(1, 0, 1.5) = -0.5.
        return Lerp<T, T>(OutputRange.X, OutputRange.Y, GetRangePct(InputRange, Value));
    }

    // ---------------------------------------------------------------- angles
    template <typename T>
    static constexpr FORCEINLINE auto DegreesToRadians(const T& DegVal)
    {
        using TCalc = UE::Math::Private::TFloatFor<T>;
        // The factor pi / 180 is formed in double and then cast to the working type. Integer
        // degrees compute in double, so DegreesToRadians(90) is about 1.5708 as a double.
        return static_cast<TCalc>(DegVal) * static_cast<TCalc>(UE_DOUBLE_PI / 180.0);
    }
    template <typename T>
    static constexpr FORCEINLINE auto RadiansToDegrees(const T& RadVal)
    {
        using TCalc = UE::Math::Private::TFloatFor<T>;
        // A float argument gives float: RadiansToDegrees(UE_PI) is about 180.0f.
        return static_cast<TCalc>(RadVal) * static_cast<TCalc>(180.0 / UE_DOUBLE_PI);
    }
    // The same angle in [-180, 180].
    template <typename T>
    static T UnwindDegrees(T A)
    {
        // Fmod leaves A in (-360, 360) with its original sign, and one correction below brings it
        // into range: 540 becomes 180 and stays there, -190 becomes 170, and 350 becomes -10.
        A = Fmod(A, static_cast<T>(360));
        if (A > static_cast<T>(180)) { A -= static_cast<T>(360); }
        if (A < static_cast<T>(-180)) { A += static_cast<T>(360); }
        return A;
    }
    // The same angle in [-pi, pi].
    template <typename T>
    static T UnwindRadians(T A)
    {
        // The constants are cast to T, so a float A uses float-rounded pi and 2 pi. An input of 4
        // radians is above pi and becomes 4 - 2 pi, about -2.2832.
        A = Fmod(A, static_cast<T>(UE_DOUBLE_TWO_PI));
        if (A > static_cast<T>(UE_DOUBLE_PI)) { A -= static_cast<T>(UE_DOUBLE_TWO_PI); }
        if (A < static_cast<T>(-UE_DOUBLE_PI)) { A += static_cast<T>(UE_DOUBLE_TWO_PI); }
        return A;
    }
    // Clamps an angle to the arc that runs from MinAngleDegrees counter-clockwise to
    // MaxAngleDegrees, going to the nearer end. The result is in (-180, 180].
    template <typename T>
    static T ClampAngle(T AngleDegrees, T MinAngleDegrees, T MaxAngleDegrees)
    {
        // MaxDelta is half the arc measured counter-clockwise from Min to Max. For Min 350 and Max
        // 10, WrapTo360(-340) is 20, so MaxDelta is 10, and RangeCenter is WrapTo360(360) = 0.
        // Ends that are equal or a full turn apart give MaxDelta 0, so every angle clamps to the
        // center.
        const T MaxDelta = WrapTo360(MaxAngleDegrees - MinAngleDegrees) * static_cast<T>(0.5);
        const T RangeCenter = WrapTo360(MinAngleDegrees + MaxDelta);
        // The offset from the center is folded into (-180, 180], so each side is measured the
        // short way. For angle 200 the offset is -160.
        const T DeltaFromCenter = WrapToHalfTurn(AngleDegrees - RangeCenter);
        // Continuing the example, angle 30 has offset 30, which is above 10, so the result is the
        // Max end, 10. Angle 200 has offset -160, below -10, so the result is -10.
        if (DeltaFromCenter > MaxDelta)
        {
            return WrapToHalfTurn(RangeCenter + MaxDelta);
        }
        if (DeltaFromCenter < -MaxDelta)
        {
            return WrapToHalfTurn(RangeCenter - MaxDelta);
        }
        // The angle is inside the arc, so it is returned itself, folded into (-180, 180].
        return WrapToHalfTurn(AngleDegrees);
    }
    template <typename TA, typename TMin, typename TMax,
              std::enable_if_t<UE::Math::Private::IsMixedArithmetic<TA, TMin, TMax>, int> = 0>
    static auto ClampAngle(TA AngleDegrees, TMin MinAngleDegrees, TMax MaxAngleDegrees)
    {
        using TCalc = UE::Math::Private::TFloatFor<std::common_type_t<TA, TMin, TMax>>;
        // ClampAngle(F, -45, 45) with a float F runs in float. Differing integer types run in
        // double.
        return ClampAngle<TCalc>(static_cast<TCalc>(AngleDegrees), static_cast<TCalc>(MinAngleDegrees),
                                 static_cast<TCalc>(MaxAngleDegrees));
    }

    // Snaps Location to the nearest multiple of Grid (Location itself when Grid is 0).
    template <typename T>
    static FORCEINLINE T GridSnap(T Location, T Grid)
    {
        // Returning early here also keeps the division below from dividing by zero.
        if (Grid == static_cast<T>(0))
        {
            return Location;
        }
        // Adds half a cell and then floors in double, which rounds half up. GridSnap(7, 5) is
        // floor(9.5 / 5) = 1, giving 5. GridSnap(-7.5f, 5.f) is floor(-5 / 5) = -1, giving -5.
        // Integer T works because the result is cast back from double.
        return static_cast<T>(FloorToDouble((static_cast<double>(Location) + 0.5 * static_cast<double>(Grid)) /
                                            static_cast<double>(Grid)) * static_cast<double>(Grid));
    }

    // ---------------------------------------------------------------- integers and bits
    // As in the engine, 0 counts as a power of two.
    template <typename T>
    static constexpr FORCEINLINE bool IsPowerOfTwo(T Value)
    {
        // Value - 1 flips the lowest set bit and every bit below it, so the AND is zero only when
        // at most one bit was set: 8 & 7 is 0, while 12 & 11 is 8.
        return (Value & (Value - 1)) == static_cast<T>(0);
    }
    template <typename T>
    static constexpr FORCEINLINE T DivideAndRoundUp(T Dividend, T Divisor)
    {
        // For positive operands, (7 + 3 - 1) / 3 = 3. The sum Dividend + Divisor - 1 must fit in
        // T.
        return (Dividend + Divisor - 1) / Divisor;
    }
    template <typename T>
    static constexpr FORCEINLINE T DivideAndRoundDown(T Dividend, T Divisor)
    {
        // Plain integer division, which C++ truncates toward zero: 7 / 2 is 3 and -7 / 2 is -3.
        return Dividend / Divisor;
    }
    template <typename T>
    static constexpr FORCEINLINE T DivideAndRoundNearest(T Dividend, T Divisor)
    {
        // For a non-negative Dividend, half the Divisor is added before dividing: 7 with Divisor 2
        // gives (7 + 1) / 2 = 4, and 5 with Divisor 3 gives (5 + 1) / 3 = 2.
        return (Dividend >= 0) ? (Dividend + Divisor / 2) / Divisor : (Dividend - Divisor / 2 + 1) / Divisor;
    }

    // Number of zero bits above the highest set bit; 32 (64) for 0.
    static constexpr FORCEINLINE uint32 CountLeadingZeros(uint32 Value)
    {
        // Zero is tested first because __builtin_clz has no defined result for 0.
        // CountLeadingZeros(1) is 31 and CountLeadingZeros(0x80000000) is 0.
        return Value == 0 ? 32u : static_cast<uint32>(__builtin_clz(Value));
    }
    static constexpr FORCEINLINE uint64 CountLeadingZeros64(uint64 Value)
    {
        return Value == 0 ? 64u : static_cast<uint64>(__builtin_clzll(Value));
    }
    static constexpr FORCEINLINE uint32 CountTrailingZeros(uint32 Value)
    {
        // Zero is tested first for the same reason. CountTrailingZeros(8) is 3 and
        // CountTrailingZeros(12) is 2.
        return Value == 0 ? 32u : static_cast<uint32>(__builtin_ctz(Value));
    }
    static constexpr FORCEINLINE uint64 CountTrailingZeros64(uint64 Value)
    {
        return Value == 0 ? 64u : static_cast<uint64>(__builtin_ctzll(Value));
    }
    // floor(log2(Value)); 0 for 0.
    static constexpr FORCEINLINE uint32 FloorLog2(uint32 Value)
    {
        // 31 minus the leading zeros gives the index of the highest set bit. FloorLog2(40) has 26
        // leading zeros and gives 5; FloorLog2(1) is 0, the same as for 0.
        return Value == 0 ? 0u : 31u - CountLeadingZeros(Value);
    }
    static constexpr FORCEINLINE uint64 FloorLog2_64(uint64 Value)
    {
        return Value == 0 ? 0u : 63u - CountLeadingZeros64(Value);
    }
    // ceil(log2(Value)); 0 for 0 and 1.
    static constexpr FORCEINLINE uint32 CeilLogTwo(uint32 Value)
    {
        // Subtracting 1 moves an exact power of two down one bit. For 8, the value 7 has 29
        // leading zeros, giving 3; for 9, the value 8 has 28, giving 4.
        return Value <= 1 ? 0u : 32u - CountLeadingZeros(Value - 1);
    }
    static constexpr FORCEINLINE uint64 CeilLogTwo64(uint64 Value)
    {
        return Value <= 1 ? 0u : 64u - CountLeadingZeros64(Value - 1);
    }
    static constexpr FORCEINLINE uint32 CeilLog2(uint32 Value) { return CeilLogTwo(Value); }
    static constexpr FORCEINLINE uint64 CeilLog2_64(uint64 Value) { return CeilLogTwo64(Value); }
    // Smallest power of two at or above Value (1 for 0). Values above 2^31 (2^63) do not fit.
    static constexpr FORCEINLINE uint32 RoundUpToPowerOfTwo(uint32 Value) { return 1u << CeilLogTwo(Value); }
    // RoundUpToPowerOfTwo(5) shifts 1 left by CeilLogTwo(5) = 3, giving 8. An exact power stays
    // the same: 8 gives 8.
    static constexpr FORCEINLINE uint64 RoundUpToPowerOfTwo64(uint64 Value) { return uint64(1) << CeilLogTwo64(Value); }

    // ---------------------------------------------------------------- random numbers
    // Each thread has its own generator, so these are safe to call from any thread. A thread's
    // generator starts from a distinct seed; RandInit reseeds the calling thread's generator, after
    // which its sequence is reproducible.
    static void RandInit(int32 Seed);
    // In [0, MAX_int32].
    static int32 Rand();
    // In [0, 1).
    static float FRand();
    // The double counterpart of FRand; FRandRange(double) builds on it.
    static double FRandDouble();
    // In [0, A - 1]; 0 when A is not positive.
    static int32 RandHelper(int32 A);
    static int64 RandHelper64(int64 A);
    // Inclusive on both ends; Min when Max < Min.
    static int32 RandRange(int32 Min, int32 Max);
    static int64 RandRange(int64 Min, int64 Max);
    // In [InMin, InMax).
    static float RandRange(float InMin, float InMax) { return FRandRange(InMin, InMax); }
    static double RandRange(double InMin, double InMax) { return FRandRange(InMin, InMax); }
    // Scales a [0, 1) sample to the span: FRandRange(2, 6) maps a sample of 0.25 to 3. Reversed
    // bounds give values in (InMax, InMin].
    static float FRandRange(float InMin, float InMax) { return InMin + (InMax - InMin) * FRand(); }
    static double FRandRange(double InMin, double InMax) { return InMin + (InMax - InMin) * FRandDouble(); }
    // Uses the lowest bit of Rand, so an odd result gives true.
    static bool RandBool() { return (Rand() & 1) != 0; }

    // A second, seeded stream (per thread): SRandInit sets the seed, SRand returns [0, 1).
    static void SRandInit(int32 Seed);
    static int32 GetRandSeed();
    static float SRand();

private:
    // Fmod keeps the sign, so a negative result gets one turn added, giving [0, 360): -30 becomes
    // 330 and 725 becomes 5.
    template <typename T>
    static T WrapTo360(T Angle)
    {
        Angle = Fmod(Angle, static_cast<T>(360));
        return (Angle < 0) ? Angle + static_cast<T>(360) : Angle;
    }
    template <typename T>
    static T WrapToHalfTurn(T Angle)
    {
        // Folds the [0, 360) value into (-180, 180]: 190 becomes -170, while 180 stays 180.
        Angle = WrapTo360(Angle);
        return (Angle > static_cast<T>(180)) ? Angle - static_cast<T>(360) : Angle;
    }
};

#undef QV_MATH_UNARY
#undef QV_MATH_BINARY

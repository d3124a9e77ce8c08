/*
 * Defines a 2D vector template over float or double. It offers per-component arithmetic, dot
 * products and a scalar cross product, distances, rounding to integer points, normalization and
 * rotation in the plane. Methods read the public X and Y fields and return new vectors, except the
 * compound assignments and Normalize. Its layout mirrors the 3D vector, but ^ returns a scalar,
 * and GetSafeNormal takes no fallback and returns (0, 0) at or below Tolerance. Vector.h is
 * included at the end, after the namespace closes, so the conversion from the 3D vector can see
 * that type.
 */
#pragma once

// TVector2<T>: a 2D vector. FVector2D is the double version, FVector2f the float one.

#include "HAL/Platform.h"
#include "Containers/UnrealString.h"
#include "Math/IntPoint.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Templates/TypeHash.h"

#include <type_traits>

namespace UE::Math
{

template <typename T>
struct TVector2
{
    static_assert(std::is_floating_point_v<T>, "TVector2 holds float or double components");
    using FReal = T;

    // Default member initializers make the default and EForceInit constructors give (0, 0).
    T X = 0;
    T Y = 0;

    // Defined after the struct as inline constexpr, because the type is incomplete inside its own
    // body.
    static const TVector2 ZeroVector;
    static const TVector2 UnitVector;
    static const TVector2 Unit45Deg;

    static constexpr TVector2 Zero() { return TVector2(0, 0); }
    static constexpr TVector2 One() { return TVector2(1, 1); }
    static constexpr TVector2 UnitX() { return TVector2(1, 0); }
    static constexpr TVector2 UnitY() { return TVector2(0, 1); }

    constexpr TVector2() = default;
    constexpr TVector2(T InX, T InY) : X(InX), Y(InY) {}
    // Explicit, so TVector2(3.0) gives (3, 3) but a scalar never converts implicitly.
    explicit constexpr TVector2(T InF) : X(InF), Y(InF) {}
    explicit constexpr TVector2(EForceInit) {}
    explicit constexpr TVector2(FIntPoint Point) : X(static_cast<T>(Point.X)), Y(static_cast<T>(Point.Y)) {}
    // Drops Z.
    explicit TVector2(const TVector<T>& V) : X(V.X), Y(V.Y) {}
    // Converts between precisions; the enable_if keeps it from clashing with the copy constructor
    // when U equals T.
    template <typename U, std::enable_if_t<!std::is_same_v<T, U>, int> = 0>
    explicit constexpr TVector2(const TVector2<U>& V) : X(static_cast<T>(V.X)), Y(static_cast<T>(V.Y)) {}

    // Index 0 gives X, and any other value gives Y, with no range check.
    T& operator[](int32 Index) { return Index == 0 ? X : Y; }
    T operator[](int32 Index) const { return Index == 0 ? X : Y; }

    // Per-component operators: (2,3) * (4,5) is (8,15), not a dot product.
    constexpr TVector2 operator+(const TVector2& V) const { return TVector2(X + V.X, Y + V.Y); }
    constexpr TVector2 operator-(const TVector2& V) const { return TVector2(X - V.X, Y - V.Y); }
    constexpr TVector2 operator*(const TVector2& V) const { return TVector2(X * V.X, Y * V.Y); }
    constexpr TVector2 operator/(const TVector2& V) const { return TVector2(X / V.X, Y / V.Y); }
    constexpr TVector2 operator-() const { return TVector2(-X, -Y); }
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    constexpr TVector2 operator*(FArg Scale) const { return TVector2(X * T(Scale), Y * T(Scale)); }
    // Multiplies by one reciprocal; Scale 0 gives infinities or NaN.
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    constexpr TVector2 operator/(FArg Scale) const { const T Inv = T(1) / T(Scale); return TVector2(X * Inv, Y * Inv); }
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    constexpr TVector2 operator+(FArg A) const { return TVector2(X + T(A), Y + T(A)); }
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    constexpr TVector2 operator-(FArg A) const { return TVector2(X - T(A), Y - T(A)); }

    TVector2& operator+=(const TVector2& V) { X += V.X; Y += V.Y; return *this; }
    TVector2& operator-=(const TVector2& V) { X -= V.X; Y -= V.Y; return *this; }
    TVector2& operator*=(const TVector2& V) { X *= V.X; Y *= V.Y; return *this; }
    TVector2& operator/=(const TVector2& V) { X /= V.X; Y /= V.Y; return *this; }
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    TVector2& operator*=(FArg Scale) { X *= T(Scale); Y *= T(Scale); return *this; }
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    TVector2& operator/=(FArg Scale) { const T Inv = T(1) / T(Scale); X *= Inv; Y *= Inv; return *this; }

    // Exact comparison; NaN components make a vector unequal to itself.
    constexpr bool operator==(const TVector2& V) const { return X == V.X && Y == V.Y; }
    constexpr bool operator!=(const TVector2& V) const { return !(*this == V); }

    // Dot product.
    constexpr T operator|(const TVector2& V) const { return X * V.X + Y * V.Y; }
    // Z of the 3D cross product.
    constexpr T operator^(const TVector2& V) const { return X * V.Y - Y * V.X; }
    static constexpr T DotProduct(const TVector2& A, const TVector2& B) { return A | B; }
    // The sign gives the turn: positive when B lies counter-clockwise from A. So (1,0) ^ (0,1) is
    // 1 and (0,1) ^ (1,0) is -1. Both ^ and | bind more loosely than + and ==.
    static constexpr T CrossProduct(const TVector2& A, const TVector2& B) { return A ^ B; }

    // (0,0) to (3,4) gives 25, and Distance gives 5.
    static constexpr T DistSquared(const TVector2& A, const TVector2& B) { return FMath::Square(B.X - A.X) + FMath::Square(B.Y - A.Y); }
    static T Distance(const TVector2& A, const TVector2& B) { return FMath::Sqrt(DistSquared(A, B)); }
    static T Dist(const TVector2& A, const TVector2& B) { return Distance(A, B); }
    // Chooses per component: Max((1,5), (3,2)) is (3,5).
    static constexpr TVector2 Max(const TVector2& A, const TVector2& B) { return TVector2(FMath::Max(A.X, B.X), FMath::Max(A.Y, B.Y)); }
    static constexpr TVector2 Min(const TVector2& A, const TVector2& B) { return TVector2(FMath::Min(A.X, B.X), FMath::Min(A.Y, B.Y)); }
    // Clamps each axis to its own bounds, unlike ClampAxes, which applies one range to both.
    static constexpr TVector2 Clamp(const TVector2& V, const TVector2& MinV, const TVector2& MaxV)
    {
        return TVector2(FMath::Clamp(V.X, MinV.X, MaxV.X), FMath::Clamp(V.Y, MinV.Y, MaxV.Y));
    }

    constexpr T GetMax() const { return FMath::Max(X, Y); }
    constexpr T GetMin() const { return FMath::Min(X, Y); }
    constexpr T GetAbsMax() const { return FMath::Max(FMath::Abs(X), FMath::Abs(Y)); }
    constexpr TVector2 GetAbs() const { return TVector2(FMath::Abs(X), FMath::Abs(Y)); }
    constexpr TVector2 ComponentMin(const TVector2& V) const { return Min(*this, V); }
    constexpr TVector2 ComponentMax(const TVector2& V) const { return Max(*this, V); }
    // Zero and -0.0 give +1; NaN gives -1.
    constexpr TVector2 GetSignVector() const { return TVector2(X >= 0 ? T(1) : T(-1), Y >= 0 ? T(1) : T(-1)); }
    TVector2 ClampAxes(T MinAxisVal, T MaxAxisVal) const
    {
        return TVector2(FMath::Clamp(X, MinAxisVal, MaxAxisVal), FMath::Clamp(Y, MinAxisVal, MaxAxisVal));
    }
    TVector2 RoundToVector() const { return TVector2(FMath::RoundToFloat(X), FMath::RoundToFloat(Y)); }
    // Rounds each component with RoundToInt before narrowing to int32.
    FIntPoint IntPoint() const { return FIntPoint(static_cast<int32>(FMath::RoundToInt(X)), static_cast<int32>(FMath::RoundToInt(Y))); }

    T Size() const { return FMath::Sqrt(X * X + Y * Y); }
    T Length() const { return Size(); }
    constexpr T SizeSquared() const { return X * X + Y * Y; }
    constexpr T SquaredLength() const { return SizeSquared(); }

    // This vector scaled to length 1, or (0, 0) when its squared length is at most Tolerance.
    TVector2 GetSafeNormal(T Tolerance = UE_SMALL_NUMBER) const
    {
        // (3,4) has SquareSum 25 and is scaled by 0.2 to (0.6, 0.8). A squared length equal to
        // Tolerance returns (0, 0), the opposite of the 3D GetSafeNormal.
        const T SquareSum = SizeSquared();
        if (SquareSum > Tolerance)
        {
            const T Scale = FMath::InvSqrt(SquareSum);
            return TVector2(X * Scale, Y * Scale);
        }
        return TVector2(0, 0);
    }
    // Scales to length 1 in place; becomes (0, 0) when the squared length is at most Tolerance.
    void Normalize(T Tolerance = UE_SMALL_NUMBER) { *this = GetSafeNormal(Tolerance); }
    // Splits into a unit direction and a length.
    void ToDirectionAndLength(TVector2& OutDir, T& OutLength) const
    {
        // The direction falls back to ZeroVector when the length itself, not its square, is at or
        // below UE_SMALL_NUMBER; OutLength is set either way.
        OutLength = Size();
        OutDir = (OutLength > T(UE_SMALL_NUMBER)) ? *this / OutLength : ZeroVector;
    }

    // Checks each component, not the length.
    bool IsNearlyZero(T Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance;
    }
    constexpr bool IsZero() const { return X == 0 && Y == 0; }
    bool Equals(const TVector2& V, T Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance;
    }
    // IsFinite also flags infinities.
    bool ContainsNaN() const { return !FMath::IsFinite(X) || !FMath::IsFinite(Y); }

    // Rotated counter-clockwise (from +X toward +Y) by AngleDeg degrees.
    TVector2 GetRotated(T AngleDeg) const
    {
        // Applies the 2D rotation matrix after converting to radians: (1,0) by 90 gives C 0 and S
        // 1, so the result is (0,1).
        T S, C;
        FMath::SinCos(&S, &C, FMath::DegreesToRadians(AngleDeg));
        return TVector2(C * X - S * Y, S * X + C * Y);
    }

    // Three decimals per component, each widened to double for %f.
    FString ToString() const { return FString::Printf(TEXT("X=%3.3f Y=%3.3f"), double(X), double(Y)); }
};

template <typename T> inline constexpr TVector2<T> TVector2<T>::ZeroVector(0, 0);
// UnitVector is (1, 1), so its length is √2; Unit45Deg has equal components and points midway
// between +X and +Y.
template <typename T> inline constexpr TVector2<T> TVector2<T>::UnitVector(1, 1);
template <typename T> inline constexpr TVector2<T> TVector2<T>::Unit45Deg(T(UE_INV_SQRT_2), T(UE_INV_SQRT_2));

// Allows the scalar to come first, as in 2 * V.
template <typename T, typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
constexpr TVector2<T> operator*(FArg Scale, const TVector2<T>& V)
{
    return V * Scale;
}

// Folds the X and Y hashes together in that order.
template <typename T>
uint32 GetTypeHash(const TVector2<T>& V)
{
    return HashCombine(::GetTypeHash(V.X), ::GetTypeHash(V.Y));
}

} // namespace UE::Math

#include "Math/Vector.h"

/*
 * Defines a four-component vector template over float or double whose W defaults to 1.
 * Per-component arithmetic covers all four fields. A set of XYZ-only helpers, suffixed 3 or
 * producing W = 0, covers cross product, dot product, length and normalization. Compound
 * assignments rebuild the vector from the matching binary operator. The 3D and 2D vector headers
 * are included at the end so its constructors from those types can see them.
 */
#pragma once

// TVector4<T>: a 4-component vector. FVector4 is the double version, FVector4f the float one.

#include "HAL/Platform.h"
#include "Containers/UnrealString.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Templates/TypeHash.h"

#include <type_traits>

namespace UE::Math
{

template <typename T>
struct TVector4
{
    static_assert(std::is_floating_point_v<T>, "TVector4 holds float or double components");
    using FReal = T;

    T X = 0;
    T Y = 0;
    T Z = 0;
    // W starts at 1 with the default constructor, but the EForceInit constructor sets it to 0.
    T W = 1;

    // As in the engine, W defaults to 1.
    constexpr TVector4(T InX = 0, T InY = 0, T InZ = 0, T InW = 1) : X(InX), Y(InY), Z(InZ), W(InW) {}
    // Not explicit, so a 3D vector converts implicitly wherever this type is expected, getting W =
    // 1 unless InW is given.
    constexpr TVector4(const TVector<T>& V, T InW = 1) : X(V.X), Y(V.Y), Z(V.Z), W(InW) {}
    // Packs two 2D vectors: XY fills X and Y, and ZW fills Z and W.
    constexpr TVector4(const TVector2<T>& XY, const TVector2<T>& ZW) : X(XY.X), Y(XY.Y), Z(ZW.X), W(ZW.Y) {}
    // All four components become 0, unlike the default (0,0,0,1).
    explicit constexpr TVector4(EForceInit) : W(0) {}
    template <typename U, std::enable_if_t<!std::is_same_v<T, U>, int> = 0>
    explicit constexpr TVector4(const TVector4<U>& V) : X(T(V.X)), Y(T(V.Y)), Z(T(V.Z)), W(T(V.W)) {}

    // Indices 0 to 2 give X, Y and Z; any other value gives W, with no range check.
    T& operator[](int32 Index) { return Index == 0 ? X : (Index == 1 ? Y : (Index == 2 ? Z : W)); }
    T operator[](int32 Index) const { return Index == 0 ? X : (Index == 1 ? Y : (Index == 2 ? Z : W)); }
    void Set(T InX, T InY, T InZ, T InW) { X = InX; Y = InY; Z = InZ; W = InW; }

    // W takes part in every per-component operator, so adding two points with W = 1 gives W = 2.
    constexpr TVector4 operator+(const TVector4& V) const { return TVector4(X + V.X, Y + V.Y, Z + V.Z, W + V.W); }
    constexpr TVector4 operator-(const TVector4& V) const { return TVector4(X - V.X, Y - V.Y, Z - V.Z, W - V.W); }
    constexpr TVector4 operator*(const TVector4& V) const { return TVector4(X * V.X, Y * V.Y, Z * V.Z, W * V.W); }
    constexpr TVector4 operator/(const TVector4& V) const { return TVector4(X / V.X, Y / V.Y, Z / V.Z, W / V.W); }
    constexpr TVector4 operator-() const { return TVector4(-X, -Y, -Z, -W); }
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    constexpr TVector4 operator*(FArg Scale) const { return TVector4(X * T(Scale), Y * T(Scale), Z * T(Scale), W * T(Scale)); }
    // Multiplies by one reciprocal; Scale 0 gives infinities or NaN.
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    constexpr TVector4 operator/(FArg Scale) const { const T Inv = T(1) / T(Scale); return *this * Inv; }
    // Each compound form assigns the result of the binary operator back to *this.
    TVector4& operator+=(const TVector4& V) { *this = *this + V; return *this; }
    TVector4& operator-=(const TVector4& V) { *this = *this - V; return *this; }
    TVector4& operator*=(const TVector4& V) { *this = *this * V; return *this; }
    TVector4& operator/=(const TVector4& V) { *this = *this / V; return *this; }
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    TVector4& operator*=(FArg Scale) { *this = *this * Scale; return *this; }
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    TVector4& operator/=(FArg Scale) { *this = *this / Scale; return *this; }

    constexpr bool operator==(const TVector4& V) const { return X == V.X && Y == V.Y && Z == V.Z && W == V.W; }
    constexpr bool operator!=(const TVector4& V) const { return !(*this == V); }

    // Cross product of the XYZ parts; W is 0.
    constexpr TVector4 operator^(const TVector4& V) const
    {
        // (1,0,0,a) ^ (0,1,0,b) gives (0,0,1,0) whatever a and b are.
        return TVector4(Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X, 0);
    }
    // Dot3 leaves W out and Dot4 adds it: (1,2,3,4) with (1,1,1,2) gives 6 and 14.
    static constexpr T Dot3(const TVector4& A, const TVector4& B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }
    static constexpr T Dot4(const TVector4& A, const TVector4& B) { return Dot3(A, B) + A.W * B.W; }

    // Size3 measures XYZ only: (1,2,2,1) gives Size3 3 and Size √10.
    T Size3() const { return FMath::Sqrt(SizeSquared3()); }
    constexpr T SizeSquared3() const { return X * X + Y * Y + Z * Z; }
    T Size() const { return FMath::Sqrt(SizeSquared()); }
    constexpr T SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }

    // The XYZ part scaled to length 1 with W = 0, or zero when its squared length is at most Tolerance.
    TVector4 GetSafeNormal(T Tolerance = UE_SMALL_NUMBER) const
    {
        // Only XYZ enter the length test, so (0,3,4,7) gives (0,0.6,0.8,0). A squared XYZ length
        // at or below Tolerance gives all zeros, W included.
        const T SquareSum = SizeSquared3();
        if (SquareSum > Tolerance)
        {
            const T Scale = FMath::InvSqrt(SquareSum);
            return TVector4(X * Scale, Y * Scale, Z * Scale, 0);
        }
        return TVector4(0, 0, 0, 0);
    }
    // The XYZ length must be nonzero, since InvSqrt is applied without a check.
    TVector4 GetUnsafeNormal3() const
    {
        const T Scale = FMath::InvSqrt(SizeSquared3());
        return TVector4(X * Scale, Y * Scale, Z * Scale, 0);
    }
    // IsNearlyZero3 and IsUnit3 both ignore W.
    bool IsNearlyZero3(T Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance && FMath::Abs(Z) <= Tolerance;
    }
    bool IsUnit3(T LengthSquaredTolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(T(1) - SizeSquared3()) < LengthSquaredTolerance;
    }
    // Unlike the 3-suffixed checks, Equals compares W too.
    bool Equals(const TVector4& V, T Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance &&
               FMath::Abs(Z - V.Z) <= Tolerance && FMath::Abs(W - V.W) <= Tolerance;
    }
    // IsFinite also flags infinities in any of the four components.
    bool ContainsNaN() const
    {
        return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z) || !FMath::IsFinite(W);
    }

    FString ToString() const
    {
        return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f W=%3.3f"), double(X), double(Y), double(Z), double(W));
    }
};

template <typename T, typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
constexpr TVector4<T> operator*(FArg Scale, const TVector4<T>& V)
{
    return V * Scale;
}

// Hashes X,Y and Z,W as pairs, then combines the two pair hashes.
template <typename T>
uint32 GetTypeHash(const TVector4<T>& V)
{
    return HashCombine(HashCombine(::GetTypeHash(V.X), ::GetTypeHash(V.Y)),
                       HashCombine(::GetTypeHash(V.Z), ::GetTypeHash(V.W)));
}

} // namespace UE::Math

#include "Math/Vector.h"
#include "Math/Vector2D.h"

/*
 * Defines a 3D vector template over float or double components. It offers per-component
 * arithmetic, scalar scaling, dot and cross products, distances, length queries, normalization,
 * clamping, projection and rotation about an axis. Every method works on the public fields X, Y
 * and Z. Each returns a new vector except the compound assignments, Set and Normalize, which
 * change the vector in place. Tolerance checks compare either each component or the squared
 * length, so the Tolerance argument means different things in different methods. The named
 * constants are declared inside the struct and defined after it, once the type is complete.
 */
#pragma once

// TVector<T>: a 3D vector. FVector is the double version, FVector3f the float one.
// Axes as in the engine: X forward, Y right, Z up.

#include "HAL/Platform.h"
#include "Containers/UnrealString.h"
#include "Math/IntPoint.h"
#include "Math/IntVector.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Templates/TypeHash.h"

#include <type_traits>

namespace UE::Math
{

template <typename T>
struct TVector
{
    // Any non-floating-point T stops compilation here.
    static_assert(std::is_floating_point_v<T>, "TVector holds float or double components");
    using FReal = T;

    // Default member initializers make both the default constructor and the EForceInit constructor
    // yield (0, 0, 0).
    T X = 0;
    T Y = 0;
    T Z = 0;

    // Declared const here and defined as inline constexpr after the struct, because a static
    // member of the struct's own type cannot be initialized while the type is still incomplete.
    static const TVector ZeroVector;
    static const TVector OneVector;
    static const TVector UpVector;
    static const TVector DownVector;
    static const TVector ForwardVector;
    static const TVector BackwardVector;
    static const TVector RightVector;
    static const TVector LeftVector;
    static const TVector XAxisVector;
    static const TVector YAxisVector;
    static const TVector ZAxisVector;

    // Same values as ZeroVector, OneVector, XAxisVector, YAxisVector and ZAxisVector, but built
    // fresh on each call.
    static constexpr TVector Zero() { return TVector(0, 0, 0); }
    static constexpr TVector One() { return TVector(1, 1, 1); }
    static constexpr TVector UnitX() { return TVector(1, 0, 0); }
    static constexpr TVector UnitY() { return TVector(0, 1, 0); }
    static constexpr TVector UnitZ() { return TVector(0, 0, 1); }

    constexpr TVector() = default;
    // Explicit, so a bare scalar never converts to a vector implicitly; TVector(2.0) gives (2, 2,
    // 2).
    explicit constexpr TVector(T InF) : X(InF), Y(InF), Z(InF) {}
    constexpr TVector(T InX, T InY, T InZ) : X(InX), Y(InY), Z(InZ) {}
    explicit constexpr TVector(EForceInit) {}
    // Takes X and Y from the 2D vector and Z from the argument.
    explicit constexpr TVector(const TVector2<T>& V, T InZ) : X(V.X), Y(V.Y), Z(InZ) {}
    // Drops W.
    explicit constexpr TVector(const TVector4<T>& V) : X(V.X), Y(V.Y), Z(V.Z) {}
    // Integer components are converted to T; with float, integers beyond 2^24 in magnitude may
    // round to a nearby representable value.
    explicit constexpr TVector(FIntVector V) : X(T(V.X)), Y(T(V.Y)), Z(T(V.Z)) {}
    // Z is set to 0 because the point has only two components.
    explicit constexpr TVector(FIntPoint P) : X(T(P.X)), Y(T(P.Y)), Z(0) {}
    // Converts between float and double vectors. The enable_if keeps this template from competing
    // with the copy constructor when U equals T. Going from double to float can round, or overflow
    // to infinity.
    template <typename U, std::enable_if_t<!std::is_same_v<T, U>, int> = 0>
    explicit constexpr TVector(const TVector<U>& V) : X(T(V.X)), Y(T(V.Y)), Z(T(V.Z)) {}

    // Index 0 gives X, 1 gives Y, and any other value, negative or above 2, gives Z; there is no
    // range check.
    T& operator[](int32 Index) { return Index == 0 ? X : (Index == 1 ? Y : Z); }
    T operator[](int32 Index) const { return Index == 0 ? X : (Index == 1 ? Y : Z); }
    void Set(T InX, T InY, T InZ) { X = InX; Y = InY; Z = InZ; }

    // Binary operators between two vectors work per component, so * and / are not dot or cross
    // products; (1,2,3) * (2,2,2) is (2,4,6).
    constexpr TVector operator+(const TVector& V) const { return TVector(X + V.X, Y + V.Y, Z + V.Z); }
    constexpr TVector operator-(const TVector& V) const { return TVector(X - V.X, Y - V.Y, Z - V.Z); }
    constexpr TVector operator*(const TVector& V) const { return TVector(X * V.X, Y * V.Y, Z * V.Z); }
    // A zero component in V yields an IEEE infinity or NaN in that slot.
    constexpr TVector operator/(const TVector& V) const { return TVector(X / V.X, Y / V.Y, Z / V.Z); }
    constexpr TVector operator-() const { return TVector(-X, -Y, -Z); }
    // The arithmetic-only enable_if keeps these scalar overloads from matching a vector argument;
    // the scalar is converted to T before use.
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    constexpr TVector operator*(FArg Scale) const { return TVector(X * T(Scale), Y * T(Scale), Z * T(Scale)); }
    // Multiplies by one reciprocal instead of dividing three times. With Scale 0, Inv is infinite,
    // so zero components become NaN and the others become infinite.
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    constexpr TVector operator/(FArg Scale) const { const T Inv = T(1) / T(Scale); return TVector(X * Inv, Y * Inv, Z * Inv); }
    // Adds the same scalar to each component: (1,2,3) + 1 is (2,3,4).
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    constexpr TVector operator+(FArg Bias) const { return TVector(X + T(Bias), Y + T(Bias), Z + T(Bias)); }
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    constexpr TVector operator-(FArg Bias) const { return TVector(X - T(Bias), Y - T(Bias), Z - T(Bias)); }

    // In-place forms of the per-component operators, returning *this for chaining.
    TVector& operator+=(const TVector& V) { X += V.X; Y += V.Y; Z += V.Z; return *this; }
    TVector& operator-=(const TVector& V) { X -= V.X; Y -= V.Y; Z -= V.Z; return *this; }
    TVector& operator*=(const TVector& V) { X *= V.X; Y *= V.Y; Z *= V.Z; return *this; }
    TVector& operator/=(const TVector& V) { X /= V.X; Y /= V.Y; Z /= V.Z; return *this; }
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    TVector& operator*=(FArg Scale) { X *= T(Scale); Y *= T(Scale); Z *= T(Scale); return *this; }
    // Uses the same reciprocal step as operator/, with the same result for Scale 0.
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    TVector& operator/=(FArg Scale) { const T Inv = T(1) / T(Scale); X *= Inv; Y *= Inv; Z *= Inv; return *this; }

    // Exact comparison; NaN never compares equal, so a vector with a NaN component is unequal to
    // itself. Equals gives a tolerance.
    constexpr bool operator==(const TVector& V) const { return X == V.X && Y == V.Y && Z == V.Z; }
    constexpr bool operator!=(const TVector& V) const { return !(*this == V); }

    // Cross product.
    constexpr TVector operator^(const TVector& V) const
    {
        // Right-handed: (1,0,0) ^ (0,1,0) gives (0,0,1). The operators ^ and | bind more loosely
        // than +, - and ==, so A ^ B + C parses as A ^ (B + C); parenthesize them inside larger
        // expressions.
        return TVector(Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X);
    }
    // Dot product.
    constexpr T operator|(const TVector& V) const { return X * V.X + Y * V.Y + Z * V.Z; }
    // Named forms that forward to ^ and |; as function calls they are not affected by operator
    // precedence.
    static constexpr TVector CrossProduct(const TVector& A, const TVector& B) { return A ^ B; }
    static constexpr T DotProduct(const TVector& A, const TVector& B) { return A | B; }
    constexpr TVector Cross(const TVector& V) const { return *this ^ V; }
    constexpr T Dot(const TVector& V) const { return *this | V; }

    // Skips the square root but orders points the same way as Dist, so it suits comparisons; A =
    // (0,0,0), B = (1,2,2) gives 9, and Dist gives 3.
    static constexpr T DistSquared(const TVector& A, const TVector& B)
    {
        return FMath::Square(B.X - A.X) + FMath::Square(B.Y - A.Y) + FMath::Square(B.Z - A.Z);
    }
    static T Dist(const TVector& A, const TVector& B) { return FMath::Sqrt(DistSquared(A, B)); }
    static T Distance(const TVector& A, const TVector& B) { return Dist(A, B); }
    // Ignores Z: (0,0,0) and (3,4,100) give 25, and DistXY gives 5.
    static constexpr T DistSquaredXY(const TVector& A, const TVector& B)
    {
        return FMath::Square(B.X - A.X) + FMath::Square(B.Y - A.Y);
    }
    static T DistXY(const TVector& A, const TVector& B) { return FMath::Sqrt(DistSquaredXY(A, B)); }
    static T Dist2D(const TVector& A, const TVector& B) { return DistXY(A, B); }
    static constexpr T DistSquared2D(const TVector& A, const TVector& B) { return DistSquaredXY(A, B); }
    // Chooses per component, not by length: Max((1,5,0), (3,2,0)) is (3,5,0).
    static constexpr TVector Max(const TVector& A, const TVector& B) { return A.ComponentMax(B); }
    static constexpr TVector Min(const TVector& A, const TVector& B) { return A.ComponentMin(B); }

    constexpr T GetMax() const { return FMath::Max3(X, Y, Z); }
    constexpr T GetMin() const { return FMath::Min3(X, Y, Z); }
    // Compares magnitudes and returns the magnitude, not the signed component: (-7,2,3) gives 7.
    constexpr T GetAbsMax() const { return FMath::Max3(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
    constexpr T GetAbsMin() const { return FMath::Min3(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
    constexpr TVector GetAbs() const { return TVector(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
    constexpr TVector ComponentMin(const TVector& V) const
    {
        return TVector(FMath::Min(X, V.X), FMath::Min(Y, V.Y), FMath::Min(Z, V.Z));
    }
    constexpr TVector ComponentMax(const TVector& V) const
    {
        return TVector(FMath::Max(X, V.X), FMath::Max(Y, V.Y), FMath::Max(Z, V.Z));
    }
    constexpr TVector GetSignVector() const
    {
        // Zero counts as positive, and so does -0.0 because it compares equal to 0; a NaN
        // component fails >= 0 and gives -1.
        return TVector(X >= 0 ? T(1) : T(-1), Y >= 0 ? T(1) : T(-1), Z >= 0 ? T(1) : T(-1));
    }
    // Each component limited to [-Radius, Radius].
    TVector BoundToCube(T Radius) const
    {
        return TVector(FMath::Clamp(X, -Radius, Radius), FMath::Clamp(Y, -Radius, Radius), FMath::Clamp(Z, -Radius, Radius));
    }

    T Size() const { return FMath::Sqrt(SizeSquared()); }
    T Length() const { return Size(); }
    constexpr T SizeSquared() const { return X * X + Y * Y + Z * Z; }
    constexpr T SquaredLength() const { return SizeSquared(); }
    T Size2D() const { return FMath::Sqrt(SizeSquared2D()); }
    constexpr T SizeSquared2D() const { return X * X + Y * Y; }

    // Checks each component separately, so a vector with every component exactly at Tolerance
    // passes even though its length is Tolerance times √3.
    bool IsNearlyZero(T Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance && FMath::Abs(Z) <= Tolerance;
    }
    constexpr bool IsZero() const { return X == 0 && Y == 0 && Z == 0; }
    // Tests the squared length against 1, so Tolerance bounds the squared length. With Tolerance
    // 0.01, a length of 1.004 (squared about 1.008) passes.
    bool IsUnit(T LengthSquaredTolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(T(1) - SizeSquared()) < LengthSquaredTolerance;
    }
    // Same test as IsUnit, with the fixed engine threshold for normalized vectors.
    bool IsNormalized() const { return FMath::Abs(T(1) - SizeSquared()) < T(UE_THRESH_VECTOR_NORMALIZED); }
    // Each component may differ by up to Tolerance, inclusive; the difference is not measured as a
    // distance.
    bool Equals(const TVector& V, T Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance && FMath::Abs(Z - V.Z) <= Tolerance;
    }
    // Each pairwise difference among X, Y and Z must be within Tolerance.
    bool AllComponentsEqual(T Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(X - Y) <= Tolerance && FMath::Abs(X - Z) <= Tolerance && FMath::Abs(Y - Z) <= Tolerance;
    }
    // Uses IsFinite, so infinite components count as well as NaN.
    bool ContainsNaN() const { return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z); }

    // Scales to length 1 in place and returns true; leaves the vector alone and returns false when
    // its squared length is at most Tolerance.
    bool Normalize(T Tolerance = UE_SMALL_NUMBER)
    {
        // Tolerance is compared with the squared length. (3,4,0) gives SquareSum 25 and is scaled
        // by InvSqrt(25) = 0.2 to (0.6, 0.8, 0). A squared length equal to Tolerance is rejected
        // here.
        const T SquareSum = SizeSquared();
        if (SquareSum > Tolerance)
        {
            *this *= FMath::InvSqrt(SquareSum);
            return true;
        }
        return false;
    }
    // This vector scaled to length 1, or ResultIfZero when its squared length is below Tolerance.
    TVector GetSafeNormal(T Tolerance = UE_SMALL_NUMBER, const TVector& ResultIfZero = ZeroVector) const
    {
        const T SquareSum = SizeSquared();
        // An exact squared length of 1 skips InvSqrt, so a unit vector comes back bit for bit.
        if (SquareSum == T(1))
        {
            return *this;
        }
        // Strictly less than: a squared length equal to Tolerance is still normalized here, unlike
        // in Normalize.
        if (SquareSum < Tolerance)
        {
            return ResultIfZero;
        }
        return *this * FMath::InvSqrt(SquareSum);
    }
    // The XY part scaled to length 1 with Z = 0, or ResultIfZero.
    TVector GetSafeNormal2D(T Tolerance = UE_SMALL_NUMBER, const TVector& ResultIfZero = ZeroVector) const
    {
        // Z is left out of both the length test and the result, so (0, 0, 5) returns ResultIfZero
        // and (3, 4, 7) returns (0.6, 0.8, 0).
        const T SquareSum = SizeSquared2D();
        if (SquareSum < Tolerance)
        {
            return ResultIfZero;
        }
        const T Scale = FMath::InvSqrt(SquareSum);
        return TVector(X * Scale, Y * Scale, 0);
    }
    // Scaled to length 1 without a check for zero length.
    TVector GetUnsafeNormal() const { return *this * FMath::InvSqrt(SizeSquared()); }
    void ToDirectionAndLength(TVector& OutDir, T& OutLength) const
    {
        // OutLength is always the full length. The direction falls back to zero when that length,
        // not its square, is at or below UE_SMALL_NUMBER.
        OutLength = Size();
        OutDir = (OutLength > T(UE_SMALL_NUMBER)) ? *this / OutLength : ZeroVector;
    }
    // The vector with its length limited to [Min, Max] (direction kept).
    TVector GetClampedToSize(T MinSize, T MaxSize) const
    {
        // Finds the direction first, then clamps the length. (3,4,0) with [0, 2] has size 5,
        // direction (0.6,0.8,0) and result (1.2,1.6,0). A near-zero vector stays zero even when
        // MinSize is above 0.
        T VecSize = Size();
        const TVector Dir = (VecSize > T(UE_SMALL_NUMBER)) ? *this / VecSize : ZeroVector;
        VecSize = FMath::Clamp(VecSize, MinSize, MaxSize);
        return Dir * VecSize;
    }
    TVector GetClampedToMaxSize(T MaxSize) const
    {
        // Any MaxSize below UE_KINDA_SMALL_NUMBER, negative values included, yields zero.
        if (MaxSize < T(UE_KINDA_SMALL_NUMBER))
        {
            return ZeroVector;
        }
        const T SquaredSize = SizeSquared();
        // Compares squares, so no square root is taken when the vector already fits. (3,4,0) with
        // MaxSize 2 is scaled by 2 * InvSqrt(25) = 0.4 to (1.2,1.6,0).
        if (SquaredSize > MaxSize * MaxSize)
        {
            return *this * (MaxSize * FMath::InvSqrt(SquaredSize));
        }
        return *this;
    }
    // Projection onto A (any length) and onto a unit Normal.
    TVector ProjectOnTo(const TVector& A) const { return A * ((*this | A) / (A | A)); }
    // Normal must already be unit length, since no division by its length is made. ProjectOnTo
    // divides by A | A and needs A nonzero; (2,3,0) onto (2,0,0) gives 4 / 4, so the result is
    // (2,0,0).
    TVector ProjectOnToNormal(const TVector& Normal) const { return Normal * (*this | Normal); }
    // Reflection about a plane with the given unit normal.
    TVector MirrorByVector(const TVector& MirrorNormal) const { return *this - MirrorNormal * (T(2) * (*this | MirrorNormal)); }
    // A zero component, -0.0 included, maps to the positive UE_BIG_NUMBER whatever its sign.
    TVector Reciprocal() const
    {
        return TVector(X != 0 ? T(1) / X : T(UE_BIG_NUMBER), Y != 0 ? T(1) / Y : T(UE_BIG_NUMBER),
                       Z != 0 ? T(1) / Z : T(UE_BIG_NUMBER));
    }

    // Rotated by AngleDeg degrees about the unit Axis (right-handed about the axis).
    TVector RotateAngleAxis(T AngleDeg, const TVector& Axis) const
    {
        // SinCos works in radians, so the angle is converted first. Rotating (1,0,0) by 90 about
        // (0,0,1) gives C 0, S 1 and Axis ^ *this = (0,1,0), so the result is (0,1,0).
        T S, C;
        FMath::SinCos(&S, &C, FMath::DegreesToRadians(AngleDeg));
        // Rodrigues' formula.
        return *this * C + (Axis ^ *this) * S + Axis * ((Axis | *this) * (T(1) - C));
    }
    // Angle from +X in the XY plane, in radians.
    T HeadingAngle() const
    {
        // Z is dropped before normalizing, so only the XY direction counts. (1,-1,5) becomes
        // (0.707,-0.707,0), Acos gives pi/4, and the negative Y turns it into -pi/4; results lie
        // in [-pi, pi].
        TVector PlaneDir(X, Y, 0);
        PlaneDir = PlaneDir.GetSafeNormal();
        // With X = Y = 0 the safe normal is zero, so Acos(0) gives pi/2, and that is returned.
        T Angle = FMath::Acos(PlaneDir.X);
        return (PlaneDir.Y < 0) ? -Angle : Angle;
    }

    // The rotator that points the forward axis along this direction (roll 0). In Math/Rotator.h.
    TRotator<T> Rotation() const;
    TRotator<T> ToOrientationRotator() const;
    // The quaternion of ToOrientationRotator. In Math/Quat.h.
    TQuat<T> ToOrientationQuat() const;

    FString ToString() const
    {
        // Prints three decimals per component, each passed as double to match %f in the variadic
        // call; (1, 2.5, -0.12345) prints X=1.000 Y=2.500 Z=-0.123.
        return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), double(X), double(Y), double(Z));
    }
};

// Out-of-class definitions matching the const declarations in the struct. Following the axis
// convention, Up is +Z, Forward is +X and Right is +Y.
template <typename T> inline constexpr TVector<T> TVector<T>::ZeroVector(0, 0, 0);
template <typename T> inline constexpr TVector<T> TVector<T>::OneVector(1, 1, 1);
template <typename T> inline constexpr TVector<T> TVector<T>::UpVector(0, 0, 1);
template <typename T> inline constexpr TVector<T> TVector<T>::DownVector(0, 0, -1);
template <typename T> inline constexpr TVector<T> TVector<T>::ForwardVector(1, 0, 0);
template <typename T> inline constexpr TVector<T> TVector<T>::BackwardVector(-1, 0, 0);
template <typename T> inline constexpr TVector<T> TVector<T>::RightVector(0, 1, 0);
template <typename T> inline constexpr TVector<T> TVector<T>::LeftVector(0, -1, 0);
template <typename T> inline constexpr TVector<T> TVector<T>::XAxisVector(1, 0, 0);
template <typename T> inline constexpr TVector<T> TVector<T>::YAxisVector(0, 1, 0);
template <typename T> inline constexpr TVector<T> TVector<T>::ZAxisVector(0, 0, 1);

// Lets the scalar come first, as in 2 * V, by forwarding to the member operator.
template <typename T, typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
constexpr TVector<T> operator*(FArg Scale, const TVector<T>& V)
{
    return V * Scale;
}

// Nested HashCombine calls fold in the hashes of X, then Y, then Z.
template <typename T>
uint32 GetTypeHash(const TVector<T>& V)
{
    return HashCombine(HashCombine(::GetTypeHash(V.X), ::GetTypeHash(V.Y)), ::GetTypeHash(V.Z));
}

} // namespace UE::Math

// The types the vector converts to; included last so that either order of includes works.
#include "Math/Vector2D.h"
#include "Math/Vector4.h"
#include "Math/Rotator.h"
#include "Math/Quat.h"

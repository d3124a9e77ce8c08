#pragma once

// TQuat<T>: a rotation as a unit quaternion (X, Y, Z vector part, W scalar part). FQuat is the
// double version. A * B is the rotation B followed by A, as in the engine.

#include "HAL/Platform.h"
#include "Containers/UnrealString.h"
#include "Math/MathFwd.h"
#include "Math/Rotator.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Templates/TypeHash.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace UE::Math
{

template <typename T>
struct TQuat
{
    static_assert(std::is_floating_point_v<T>, "TQuat holds float or double components");
    using FReal = T;

    T X = 0;
    T Y = 0;
    T Z = 0;
    T W = 1;

    static const TQuat Identity;

    // The identity rotation.
    constexpr TQuat() = default;
    constexpr TQuat(T InX, T InY, T InZ, T InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
    // ForceInit gives the identity, ForceInitToZero all zeros.
    explicit constexpr TQuat(EForceInit ZeroOrNot) : W(ZeroOrNot == ForceInitToZero ? T(0) : T(1)) {}
    // A rotation of AngleRad radians about the unit Axis (right-handed about the axis).
    TQuat(const TVector<T>& Axis, T AngleRad)
    {
        T S, C;
        FMath::SinCos(&S, &C, AngleRad * T(0.5));
        X = Axis.X * S;
        Y = Axis.Y * S;
        Z = Axis.Z * S;
        W = C;
    }
    explicit TQuat(const TRotator<T>& R) { *this = R.Quaternion(); }
    template <typename U, std::enable_if_t<!std::is_same_v<T, U>, int> = 0>
    explicit constexpr TQuat(const TQuat<U>& Q) : X(T(Q.X)), Y(T(Q.Y)), Z(T(Q.Z)), W(T(Q.W)) {}

    static TQuat MakeFromRotator(const TRotator<T>& R) { return R.Quaternion(); }
    static TQuat MakeFromEuler(const TVector<T>& Euler) { return TRotator<T>::MakeFromEuler(Euler).Quaternion(); }

    // Composition: the result rotates by Q first, then by this.
    constexpr TQuat operator*(const TQuat& Q) const
    {
        return TQuat(W * Q.X + X * Q.W + Y * Q.Z - Z * Q.Y,
                     W * Q.Y - X * Q.Z + Y * Q.W + Z * Q.X,
                     W * Q.Z + X * Q.Y - Y * Q.X + Z * Q.W,
                     W * Q.W - X * Q.X - Y * Q.Y - Z * Q.Z);
    }
    TQuat& operator*=(const TQuat& Q) { *this = *this * Q; return *this; }
    TVector<T> operator*(const TVector<T>& V) const { return RotateVector(V); }
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    constexpr TQuat operator*(FArg Scale) const { return TQuat(X * T(Scale), Y * T(Scale), Z * T(Scale), W * T(Scale)); }
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    constexpr TQuat operator/(FArg Scale) const { const T Inv = T(1) / T(Scale); return *this * Inv; }
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    TQuat& operator*=(FArg Scale) { *this = *this * Scale; return *this; }
    constexpr TQuat operator+(const TQuat& Q) const { return TQuat(X + Q.X, Y + Q.Y, Z + Q.Z, W + Q.W); }
    constexpr TQuat operator-(const TQuat& Q) const { return TQuat(X - Q.X, Y - Q.Y, Z - Q.Z, W - Q.W); }
    constexpr TQuat operator-() const { return TQuat(-X, -Y, -Z, -W); }
    TQuat& operator+=(const TQuat& Q) { *this = *this + Q; return *this; }
    TQuat& operator-=(const TQuat& Q) { *this = *this - Q; return *this; }
    // Dot product.
    constexpr T operator|(const TQuat& Q) const { return X * Q.X + Y * Q.Y + Z * Q.Z + W * Q.W; }

    // Exact, component by component; Equals also accepts -Q, the same rotation.
    constexpr bool operator==(const TQuat& Q) const { return X == Q.X && Y == Q.Y && Z == Q.Z && W == Q.W; }
    constexpr bool operator!=(const TQuat& Q) const { return !(*this == Q); }
    bool Equals(const TQuat& Q, T Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        const bool bSame = FMath::Abs(X - Q.X) <= Tolerance && FMath::Abs(Y - Q.Y) <= Tolerance &&
                           FMath::Abs(Z - Q.Z) <= Tolerance && FMath::Abs(W - Q.W) <= Tolerance;
        const bool bNegated = FMath::Abs(X + Q.X) <= Tolerance && FMath::Abs(Y + Q.Y) <= Tolerance &&
                              FMath::Abs(Z + Q.Z) <= Tolerance && FMath::Abs(W + Q.W) <= Tolerance;
        return bSame || bNegated;
    }
    bool IsIdentity(T Tolerance = UE_SMALL_NUMBER) const { return Equals(Identity, Tolerance); }
    bool ContainsNaN() const
    {
        return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z) || !FMath::IsFinite(W);
    }

    T Size() const { return FMath::Sqrt(SizeSquared()); }
    constexpr T SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }
    bool IsNormalized() const { return FMath::Abs(T(1) - SizeSquared()) < T(UE_THRESH_QUAT_NORMALIZED); }
    // Scales to unit length; becomes the identity when the squared length is below Tolerance.
    void Normalize(T Tolerance = UE_SMALL_NUMBER)
    {
        const T SquareSum = SizeSquared();
        if (SquareSum >= Tolerance)
        {
            *this *= FMath::InvSqrt(SquareSum);
        }
        else
        {
            *this = Identity;
        }
    }
    TQuat GetNormalized(T Tolerance = UE_SMALL_NUMBER) const
    {
        TQuat Result(*this);
        Result.Normalize(Tolerance);
        return Result;
    }

    // The opposite rotation of a unit quaternion (its conjugate).
    constexpr TQuat Inverse() const { return TQuat(-X, -Y, -Z, W); }

    TVector<T> RotateVector(const TVector<T>& V) const
    {
        // V' = V + 2w(q x V) + 2 q x (q x V), written with one shared cross product.
        const TVector<T> Q(X, Y, Z);
        const TVector<T> Twice = (Q ^ V) * T(2);
        return V + Twice * W + (Q ^ Twice);
    }
    TVector<T> UnrotateVector(const TVector<T>& V) const
    {
        const TVector<T> Q(-X, -Y, -Z);
        const TVector<T> Twice = (Q ^ V) * T(2);
        return V + Twice * W + (Q ^ Twice);
    }

    // Rotation angle in radians, in [0, 2 pi].
    T GetAngle() const { return T(2) * FMath::Acos(W); }
    TVector<T> GetRotationAxis() const
    {
        const T SquareSum = X * X + Y * Y + Z * Z;
        if (SquareSum < T(UE_SMALL_NUMBER))
        {
            return TVector<T>::XAxisVector;
        }
        const T Scale = FMath::InvSqrt(SquareSum);
        return TVector<T>(X * Scale, Y * Scale, Z * Scale);
    }
    void ToAxisAndAngle(TVector<T>& OutAxis, T& OutAngle) const
    {
        OutAngle = GetAngle();
        OutAxis = GetRotationAxis();
    }
    // Angle in radians of the rotation that takes this one to Q.
    T AngularDistance(const TQuat& Q) const
    {
        const T InnerProd = *this | Q;
        return FMath::Acos(T(2) * InnerProd * InnerProd - T(1));
    }

    TVector<T> GetAxisX() const { return RotateVector(TVector<T>(1, 0, 0)); }
    TVector<T> GetAxisY() const { return RotateVector(TVector<T>(0, 1, 0)); }
    TVector<T> GetAxisZ() const { return RotateVector(TVector<T>(0, 0, 1)); }
    TVector<T> GetForwardVector() const { return GetAxisX(); }
    TVector<T> GetRightVector() const { return GetAxisY(); }
    TVector<T> GetUpVector() const { return GetAxisZ(); }
    TVector<T> Vector() const { return GetAxisX(); }

    // The same rotation as pitch, yaw and roll in degrees. Straight up or down (pitch +-90) yaw and
    // roll are not separable; roll is then 0.
    TRotator<T> Rotator() const
    {
        const TVector<T> AxisX = GetAxisX();
        const T CosPitch = FMath::Sqrt(AxisX.X * AxisX.X + AxisX.Y * AxisX.Y);
        const T Pitch = FMath::RadiansToDegrees(FMath::Atan2(AxisX.Z, CosPitch));
        const TVector<T> AxisY = GetAxisY();
        if (CosPitch <= std::sqrt(std::numeric_limits<T>::epsilon()))
        {
            // Looking along Z the right axis alone gives the heading: it is (-sin Yaw, cos Yaw, 0).
            const T Yaw = FMath::RadiansToDegrees(FMath::Atan2(-AxisY.X, AxisY.Y));
            return TRotator<T>(AxisX.Z > 0 ? T(90) : T(-90), Yaw, T(0));
        }
        const TVector<T> AxisZ = GetAxisZ();
        const T Yaw = FMath::RadiansToDegrees(FMath::Atan2(AxisX.Y, AxisX.X));
        // The right axis has Z = -sin Roll cos Pitch and the up axis Z = cos Roll cos Pitch.
        const T Roll = FMath::RadiansToDegrees(FMath::Atan2(-AxisY.Z, AxisZ.Z));
        return TRotator<T>(Pitch, Yaw, Roll);
    }
    // (Roll, Pitch, Yaw) in degrees.
    TVector<T> Euler() const { return Rotator().Euler(); }

    // Spherical interpolation along the shorter arc, normalized.
    static TQuat Slerp(const TQuat& Quat1, const TQuat& Quat2, T Alpha)
    {
        return Slerp_NotNormalized(Quat1, Quat2, Alpha).GetNormalized();
    }
    static TQuat Slerp_NotNormalized(const TQuat& Quat1, const TQuat& Quat2, T Alpha)
    {
        const T RawCosom = Quat1 | Quat2;
        const T Cosom = FMath::Abs(RawCosom);
        T Scale0;
        T Scale1;
        if (Cosom < T(0.9999))
        {
            const T Omega = FMath::Acos(Cosom);
            const T InvSin = T(1) / FMath::Sin(Omega);
            Scale0 = FMath::Sin((T(1) - Alpha) * Omega) * InvSin;
            Scale1 = FMath::Sin(Alpha * Omega) * InvSin;
        }
        else
        {
            // Nearly the same rotation: linear interpolation is accurate and avoids dividing by ~0.
            Scale0 = T(1) - Alpha;
            Scale1 = Alpha;
        }
        // Going the short way round: -Quat2 is the same rotation as Quat2.
        Scale1 = (RawCosom >= T(0)) ? Scale1 : -Scale1;
        return Quat1 * Scale0 + Quat2 * Scale1;
    }
    // The shortest rotation that turns unit vector A into unit vector B.
    static TQuat FindBetweenNormals(const TVector<T>& A, const TVector<T>& B)
    {
        const T Real = T(1) + (A | B);
        TQuat Result;
        if (Real >= T(1e-6))
        {
            const TVector<T> Axis = A ^ B;
            Result = TQuat(Axis.X, Axis.Y, Axis.Z, Real);
        }
        else
        {
            // Opposite directions: turn half a circle about any axis perpendicular to A.
            Result = FMath::Abs(A.X) > FMath::Abs(A.Y) ? TQuat(-A.Z, 0, A.X, 0) : TQuat(0, -A.Z, A.Y, 0);
        }
        return Result.GetNormalized();
    }
    static TQuat FindBetweenVectors(const TVector<T>& A, const TVector<T>& B)
    {
        return FindBetweenNormals(A.GetSafeNormal(), B.GetSafeNormal());
    }

    FString ToString() const
    {
        return FString::Printf(TEXT("X=%.9f Y=%.9f Z=%.9f W=%.9f"), double(X), double(Y), double(Z), double(W));
    }
};

template <typename T> inline constexpr TQuat<T> TQuat<T>::Identity(0, 0, 0, 1);

template <typename T, typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
constexpr TQuat<T> operator*(FArg Scale, const TQuat<T>& Q)
{
    return Q * Scale;
}

template <typename T>
uint32 GetTypeHash(const TQuat<T>& Q)
{
    return HashCombine(HashCombine(::GetTypeHash(Q.X), ::GetTypeHash(Q.Y)),
                       HashCombine(::GetTypeHash(Q.Z), ::GetTypeHash(Q.W)));
}

} // namespace UE::Math

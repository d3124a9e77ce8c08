#pragma once

// TRotator<T>: an orientation as Pitch, Yaw and Roll in degrees. FRotator is the double version.
//
// Conventions (the engine's): Yaw turns about the up axis Z, from +X toward +Y; Pitch lifts the
// forward axis X toward +Z; Roll turns about the forward axis, the right axis Y toward -Z. They
// apply roll first, then pitch, then yaw.

#include "HAL/Platform.h"
#include "Containers/UnrealString.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Templates/TypeHash.h"

#include <type_traits>

namespace UE::Math
{

template <typename T>
struct TRotator
{
    static_assert(std::is_floating_point_v<T>, "TRotator holds float or double components");
    using FReal = T;

    T Pitch = 0;
    T Yaw = 0;
    T Roll = 0;

    static const TRotator ZeroRotator;

    constexpr TRotator() = default;
    explicit constexpr TRotator(T InF) : Pitch(InF), Yaw(InF), Roll(InF) {}
    constexpr TRotator(T InPitch, T InYaw, T InRoll) : Pitch(InPitch), Yaw(InYaw), Roll(InRoll) {}
    explicit constexpr TRotator(EForceInit) {}
    explicit TRotator(const TQuat<T>& Quat) { *this = Quat.Rotator(); }
    template <typename U, std::enable_if_t<!std::is_same_v<T, U>, int> = 0>
    explicit constexpr TRotator(const TRotator<U>& R) : Pitch(T(R.Pitch)), Yaw(T(R.Yaw)), Roll(T(R.Roll)) {}

    constexpr TRotator operator+(const TRotator& R) const { return TRotator(Pitch + R.Pitch, Yaw + R.Yaw, Roll + R.Roll); }
    constexpr TRotator operator-(const TRotator& R) const { return TRotator(Pitch - R.Pitch, Yaw - R.Yaw, Roll - R.Roll); }
    constexpr TRotator operator-() const { return TRotator(-Pitch, -Yaw, -Roll); }
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    constexpr TRotator operator*(FArg Scale) const { return TRotator(Pitch * T(Scale), Yaw * T(Scale), Roll * T(Scale)); }
    TRotator& operator+=(const TRotator& R) { Pitch += R.Pitch; Yaw += R.Yaw; Roll += R.Roll; return *this; }
    TRotator& operator-=(const TRotator& R) { Pitch -= R.Pitch; Yaw -= R.Yaw; Roll -= R.Roll; return *this; }
    template <typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
    TRotator& operator*=(FArg Scale) { Pitch *= T(Scale); Yaw *= T(Scale); Roll *= T(Scale); return *this; }

    // Exact, component by component; Equals compares angles modulo 360.
    constexpr bool operator==(const TRotator& R) const { return Pitch == R.Pitch && Yaw == R.Yaw && Roll == R.Roll; }
    constexpr bool operator!=(const TRotator& R) const { return !(*this == R); }

    bool Equals(const TRotator& R, T Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(NormalizeAxis(Pitch - R.Pitch)) <= Tolerance &&
               FMath::Abs(NormalizeAxis(Yaw - R.Yaw)) <= Tolerance &&
               FMath::Abs(NormalizeAxis(Roll - R.Roll)) <= Tolerance;
    }
    bool IsNearlyZero(T Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(NormalizeAxis(Pitch)) <= Tolerance && FMath::Abs(NormalizeAxis(Yaw)) <= Tolerance &&
               FMath::Abs(NormalizeAxis(Roll)) <= Tolerance;
    }
    bool IsZero() const { return ClampAxis(Pitch) == 0 && ClampAxis(Yaw) == 0 && ClampAxis(Roll) == 0; }
    bool ContainsNaN() const { return !FMath::IsFinite(Pitch) || !FMath::IsFinite(Yaw) || !FMath::IsFinite(Roll); }

    TRotator Add(T DeltaPitch, T DeltaYaw, T DeltaRoll)
    {
        Pitch += DeltaPitch;
        Yaw += DeltaYaw;
        Roll += DeltaRoll;
        return *this;
    }

    // Each angle wrapped to [0, 360).
    TRotator Clamp() const { return TRotator(ClampAxis(Pitch), ClampAxis(Yaw), ClampAxis(Roll)); }
    TRotator GetDenormalized() const { return Clamp(); }
    // Each angle wrapped to (-180, 180].
    TRotator GetNormalized() const { return TRotator(NormalizeAxis(Pitch), NormalizeAxis(Yaw), NormalizeAxis(Roll)); }
    void Normalize() { *this = GetNormalized(); }
    TRotator GridSnap(const TRotator& RotGrid) const
    {
        return TRotator(FMath::GridSnap(Pitch, RotGrid.Pitch), FMath::GridSnap(Yaw, RotGrid.Yaw),
                        FMath::GridSnap(Roll, RotGrid.Roll));
    }

    // Angle wrapped to [0, 360).
    static T ClampAxis(T Angle)
    {
        Angle = FMath::Fmod(Angle, T(360));
        if (Angle < T(0))
        {
            Angle += T(360);
        }
        // A tiny negative angle can round up to exactly 360.
        return (Angle >= T(360)) ? T(0) : Angle;
    }
    // Angle wrapped to (-180, 180].
    static T NormalizeAxis(T Angle)
    {
        Angle = ClampAxis(Angle);
        return (Angle > T(180)) ? Angle - T(360) : Angle;
    }
    static uint8 CompressAxisToByte(T Angle) { return uint8(FMath::RoundToInt(Angle * T(256) / T(360)) & 0xFF); }
    static T DecompressAxisFromByte(uint8 Angle) { return T(Angle) * T(360) / T(256); }
    static uint16 CompressAxisToShort(T Angle) { return uint16(FMath::RoundToInt(Angle * T(65536) / T(360)) & 0xFFFF); }
    static T DecompressAxisFromShort(uint16 Angle) { return T(Angle) * T(360) / T(65536); }

    // The unit forward direction of this orientation.
    TVector<T> Vector() const
    {
        T SP, CP, SY, CY;
        FMath::SinCos(&SP, &CP, FMath::DegreesToRadians(FMath::Fmod(Pitch, T(360))));
        FMath::SinCos(&SY, &CY, FMath::DegreesToRadians(FMath::Fmod(Yaw, T(360))));
        return TVector<T>(CP * CY, CP * SY, SP);
    }
    // The rotated forward, right and up axes.
    void GetAxes(TVector<T>& OutX, TVector<T>& OutY, TVector<T>& OutZ) const
    {
        T SP, CP, SY, CY, SR, CR;
        FMath::SinCos(&SP, &CP, FMath::DegreesToRadians(FMath::Fmod(Pitch, T(360))));
        FMath::SinCos(&SY, &CY, FMath::DegreesToRadians(FMath::Fmod(Yaw, T(360))));
        FMath::SinCos(&SR, &CR, FMath::DegreesToRadians(FMath::Fmod(Roll, T(360))));
        OutX = TVector<T>(CP * CY, CP * SY, SP);
        OutY = TVector<T>(SR * SP * CY - CR * SY, SR * SP * SY + CR * CY, -SR * CP);
        OutZ = TVector<T>(-(CR * SP * CY + SR * SY), CY * SR - CR * SP * SY, CR * CP);
    }
    TVector<T> RotateVector(const TVector<T>& V) const
    {
        TVector<T> AxisX, AxisY, AxisZ;
        GetAxes(AxisX, AxisY, AxisZ);
        return AxisX * V.X + AxisY * V.Y + AxisZ * V.Z;
    }
    // The inverse of RotateVector.
    TVector<T> UnrotateVector(const TVector<T>& V) const
    {
        TVector<T> AxisX, AxisY, AxisZ;
        GetAxes(AxisX, AxisY, AxisZ);
        return TVector<T>(V | AxisX, V | AxisY, V | AxisZ);
    }

    // The same orientation as a quaternion. In Math/Quat.h.
    TQuat<T> Quaternion() const;
    // The opposite orientation.
    TRotator GetInverse() const;

    // (Roll, Pitch, Yaw) as X, Y, Z, and back.
    TVector<T> Euler() const { return TVector<T>(Roll, Pitch, Yaw); }
    static TRotator MakeFromEuler(const TVector<T>& Euler) { return TRotator(Euler.Y, Euler.Z, Euler.X); }

    FString ToString() const
    {
        return FString::Printf(TEXT("P=%f Y=%f R=%f"), double(Pitch), double(Yaw), double(Roll));
    }
};

template <typename T> inline constexpr TRotator<T> TRotator<T>::ZeroRotator(0, 0, 0);

template <typename T, typename FArg, std::enable_if_t<std::is_arithmetic_v<FArg>, int> = 0>
constexpr TRotator<T> operator*(FArg Scale, const TRotator<T>& R)
{
    return R * Scale;
}

template <typename T>
uint32 GetTypeHash(const TRotator<T>& R)
{
    return HashCombine(HashCombine(::GetTypeHash(R.Pitch), ::GetTypeHash(R.Yaw)), ::GetTypeHash(R.Roll));
}

template <typename T>
TRotator<T> TVector<T>::Rotation() const
{
    return TRotator<T>(FMath::RadiansToDegrees(FMath::Atan2(Z, FMath::Sqrt(X * X + Y * Y))),
                       FMath::RadiansToDegrees(FMath::Atan2(Y, X)), T(0));
}

template <typename T>
TRotator<T> TVector<T>::ToOrientationRotator() const
{
    return Rotation();
}

template <typename T>
TQuat<T> TRotator<T>::Quaternion() const
{
    // Roll about X, then pitch about Y, then yaw about Z. Positive pitch lifts +X toward +Z and
    // positive roll turns +Y toward -Z, which are negative right-handed turns about those axes.
    const TQuat<T> YawQuat(TVector<T>(0, 0, 1), FMath::DegreesToRadians(FMath::Fmod(Yaw, T(360))));
    const TQuat<T> PitchQuat(TVector<T>(0, 1, 0), -FMath::DegreesToRadians(FMath::Fmod(Pitch, T(360))));
    const TQuat<T> RollQuat(TVector<T>(1, 0, 0), -FMath::DegreesToRadians(FMath::Fmod(Roll, T(360))));
    return YawQuat * PitchQuat * RollQuat;
}

template <typename T>
TRotator<T> TRotator<T>::GetInverse() const
{
    return Quaternion().Inverse().Rotator();
}

template <typename T>
TQuat<T> TVector<T>::ToOrientationQuat() const
{
    return Rotation().Quaternion();
}

} // namespace UE::Math

#include "Math/Quat.h"

/*
 * A 2D integer point or size whose operators all work on X and Y separately in plain int32
 * arithmetic. The division operators truncate toward zero as int32 division does. The
 * rounding-division helpers hand each axis to FMath. GetTypeHash combines the two axis hashes, so
 * points that compare equal hash equal and can serve as map keys.
 */
#pragma once

// FIntPoint: a 2D point or size in integers.

#include "HAL/Platform.h"
#include "Containers/UnrealString.h"
#include "Math/UnrealMathUtility.h"
#include "Templates/TypeHash.h"

struct FIntPoint
{
    int32 X = 0;
    int32 Y = 0;

    static const FIntPoint ZeroValue;
    // (INDEX_NONE, INDEX_NONE): "no point".
    static const FIntPoint NoneValue;

    constexpr FIntPoint() = default;
    constexpr FIntPoint(int32 InX, int32 InY) : X(InX), Y(InY) {}
    // Puts one value on both axes: FIntPoint(5) is (5, 5).
    explicit constexpr FIntPoint(int32 InXY) : X(InXY), Y(InXY) {}
    explicit constexpr FIntPoint(EForceInit) {}

    // Index 0 selects X and any other index selects Y.
    int32& operator[](int32 Index) { return Index == 0 ? X : Y; }
    int32 operator[](int32 Index) const { return Index == 0 ? X : Y; }

    constexpr bool operator==(const FIntPoint& Other) const { return X == Other.X && Y == Other.Y; }
    constexpr bool operator!=(const FIntPoint& Other) const { return !(*this == Other); }

    constexpr FIntPoint operator+(const FIntPoint& Other) const { return FIntPoint(X + Other.X, Y + Other.Y); }
    constexpr FIntPoint operator-(const FIntPoint& Other) const { return FIntPoint(X - Other.X, Y - Other.Y); }
    // Multiplies and divides axis by axis: (6, 9) / (2, 4) gives (3, 2).
    constexpr FIntPoint operator*(const FIntPoint& Other) const { return FIntPoint(X * Other.X, Y * Other.Y); }
    constexpr FIntPoint operator/(const FIntPoint& Other) const { return FIntPoint(X / Other.X, Y / Other.Y); }
    constexpr FIntPoint operator*(int32 Scale) const { return FIntPoint(X * Scale, Y * Scale); }
    // Truncates toward zero per axis: (-7, 7) / 2 gives (-3, 3).
    constexpr FIntPoint operator/(int32 Divisor) const { return FIntPoint(X / Divisor, Y / Divisor); }
    constexpr FIntPoint operator-() const { return FIntPoint(-X, -Y); }
    FIntPoint& operator+=(const FIntPoint& Other) { X += Other.X; Y += Other.Y; return *this; }
    FIntPoint& operator-=(const FIntPoint& Other) { X -= Other.X; Y -= Other.Y; return *this; }
    FIntPoint& operator*=(const FIntPoint& Other) { X *= Other.X; Y *= Other.Y; return *this; }
    FIntPoint& operator/=(const FIntPoint& Other) { X /= Other.X; Y /= Other.Y; return *this; }
    FIntPoint& operator*=(int32 Scale) { X *= Scale; Y *= Scale; return *this; }
    FIntPoint& operator/=(int32 Divisor) { X /= Divisor; Y /= Divisor; return *this; }

    // Takes the smaller value per axis, so (1, 5) and (3, 2) give (1, 2); ComponentMax below gives
    // (3, 5).
    constexpr FIntPoint ComponentMin(const FIntPoint& Other) const
    {
        return FIntPoint(FMath::Min(X, Other.X), FMath::Min(Y, Other.Y));
    }
    constexpr FIntPoint ComponentMax(const FIntPoint& Other) const
    {
        return FIntPoint(FMath::Max(X, Other.X), FMath::Max(Y, Other.Y));
    }
    constexpr int32 GetMax() const { return FMath::Max(X, Y); }
    constexpr int32 GetMin() const { return FMath::Min(X, Y); }

    // Length, truncated to an integer.
    int32 Size() const { return static_cast<int32>(FMath::Sqrt(static_cast<double>(SizeSquared()))); }
    // In 64 bits so that large coordinates do not overflow.
    constexpr int64 SizeSquared() const { return int64(X) * X + int64(Y) * Y; }

    // Passes each axis, with the same Divisor, to FMath::DivideAndRoundUp; the next overload pairs
    // X with Divisor.X and Y with Divisor.Y.
    static constexpr FIntPoint DivideAndRoundUp(FIntPoint Lhs, int32 Divisor)
    {
        return FIntPoint(FMath::DivideAndRoundUp(Lhs.X, Divisor), FMath::DivideAndRoundUp(Lhs.Y, Divisor));
    }
    static constexpr FIntPoint DivideAndRoundUp(FIntPoint Lhs, FIntPoint Divisor)
    {
        return FIntPoint(FMath::DivideAndRoundUp(Lhs.X, Divisor.X), FMath::DivideAndRoundUp(Lhs.Y, Divisor.Y));
    }
    static constexpr FIntPoint DivideAndRoundDown(FIntPoint Lhs, int32 Divisor)
    {
        return FIntPoint(FMath::DivideAndRoundDown(Lhs.X, Divisor), FMath::DivideAndRoundDown(Lhs.Y, Divisor));
    }

    // Prints the point (3, -4) as "X=3 Y=-4".
    FString ToString() const { return FString::Printf(TEXT("X=%d Y=%d"), X, Y); }
};

inline constexpr FIntPoint FIntPoint::ZeroValue(0, 0);
inline constexpr FIntPoint FIntPoint::NoneValue(INDEX_NONE, INDEX_NONE);

// Hashes from X and Y only, matching what operator== compares.
inline uint32 GetTypeHash(const FIntPoint& Point)
{
    return HashCombine(GetTypeHash(Point.X), GetTypeHash(Point.Y));
}

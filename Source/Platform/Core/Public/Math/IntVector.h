/*
 * Integer 3- and 4-component vectors whose operators work on each component in plain int32
 * arithmetic, with truncating division. FIntVector has the fuller set, with indexing, compound
 * assignment, min and max, and a length. FIntVector4 has only equality, addition, subtraction and
 * scaling, and it converts implicitly from an FIntVector, with W taken from the second argument.
 * Each type has a GetTypeHash built from the same components its operator== compares.
 */
#pragma once

// FIntVector and FIntVector4: 3- and 4-component integer vectors.

#include "HAL/Platform.h"
#include "Containers/UnrealString.h"
#include "Math/UnrealMathUtility.h"
#include "Templates/TypeHash.h"

struct FIntVector
{
    int32 X = 0;
    int32 Y = 0;
    int32 Z = 0;

    static const FIntVector ZeroValue;
    // All three components are INDEX_NONE; test for it with operator==.
    static const FIntVector NoneValue;

    constexpr FIntVector() = default;
    constexpr FIntVector(int32 InX, int32 InY, int32 InZ) : X(InX), Y(InY), Z(InZ) {}
    explicit constexpr FIntVector(int32 InValue) : X(InValue), Y(InValue), Z(InValue) {}
    explicit constexpr FIntVector(EForceInit) {}

    // Index 0 selects X, 1 selects Y, and any other index selects Z.
    int32& operator[](int32 Index) { return Index == 0 ? X : (Index == 1 ? Y : Z); }
    int32 operator[](int32 Index) const { return Index == 0 ? X : (Index == 1 ? Y : Z); }

    constexpr bool operator==(const FIntVector& Other) const { return X == Other.X && Y == Other.Y && Z == Other.Z; }
    constexpr bool operator!=(const FIntVector& Other) const { return !(*this == Other); }

    constexpr FIntVector operator+(const FIntVector& Other) const { return FIntVector(X + Other.X, Y + Other.Y, Z + Other.Z); }
    constexpr FIntVector operator-(const FIntVector& Other) const { return FIntVector(X - Other.X, Y - Other.Y, Z - Other.Z); }
    constexpr FIntVector operator*(int32 Scale) const { return FIntVector(X * Scale, Y * Scale, Z * Scale); }
    // Truncates toward zero per component: (7, -7, 2) / 2 gives (3, -3, 1).
    constexpr FIntVector operator/(int32 Divisor) const { return FIntVector(X / Divisor, Y / Divisor, Z / Divisor); }
    constexpr FIntVector operator-() const { return FIntVector(-X, -Y, -Z); }
    FIntVector& operator+=(const FIntVector& Other) { X += Other.X; Y += Other.Y; Z += Other.Z; return *this; }
    FIntVector& operator-=(const FIntVector& Other) { X -= Other.X; Y -= Other.Y; Z -= Other.Z; return *this; }
    FIntVector& operator*=(int32 Scale) { X *= Scale; Y *= Scale; Z *= Scale; return *this; }
    FIntVector& operator/=(int32 Divisor) { X /= Divisor; Y /= Divisor; Z /= Divisor; return *this; }

    // Largest and smallest of the three components, through FMath::Max3 and FMath::Min3.
    constexpr int32 GetMax() const { return FMath::Max3(X, Y, Z); }
    constexpr int32 GetMin() const { return FMath::Min3(X, Y, Z); }
    constexpr FIntVector ComponentMin(const FIntVector& Other) const
    {
        return FIntVector(FMath::Min(X, Other.X), FMath::Min(Y, Other.Y), FMath::Min(Z, Other.Z));
    }
    constexpr FIntVector ComponentMax(const FIntVector& Other) const
    {
        return FIntVector(FMath::Max(X, Other.X), FMath::Max(Y, Other.Y), FMath::Max(Z, Other.Z));
    }
    // Length, truncated to an integer.
    int32 Size() const
    {
        // Squares in double, so components such as (50000, 50000, 0) do not overflow int32 before
        // the root. The cast then truncates: (2, 3, 6) gives 7, and (1, 1, 1) gives 1, not 1.73.
        return static_cast<int32>(FMath::Sqrt(double(X) * X + double(Y) * Y + double(Z) * Z));
    }
    constexpr bool IsZero() const { return X == 0 && Y == 0 && Z == 0; }

    FString ToString() const { return FString::Printf(TEXT("X=%d Y=%d Z=%d"), X, Y, Z); }
};

inline constexpr FIntVector FIntVector::ZeroValue(0, 0, 0);
inline constexpr FIntVector FIntVector::NoneValue(INDEX_NONE, INDEX_NONE, INDEX_NONE);

// Chains X, then Y, then Z through HashCombine.
inline uint32 GetTypeHash(const FIntVector& Vector)
{
    return HashCombine(HashCombine(GetTypeHash(Vector.X), GetTypeHash(Vector.Y)), GetTypeHash(Vector.Z));
}

struct FIntVector4
{
    int32 X = 0;
    int32 Y = 0;
    int32 Z = 0;
    int32 W = 0;

    constexpr FIntVector4() = default;
    constexpr FIntVector4(int32 InX, int32 InY, int32 InZ, int32 InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
    explicit constexpr FIntVector4(int32 InValue) : X(InValue), Y(InValue), Z(InValue), W(InValue) {}
    // Not explicit, so an FIntVector converts silently wherever an FIntVector4 is expected, with W
    // 0 unless given.
    constexpr FIntVector4(const FIntVector& V, int32 InW = 0) : X(V.X), Y(V.Y), Z(V.Z), W(InW) {}

    constexpr bool operator==(const FIntVector4& Other) const
    {
        return X == Other.X && Y == Other.Y && Z == Other.Z && W == Other.W;
    }
    constexpr bool operator!=(const FIntVector4& Other) const { return !(*this == Other); }
    constexpr FIntVector4 operator+(const FIntVector4& O) const { return FIntVector4(X + O.X, Y + O.Y, Z + O.Z, W + O.W); }
    constexpr FIntVector4 operator-(const FIntVector4& O) const { return FIntVector4(X - O.X, Y - O.Y, Z - O.Z, W - O.W); }
    // Scales W along with X, Y and Z: (1, 2, 3, 1) * 2 gives (2, 4, 6, 2).
    constexpr FIntVector4 operator*(int32 S) const { return FIntVector4(X * S, Y * S, Z * S, W * S); }

    FString ToString() const { return FString::Printf(TEXT("X=%d Y=%d Z=%d W=%d"), X, Y, Z, W); }
};

// Combines the (X, Y) hash with the (Z, W) hash, which is a different nesting from FIntVector's
// chain.
inline uint32 GetTypeHash(const FIntVector4& Vector)
{
    return HashCombine(HashCombine(GetTypeHash(Vector.X), GetTypeHash(Vector.Y)),
                       HashCombine(GetTypeHash(Vector.Z), GetTypeHash(Vector.W)));
}

#pragma once

// FIntRect: an integer rectangle from Min (inclusive) to Max (exclusive).

#include "HAL/Platform.h"
#include "Containers/UnrealString.h"
#include "Math/IntPoint.h"
#include "Math/UnrealMathUtility.h"
#include "Templates/TypeHash.h"

struct FIntRect
{
    FIntPoint Min;
    FIntPoint Max;

    constexpr FIntRect() = default;
    constexpr FIntRect(int32 X0, int32 Y0, int32 X1, int32 Y1) : Min(X0, Y0), Max(X1, Y1) {}
    constexpr FIntRect(FIntPoint InMin, FIntPoint InMax) : Min(InMin), Max(InMax) {}
    explicit constexpr FIntRect(EForceInit) {}

    constexpr bool operator==(const FIntRect& Other) const { return Min == Other.Min && Max == Other.Max; }
    constexpr bool operator!=(const FIntRect& Other) const { return !(*this == Other); }

    // Moves the rectangle.
    constexpr FIntRect operator+(const FIntPoint& Offset) const { return FIntRect(Min + Offset, Max + Offset); }
    constexpr FIntRect operator-(const FIntPoint& Offset) const { return FIntRect(Min - Offset, Max - Offset); }
    FIntRect& operator+=(const FIntPoint& Offset) { Min += Offset; Max += Offset; return *this; }
    FIntRect& operator-=(const FIntPoint& Offset) { Min -= Offset; Max -= Offset; return *this; }
    // Scales both corners.
    constexpr FIntRect operator*(int32 Scale) const { return FIntRect(Min * Scale, Max * Scale); }
    FIntRect& operator*=(int32 Scale) { Min *= Scale; Max *= Scale; return *this; }

    constexpr int32 Width() const { return Max.X - Min.X; }
    constexpr int32 Height() const { return Max.Y - Min.Y; }
    constexpr int32 Area() const { return Width() * Height(); }
    constexpr FIntPoint Size() const { return FIntPoint(Width(), Height()); }
    constexpr FIntPoint Center() const { return FIntPoint((Min.X + Max.X) / 2, (Min.Y + Max.Y) / 2); }
    // As in the engine: empty only when both the width and the height are 0.
    constexpr bool IsEmpty() const { return Width() == 0 && Height() == 0; }

    // Whether Point lies inside, Min inclusive and Max exclusive.
    constexpr bool Contains(FIntPoint Point) const
    {
        return Point.X >= Min.X && Point.X < Max.X && Point.Y >= Min.Y && Point.Y < Max.Y;
    }
    // Whether Other lies wholly inside this rectangle.
    constexpr bool Contains(const FIntRect& Other) const
    {
        return Min.X <= Other.Min.X && Max.X >= Other.Max.X && Min.Y <= Other.Min.Y && Max.Y >= Other.Max.Y;
    }
    // Whether the two rectangles overlap in a non-empty area (touching edges do not count).
    constexpr bool Intersect(const FIntRect& Other) const
    {
        return Other.Min.X < Max.X && Other.Max.X > Min.X && Other.Min.Y < Max.Y && Other.Max.Y > Min.Y;
    }

    // Limits this rectangle to R. Without overlap the result has zero width or height, with Max
    // pulled back to Min.
    void Clip(const FIntRect& R)
    {
        Min.X = FMath::Max(Min.X, R.Min.X);
        Min.Y = FMath::Max(Min.Y, R.Min.Y);
        Max.X = FMath::Min(Max.X, R.Max.X);
        Max.Y = FMath::Min(Max.Y, R.Max.Y);
        Max.X = FMath::Max(Min.X, Max.X);
        Max.Y = FMath::Max(Min.Y, Max.Y);
    }
    // Grows this rectangle to the bounding box of itself and R.
    void Union(const FIntRect& R)
    {
        Min = Min.ComponentMin(R.Min);
        Max = Max.ComponentMax(R.Max);
    }
    // Grows this rectangle so that it contains Point.
    void Include(FIntPoint Point)
    {
        Min = Min.ComponentMin(Point);
        Max = Max.ComponentMax(Point);
    }
    // Moves every edge outward by Amount (inward when negative).
    void InflateRect(int32 Amount)
    {
        Min -= FIntPoint(Amount, Amount);
        Max += FIntPoint(Amount, Amount);
    }
    constexpr FIntRect Inner(FIntPoint Shrink) const { return FIntRect(Min + Shrink, Max - Shrink); }

    FString ToString() const { return FString::Printf(TEXT("Min=(%s) Max=(%s)"), *Min.ToString(), *Max.ToString()); }
};

inline uint32 GetTypeHash(const FIntRect& Rect)
{
    return HashCombine(GetTypeHash(Rect.Min), GetTypeHash(Rect.Max));
}

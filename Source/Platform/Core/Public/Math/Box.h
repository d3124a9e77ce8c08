#pragma once

// TBox<T>: an axis-aligned box given by its lowest and highest corners. FBox is the double
// version. A default box is empty (IsValid false) and grows as points are added to it.

#include "HAL/Platform.h"
#include "Math/MathFwd.h"
#include "Math/Transform.h"
#include "Math/Vector.h"

namespace UE::Math
{

template <typename T>
struct TBox
{
    TVector<T> Min;
    TVector<T> Max;
    // False for a box that holds no point yet.
    uint8 IsValid = 0;

    constexpr TBox() = default;
    constexpr TBox(const TVector<T>& InMin, const TVector<T>& InMax) : Min(InMin), Max(InMax), IsValid(1) {}

    // The smallest box around the box and Point.
    TBox& operator+=(const TVector<T>& Point)
    {
        if (IsValid)
        {
            Min = TVector<T>(FMath::Min(Min.X, Point.X), FMath::Min(Min.Y, Point.Y), FMath::Min(Min.Z, Point.Z));
            Max = TVector<T>(FMath::Max(Max.X, Point.X), FMath::Max(Max.Y, Point.Y), FMath::Max(Max.Z, Point.Z));
        }
        else
        {
            Min = Max = Point;
            IsValid = 1;
        }
        return *this;
    }

    TVector<T> GetCenter() const { return (Min + Max) * T(0.5); }
    // Half the size on each axis.
    TVector<T> GetExtent() const { return (Max - Min) * T(0.5); }
    TVector<T> GetSize() const { return Max - Min; }
    void GetCenterAndExtents(TVector<T>& OutCenter, TVector<T>& OutExtents) const
    {
        OutExtents = GetExtent();
        OutCenter = Min + OutExtents;
    }
    bool IsInside(const TVector<T>& Point) const
    {
        return Point.X > Min.X && Point.X < Max.X && Point.Y > Min.Y && Point.Y < Max.Y && Point.Z > Min.Z &&
               Point.Z < Max.Z;
    }

    // The axis-aligned box around the eight corners after Transform; an empty box stays empty.
    TBox TransformBy(const TTransform<T>& Transform) const
    {
        if (!IsValid)
        {
            return TBox();
        }
        TBox Result;
        for (int32 Corner = 0; Corner < 8; ++Corner)
        {
            const TVector<T> Point((Corner & 1) ? Max.X : Min.X, (Corner & 2) ? Max.Y : Min.Y,
                                   (Corner & 4) ? Max.Z : Min.Z);
            Result += Transform.TransformPosition(Point);
        }
        return Result;
    }

    bool operator==(const TBox& Other) const
    {
        return IsValid == Other.IsValid && (!IsValid || (Min == Other.Min && Max == Other.Max));
    }
};

} // namespace UE::Math

using FBox = UE::Math::TBox<double>;
using FBox3f = UE::Math::TBox<float>;

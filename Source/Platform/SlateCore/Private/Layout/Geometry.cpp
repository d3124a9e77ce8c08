/*
 * Builds geometry from a local size, an absolute position and a scale that must be positive.
 */
#include "Layout/Geometry.h"

FGeometry::FGeometry(const FVector2D& InLocalSize, const FVector2D& InAbsolutePosition, float InScale)
    : Size(InLocalSize), Scale(InScale), AbsolutePosition(InAbsolutePosition)
{
    checkf(InScale > 0.0f, TEXT("FGeometry: the scale must be positive, not %f"), double(InScale));
}

bool FGeometry::IsUnderLocation(const FVector2D& AbsoluteCoordinate) const
{
    const FVector2D Local = AbsoluteToLocal(AbsoluteCoordinate);
    // The test is half-open: with a width of 10, local X from 0 up to but not including 10 is
    // inside.
    return Local.X >= 0.0 && Local.Y >= 0.0 && Local.X < Size.X && Local.Y < Size.Y;
}

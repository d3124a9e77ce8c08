#pragma once

// FGeometry: where a widget is drawn. It has a local size (its own units), the absolute (screen)
// position of its top-left corner and the scale from local to absolute units.

#include "CoreMinimal.h"

struct SLATECORE_API FGeometry
{
    FGeometry() = default;
    /** Scale must be positive (a fatal error otherwise). */
    FGeometry(const FVector2D& InLocalSize, const FVector2D& InAbsolutePosition, float InScale);

    const FVector2D& GetLocalSize() const { return Size; }
    const FVector2D& GetAbsolutePosition() const { return AbsolutePosition; }
    FVector2D GetAbsoluteSize() const { return Size * Scale; }

    FVector2D AbsoluteToLocal(const FVector2D& AbsoluteCoordinate) const { return (AbsoluteCoordinate - AbsolutePosition) / Scale; }
    FVector2D LocalToAbsolute(const FVector2D& LocalCoordinate) const { return AbsolutePosition + LocalCoordinate * Scale; }
    /** A child's geometry: LocalOffset and LocalSize in this geometry's local units, same scale. */
    FGeometry MakeChild(const FVector2D& LocalOffset, const FVector2D& LocalSize) const
    {
        return FGeometry(LocalSize, LocalToAbsolute(LocalOffset), Scale);
    }

    /** Whether the absolute point lies on the widget (left and top edges in, right and bottom out). */
    bool IsUnderLocation(const FVector2D& AbsoluteCoordinate) const;

    /** Local size. */
    FVector2D Size = FVector2D::ZeroVector;
    /** Local units to absolute units. */
    float Scale = 1.0f;
    FVector2D AbsolutePosition = FVector2D::ZeroVector;
};

/*
 * Holds four independent float side widths, filled from one value, from a horizontal and vertical
 * pair, or from all four in left, top, right, bottom order.
 */
#pragma once

// FMargin: space around the four sides of something, in slate units.

#include "CoreMinimal.h"

struct FMargin
{
    FMargin() = default;
    FMargin(float Uniform) : Left(Uniform), Top(Uniform), Right(Uniform), Bottom(Uniform) {}
    FMargin(float Horizontal, float Vertical) : Left(Horizontal), Top(Vertical), Right(Horizontal), Bottom(Vertical) {}
    FMargin(float InLeft, float InTop, float InRight, float InBottom)
        : Left(InLeft), Top(InTop), Right(InRight), Bottom(InBottom)
    {
    }

    // Total space the margin adds on each axis: FMargin(2, 5) gives (4, 10).
    FVector2D GetDesiredSize() const { return FVector2D(Left + Right, Top + Bottom); }
    bool operator==(const FMargin& Other) const
    {
        // Exact float comparison with no tolerance.
        return Left == Other.Left && Top == Other.Top && Right == Other.Right && Bottom == Other.Bottom;
    }

    float Left = 0.0f;
    float Top = 0.0f;
    float Right = 0.0f;
    float Bottom = 0.0f;
};

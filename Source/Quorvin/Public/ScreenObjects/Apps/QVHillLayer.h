#pragma once

#include "CoreMinimal.h"

/** One hill of a parallax layer. */
struct FQVHill
{
    /** Added to the layer's base height. */
    float HeightOffset = 0.0f;
    /** Scroll offset in cells. */
    int32 X = 0;
    /** Width as a multiple of the hill spacing. */
    double Width = 1.0;
    /** Height as a fraction of the available height. */
    double Height = 0.1;
    FLinearColor Color = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
};

/** One parallax layer of hills scrolling at its own speed. */
struct FQVHillLayer
{
    /** Fraction of the available height at which the hills sit. */
    float BaseHeight = 0.0f;
    /** Cells per second. */
    float Speed = 0.0f;
    /** Accumulated scroll in cells. */
    float Scroll = 0.0f;
    int32 NumHills = 0;
    TArray<FQVHill> Hills;
};

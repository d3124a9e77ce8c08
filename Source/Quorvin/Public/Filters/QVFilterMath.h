#pragma once

// Arithmetic shared by the stock filters and gadgets: gradient colours, the random numbers they
// draw, and which colours a ground plane selects.

#include "CoreMinimal.h"
#include "Filters/QVFilterEnums.h"
#include "QuorvinEnums.h"

namespace QVFilterMath
{
/**
 * The colour at T between Start and End: a perceptual blend for BlendColors and any value outside
 * the enum, a walk round the colour wheel for the two wheel modes.
 */
QUORVIN_API FLinearColor GradientColor(EQuorvinColorGradient Gradient, const FLinearColor& Start,
                                       const FLinearColor& End, float T);

/**
 * A number in [0, 1] from the C library's generator (its low 15 bits over 32767), so that a test
 * can seed it with srand. Each call draws a new one; the library serialises calls across threads.
 */
QUORVIN_API float RandomUnit();

/** A cell's or rectangle's colours in the order a ground plane changes them. */
enum class EGroundPlaneOrder : uint8
{
    /** Values outside the enum change the background only. */
    BackgroundThenForeground,
    ForegroundThenBackground,
};

/**
 * Calls Change on the colours Plane selects, in Order. A value outside the enum changes the
 * background, or both colours when bOtherMeansBoth. bForegroundAllowed false skips the foreground
 * (cells without a glyph, for the filters that only tint glyphs).
 */
template <typename FunctionType>
void ForGroundPlane(EQuorvinGroundPlane Plane, EGroundPlaneOrder Order, bool bOtherMeansBoth, bool bForegroundAllowed,
                    FLinearColor& Foreground, FLinearColor& Background, FunctionType&& Change)
{
    bool bBackground = true;
    bool bForeground = false;
    switch (Plane)
    {
    case EQuorvinGroundPlane::Background:
        break;
    case EQuorvinGroundPlane::Foreground:
        bBackground = false;
        bForeground = true;
        break;
    case EQuorvinGroundPlane::BackgroundAndForeground:
        bForeground = true;
        break;
    default:
        bForeground = bOtherMeansBoth;
        break;
    }
    bForeground = bForeground && bForegroundAllowed;
    if (Order == EGroundPlaneOrder::ForegroundThenBackground && bForeground)
    {
        Change(Foreground);
    }
    if (bBackground)
    {
        Change(Background);
    }
    if (Order == EGroundPlaneOrder::BackgroundThenForeground && bForeground)
    {
        Change(Foreground);
    }
}
} // namespace QVFilterMath

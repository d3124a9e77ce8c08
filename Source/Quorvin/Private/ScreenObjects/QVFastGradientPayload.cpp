/*
 * Draws a gradient as a run of one-cell-wide strips across the draw rectangle, columns for left
 * and right, rows for up and down, each strip in one colour taken from the gradient.
 */
#include "ScreenObjects/QVFastGradientPayload.h"

#include "Filters/QVFilterMath.h"

namespace
{
bool IsHorizontal(EQuorvinDirection Direction)
{
    return Direction == EQuorvinDirection::Right || Direction == EQuorvinDirection::Left;
}
} // namespace

int32 FQVFastGradientPayload::GetCost() const
{
    // One strip per column or row, so the cost is that count.
    return SaturateToInt32(IsHorizontal(Direction) ? DrawRect.Width() : DrawRect.Height());
}

void FQVFastGradientPayload::OnDispatch(FQuorvinCellBuffer& Buffer, FQVCellBufLayerBase* Layer)
{
    const bool bHorizontal = IsHorizontal(Direction);
    const int64 Count = bHorizontal ? DrawRect.Width() : DrawRect.Height();
    if (Count < 1)
    {
        return;
    }
    // Wheel modes walk the wheel; anything else blends.
    const EQuorvinColorGradient Gradient = GradientType == EQuorvinColorGradient::ColorWheel_Clockwise ||
                                                   GradientType == EQuorvinColorGradient::ColorWheel_Anticlockwise
                                               ? GradientType
                                               : EQuorvinColorGradient::BlendColors;
    // Up and Left start from the end colour.
    const bool bReversed = Direction == EQuorvinDirection::Up || Direction == EQuorvinDirection::Left;
    const FLinearColor Transparent(0.0f, 0.0f, 0.0f, 0.0f);
    for (int32 Index = 0; Index < Count; ++Index)
    {
        // Example: with 4 strips T runs 0, 0.25, 0.5, 0.75, or 1, 0.75, 0.5, 0.25 reversed, so one
        // end colour is never reached exactly.
        const float Fraction = static_cast<float>(Index) / static_cast<float>(Count);
        const float T = bReversed ? 1.0f - Fraction : Fraction;
        const FQVIntRect Strip = bHorizontal ? FQVIntRect(DrawRect.X0 + Index, DrawRect.Y0, DrawRect.X0 + Index + 1, DrawRect.Y1)
                                             : FQVIntRect(DrawRect.X0, DrawRect.Y0 + Index, DrawRect.X1, DrawRect.Y0 + Index + 1);
        DrawFastRect(Layer, Strip, Transparent, QVFilterMath::GradientColor(Gradient, StartColor, EndColor, T), ZIndex,
                     OverflowData);
    }
}

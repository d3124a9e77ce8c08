/*
 * Tints cells with colours picked at random along a gradient between StartColor and EndColor,
 * optionally randomising their opacity and, per cell, their brightness. GetPayload copies the
 * settings into a payload that does the drawing; OnTick, when continuous, reports a change at a
 * fixed rate.
 */
#include "Filters/QVRandomColorInGradientFilter.h"
#include "Filters/Payloads/QVRandomColorInGradientFilterPayload.h"

#include "CellBuffer/QuorvinCell.h"
#include "Colors/QVColorUtils.h"
#include "Filters/QVFilterMath.h"

UQVRandomColorInGradientFilter::UQVRandomColorInGradientFilter()
{
    ParamName = FName(TEXT("RandomColorInGradient"));
    FilterName = TEXT("Random Color In Gradient");
}

// With bContinuous set, true comes once each time the timer reaches ContinuousRate, then the timer
// restarts at zero and the overshoot is dropped; e.g. rate 0.5 and ticks of 0.2 give true on the
// third tick. A rate of zero or below gives true every tick.
bool UQVRandomColorInGradientFilter::OnTick(float DeltaTime)
{
    if (!bContinuous)
    {
        return false;
    }
    ContinuousTimer += DeltaTime;
    if (ContinuousTimer >= ContinuousRate)
    {
        ContinuousTimer = 0.0f;
        return true;
    }
    return false;
}

TSharedPtr<FQVFilterPayload> UQVRandomColorInGradientFilter::GetPayload() const
{
    TSharedPtr<FQVRandomColorInGradientFilterPayload> Payload = MakeShared<FQVRandomColorInGradientFilterPayload>();
    Payload->GradientType = GradientType;
    Payload->StartColor = StartColor;
    Payload->EndColor = EndColor;
    Payload->GroundPlane = GroundPlane;
    Payload->Operation = Operation;
    Payload->ColorChannel = ColorChannel;
    Payload->bRandomOpacity = bRandomOpacity;
    Payload->RandOpacityMin = RandOpacityMin;
    Payload->RandOpacityMax = RandOpacityMax;
    Payload->bRandomBrightness = bRandomBrightness;
    Payload->RandBrightnessMin = RandBrightnessMin;
    Payload->RandBrightnessMax = RandBrightnessMax;
    return Payload;
}

// One random position along the gradient picks the colour; with bRandomOpacity a second draw
// replaces its alpha, e.g. range 0.2..0.6 and a draw of 0.5 give 0.4.
FLinearColor FQVRandomColorInGradientFilterPayload::RandomColor() const
{
    FLinearColor Color = QVFilterMath::GradientColor(GradientType, StartColor, EndColor, QVFilterMath::RandomUnit());
    if (bRandomOpacity)
    {
        Color.A = RandOpacityMin + QVFilterMath::RandomUnit() * (RandOpacityMax - RandOpacityMin);
    }
    return Color;
}

// The colour is combined through the payload's operation and channel into the planes GroundPlane
// selects.
void FQVRandomColorInGradientFilterPayload::Apply(const FLinearColor& Color, FLinearColor& FGColor, FLinearColor& BGColor) const
{
    QVFilterMath::ForGroundPlane(GroundPlane, QVFilterMath::EGroundPlaneOrder::ForegroundThenBackground, true, true, FGColor,
                                 BGColor,
                                 [this, &Color](FLinearColor& Target) { QVColorUtils::ColorOperation(Operation, ColorChannel, Target, Color); });
}

void FQVRandomColorInGradientFilterPayload::FilterRectangle(FQuorvinCellBuffer* Buffer, FQVIntRect& Rect, FLinearColor& FGColor,
                                                            FLinearColor& BGColor)
{
    // A rectangle gets a single random colour for all its cells, whereas FilterCell draws a fresh
    // one per cell.
    Apply(RandomColor(), FGColor, BGColor);
}

void FQVRandomColorInGradientFilterPayload::FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord)
{
    const FLinearColor Color = RandomColor();
    // Brightness is only randomised per cell; rectangles keep theirs.
    if (bRandomBrightness)
    {
        Cell.Brightness = RandBrightnessMin + QVFilterMath::RandomUnit() * (RandBrightnessMax - RandBrightnessMin);
    }
    Apply(Color, Cell.FGColor, Cell.BGColor);
}

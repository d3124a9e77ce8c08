#include "Filters/QVColorShiftFilter.h"
#include "Filters/Payloads/QVColorShiftFilterPayload.h"

#include "CellBuffer/QuorvinCell.h"

#include <cmath>

UQVColorShiftFilter::UQVColorShiftFilter()
{
    ParamName = FName(TEXT("colorshift"));
    FilterName = TEXT("Color Shift");
}

bool UQVColorShiftFilter::OnTick(float DeltaTime)
{
    if (ShiftSpeed == 0.0f)
    {
        return false;
    }
    ShiftAmount += ShiftSpeed * DeltaTime;
    return true;
}

TSharedPtr<FQVFilterPayload> UQVColorShiftFilter::GetPayload() const
{
    TSharedPtr<FQVColorShiftFilterPayload> Payload = MakeShared<FQVColorShiftFilterPayload>();
    Payload->ShiftAmount = ShiftAmount;
    return Payload;
}

float FQVColorShiftFilterPayload::ShiftHue(float Hue, float Shift)
{
    // A shift that grew to infinity (or NaN) has no place on the wheel: the hue stays.
    if (!std::isfinite(Shift))
    {
        return Hue;
    }
    // Whole degrees go round the wheel, the shift's own fraction is added back afterwards. Taken
    // in double with a floored remainder, so that negative shifts land in [0, 360) as well and a
    // shift that grew past the int32 range cannot overflow.
    const double Fraction = static_cast<double>(Shift) - std::trunc(static_cast<double>(Shift));
    double Whole = std::fmod(std::trunc(static_cast<double>(Hue) + Shift), 360.0);
    if (Whole < 0.0)
    {
        Whole += 360.0;
    }
    double Result = Whole + Fraction;
    if (Result < 0.0)
    {
        Result += 360.0;
    }
    else if (Result >= 360.0)
    {
        Result -= 360.0;
    }
    // A result just below 0 that rounds to 360 in single precision belongs at 0.
    const float Rounded = static_cast<float>(Result);
    return Rounded >= 360.0f ? 0.0f : Rounded;
}

FLinearColor FQVColorShiftFilterPayload::ShiftColor(const FLinearColor& Color, float Shift)
{
    FLinearColor HSV = Color.LinearRGBToHSV();
    HSV.R = ShiftHue(HSV.R, Shift);
    return HSV.HSVToLinearRGB();
}

void FQVColorShiftFilterPayload::FilterRectangle(FQuorvinCellBuffer* Buffer, FQVIntRect& Rect, FLinearColor& FGColor,
                                                 FLinearColor& BGColor)
{
    FGColor = ShiftColor(FGColor, ShiftAmount);
    BGColor = ShiftColor(BGColor, ShiftAmount);
}

void FQVColorShiftFilterPayload::FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord)
{
    Cell.FGColor = ShiftColor(Cell.FGColor, ShiftAmount);
    Cell.BGColor = ShiftColor(Cell.BGColor, ShiftAmount);
}

// The sweep and the streak: both advance one cell per step; the sweep lays a triangle wave of the
// gradient over the draw rect, the streak a band that fades in across one draw-rect width.

#include "Filters/QVColorStreakFilter.h"
#include "Filters/QVColorSweepFilter.h"
#include "Filters/Payloads/QVColorStreakFilterPayload.h"
#include "Filters/Payloads/QVColorSweepFilterPayload.h"

#include "CellBuffer/QuorvinCell.h"
#include "Colors/QVColorUtils.h"
#include "Filters/QVFilterMath.h"

#include <cmath>

UQVColorSweepFilter::UQVColorSweepFilter()
{
    ParamName = FName(TEXT("colorsweep"));
    FilterName = TEXT("Color Sweep");
}

bool UQVColorSweepFilter::OnTick(float DeltaTime)
{
    // An infinite or NaN speed or time leaves the sweep where it was, so the step is always taken
    // from a finite position.
    const double Position = SweepPosition + static_cast<float>(DeltaTime * CellsPerSecond);
    if (!std::isfinite(Position))
    {
        return false;
    }
    SweepPosition = Position;
    // The step wraps with the 32-bit integer; the position itself may grow past that range.
    const double Whole = std::fmod(std::trunc(SweepPosition), 4294967296.0);
    const int32 Step = static_cast<int32>(static_cast<uint32>(static_cast<int64>(Whole)));
    if (Step == SweepStep)
    {
        return false;
    }
    SweepStep = Step;
    return true;
}

void UQVColorSweepFilter::CopySweep(FQVColorSweepFilterPayload& Payload) const
{
    Payload.Direction = Direction;
    Payload.GroundPlane = GroundPlane;
    Payload.GradientType = GradientType;
    Payload.StartColor = StartColor;
    Payload.EndColor = EndColor;
    Payload.Step = SweepStep;
    Payload.Operation = Operation;
    Payload.ColorChannel = ColorChannel;
    Payload.StartBrightness = StartBrightness;
    Payload.EndBrightness = EndBrightness;
}

TSharedPtr<FQVFilterPayload> UQVColorSweepFilter::GetPayload() const
{
    TSharedPtr<FQVColorSweepFilterPayload> Payload = MakeShared<FQVColorSweepFilterPayload>();
    CopySweep(*Payload);
    Payload->bUseCustomSize = bUseCustomSize;
    Payload->CustomSize = CustomSize;
    return Payload;
}

UQVColorStreakFilter::UQVColorStreakFilter()
{
    ParamName = FName(TEXT("colorstreak"));
    FilterName = TEXT("Color Streak");
}

TSharedPtr<FQVFilterPayload> UQVColorStreakFilter::GetPayload() const
{
    TSharedPtr<FQVColorStreakFilterPayload> Payload = MakeShared<FQVColorStreakFilterPayload>();
    CopySweep(*Payload);
    return Payload;
}

namespace
{
/** Step modulo Size as unsigned numbers (Size > 0). */
int64 StepModulo(int32 Step, int64 Size)
{
    return static_cast<int64>(static_cast<uint64>(static_cast<uint32>(Step)) % static_cast<uint64>(Size));
}

/**
 * The wave's position for a cell Offset cells into a span of Size (half Half), with the step's
 * shift Shift in [0, Size]. The position is taken modulo Size, so cells at or beyond the span's
 * end (odd sizes, custom sizes smaller than the draw rect) stay on the wave in [0, 1].
 */
float WavePosition(int64 Shift, int64 Offset, int64 Size, int64 Half)
{
    const int64 P = (Shift + FMath::Max<int64>(Offset, 0)) % Size;
    const float T = P < Half ? static_cast<float>(P) / static_cast<float>(Half)
                             : 1.0f - static_cast<float>(P - Half) / static_cast<float>(Half);
    return FMath::Clamp(T, 0.0f, 1.0f);
}
} // namespace

float FQVColorSweepFilterPayload::SweepPosition(const FQVCoord& Coord) const
{
    int64 W = bUseCustomSize ? CustomSize.X : static_cast<int64>(DrawRect.X1) - DrawRect.X0;
    int64 H = bUseCustomSize ? CustomSize.Y : static_cast<int64>(DrawRect.Y1) - DrawRect.Y0;
    W = FMath::Max<int64>(W, 1);
    H = FMath::Max<int64>(H, 1);
    const int64 HalfW = FMath::Max<int64>(W / 2, 1);
    const int64 HalfH = FMath::Max<int64>(H / 2, 1);
    int64 SX = StepModulo(Step, W);
    int64 SY = StepModulo(Step, H);
    if (Direction == EQuorvinDirection::Right || Direction == EQuorvinDirection::Down)
    {
        SX = W - SX;
        SY = H - SY;
    }
    if (Direction == EQuorvinDirection::Up || Direction == EQuorvinDirection::Down)
    {
        return WavePosition(SY, static_cast<int64>(Coord.Y) - DrawRect.Y0, H, HalfH);
    }
    return WavePosition(SX, static_cast<int64>(Coord.X) - DrawRect.X0, W, HalfW);
}

void FQVColorSweepFilterPayload::FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord)
{
    const float T = SweepPosition(Coord);
    const FLinearColor Color = QVFilterMath::GradientColor(GradientType, StartColor, EndColor, T);
    QVFilterMath::ForGroundPlane(GroundPlane, QVFilterMath::EGroundPlaneOrder::ForegroundThenBackground, false,
                                 Cell.HasGlyph(), Cell.FGColor, Cell.BGColor,
                                 [this, &Color](FLinearColor& Target) { QVColorUtils::ColorOperation(Operation, ColorChannel, Target, Color); });
    Cell.Brightness = StartBrightness + (EndBrightness - StartBrightness) * T;
}

void FQVColorStreakFilterPayload::FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord)
{
    const int64 W = static_cast<int64>(DrawRect.X1) - DrawRect.X0;
    const int64 H = static_cast<int64>(DrawRect.Y1) - DrawRect.Y0;
    if (W < 1 || H < 1)
    {
        return;
    }
    int64 SX = StepModulo(Step, 2 * W);
    int64 SY = StepModulo(Step, 2 * H);
    const bool bVertical = Direction == EQuorvinDirection::Up || Direction == EQuorvinDirection::Down;
    if (Direction != EQuorvinDirection::Right && Direction != EQuorvinDirection::Down)
    {
        SX = 2 * W - SX;
        SY = 2 * H - SY;
    }
    const int64 D = bVertical ? static_cast<int64>(Coord.Y) - DrawRect.Y0 : static_cast<int64>(Coord.X) - DrawRect.X0;
    const int64 S = bVertical ? SY : SX;
    const float Size = static_cast<float>(bVertical ? H : W);
    // Up and Left run the gradient and the ramp backwards.
    const bool bBackwards = Direction != EQuorvinDirection::Right && Direction != EQuorvinDirection::Down;

    const float Forward = static_cast<float>(D) / Size;
    const float G = bBackwards ? 1.0f - Forward : Forward;
    float Strength = 0.0f;
    if (S - (bVertical ? H : W) <= D && D <= S)
    {
        const float Ramp = static_cast<float>(D - (S - (bVertical ? H : W))) / Size;
        Strength = FMath::Clamp(bBackwards ? 1.0f - Ramp : Ramp, 0.0f, 1.0f);
    }
    FLinearColor Color = QVFilterMath::GradientColor(GradientType, StartColor, EndColor, G);
    Color.A = Strength;
    QVFilterMath::ForGroundPlane(GroundPlane, QVFilterMath::EGroundPlaneOrder::BackgroundThenForeground, false, true,
                                 Cell.FGColor, Cell.BGColor,
                                 [this, &Color](FLinearColor& Target) { QVColorUtils::ColorOperation(Operation, ColorChannel, Target, Color); });
}

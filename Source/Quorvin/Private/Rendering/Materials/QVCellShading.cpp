/*
 * Reads one draw's grid geometry and jitter from the context, then finds the shared cell set whose
 * cells it points at. The rectangle compositing and the jitter wave are also computed here, per
 * cell and per target row.
 */
#include "Rendering/Materials/QVCellShading.h"

#include "HAL/PlatformTime.h"
#include "Rendering/Materials/QVCellSet.h"

#include <cmath>

namespace
{
const FName NameTermSize(TEXT("TermSize"));
const FName NameScreenSize(TEXT("ScreenSize"));
const FName NameRenderSize(TEXT("RenderSize"));
const FName NameEnableJitter(TEXT("bEnableJitter"));
const FName NameJitterSpeed(TEXT("JitterSpeed"));
const FName NameJitterAmplitude(TEXT("JitterAmplitude"));
const FName NameJitterPeriod(TEXT("JitterPeriod"));
} // namespace

namespace QVCellShading
{
double EffectTime() { return FPlatformTime::Seconds(); }

FLinearColor CompositeRectangles(const FTextureSampler& Coords, const FTextureSampler& Colors, int32 NumRectangles, int32 CellX,
                                 int32 CellY)
{
    // The first opaque rectangle hides the ones behind it.
    FLinearColor Result = FLinearColor::Transparent;
    const int32 Side = Coords.GetSizeX();
    // Stops early once the result is opaque or when the coordinate texture has no width.
    for (int32 Index = 0; Index < NumRectangles && Side > 0 && Result.A < 1.0f; ++Index)
    {
        // Rectangle Index sits at texel (Index % Side, Index / Side); with Side 16, index 35 reads
        // (3, 2). Coordinates are half-open, X0 <= CellX < X1.
        const FLinearColor R = Coords.Texel(Index % Side, Index / Side);
        if (CellX >= R.R && CellY >= R.G && CellX < R.B && CellY < R.A)
        {
            Result = Over(Result, Premultiplied(Colors.Texel(Index % Side, Index / Side)));
        }
    }
    return Result;
}

FCellGrid::FCellGrid(const FMaterialShadeContext& Context, ECellTable InkTable)
{
    const FLinearColor Term = Context.GetVector(NameTermSize);
    Columns = static_cast<int32>(Term.R);
    Rows = static_cast<int32>(Term.G);
    const FLinearColor Screen = Context.GetVector(NameScreenSize);
    ScreenSize = FVector2f(Screen.R, Screen.G);
    const FLinearColor Render = Context.GetVector(NameRenderSize);
    RenderSize = FVector2f(Render.R, Render.G);
    // A missing render size falls back to the target's pixel size.
    if (RenderSize.X <= 0.0f || RenderSize.Y <= 0.0f)
    {
        RenderSize = FVector2f(static_cast<float>(Context.TargetSizeX), static_cast<float>(Context.TargetSizeY));
    }
    // Centres the grid: render width 1920 and screen width 1600 give a left edge at 160.
    Origin = FVector2f((RenderSize.X - ScreenSize.X) * 0.5f, (RenderSize.Y - ScreenSize.Y) * 0.5f);
    if (Columns > 0 && Rows > 0 && ScreenSize.X > 0.0f && ScreenSize.Y > 0.0f)
    {
        CellSize = FVector2f(ScreenSize.X / Columns, ScreenSize.Y / Rows);
        InvCellSize = FVector2f(1.0f / CellSize.X, 1.0f / CellSize.Y);
    }
    else
    {
        // An unusable size zeroes both counts; InvCellSize stays 0, so every locate lands at 0 and
        // LocateAxis rejects it against a count of 0.
        Columns = 0;
        Rows = 0;
    }
    bJitter = Context.GetScalar(NameEnableJitter) > 0.5f;
    if (bJitter)
    {
        // Amplitude in thousandths of a cell width, speed in tenths of a radian per second,
        // period in target pixels per wave.
        JitterAmplitude = Context.GetScalar(NameJitterAmplitude) * 0.001f * CellSize.X;
        // Wrapping to one turn keeps precision in the float phase as the clock grows; a speed of
        // 10 turns at 1 radian per second.
        JitterPhase = static_cast<float>(std::fmod(EffectTime() * Context.GetScalar(NameJitterSpeed) * 0.1, 2.0 * PI));
        // At least 1, so JitterShift never divides by zero.
        JitterPeriod = FMath::Max(Context.GetScalar(NameJitterPeriod), 1.0f);
    }
    // A kept set found here may lack its table; GetInkTable then builds it on first ask.
    Set = FCellSet::Find(Context, Columns, Rows, InkTable == ECellTable::With);
    Cells = Set->GetCells();
}

FCellGrid::~FCellGrid() = default;

const QVCellInkTable::FCellInkTable& FCellGrid::GetInkTable() const { return Set->GetInkTable(); }

float FCellGrid::JitterShift(float PY) const
{
    return bJitter ? JitterAmplitude * std::sin(JitterPhase + PY * (2.0f * PI) / JitterPeriod) : 0.0f;
}

} // namespace QVCellShading

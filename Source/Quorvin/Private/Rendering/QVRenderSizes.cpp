/*
 * Works out each chain texture's size from the terminal metrics and effects options. Data and
 * rectangle textures get one texel per cell, and cell and afterimage images get the cell grid in
 * pixels. Glow images get the screen's pixel size scaled down, and the master screen gets the full
 * pixel size.
 */
#include "Rendering/QVRenderSizes.h"

#include "Structs/QVTermMetrics.h"
#include "Structs/QuorvinEffectsOptions.h"

namespace
{
// Value truncated to an int32, held to that type's range.
int32 ToSize(double Value)
{
    // For example, 3.9 gives 3 and 1e12 is held to MAX_int32.
    return static_cast<int32>(FMath::Clamp(Value, static_cast<double>(MIN_int32), static_cast<double>(MAX_int32)));
}
} // namespace

FIntPoint QVRenderSizes::GetCellGridSize(const FQVTermMetrics& Metrics)
{
    return FIntPoint(ToSize(static_cast<double>(Metrics.CellSize.X) * Metrics.TermSize.X),
                     ToSize(static_cast<double>(Metrics.CellSize.Y) * Metrics.TermSize.Y));
}

float QVRenderSizes::GetGlowScale(const FQuorvinEffectsOptions& Options)
{
    // A GlowScale of 0 keeps full size, 0.5 gives 0.5625, and 1 or more hits the floor of 0.125.
    return FMath::Clamp(1.0f - Options.GlowScale * 0.875f, 0.125f, 1.0f);
}

FIntPoint QVRenderSizes::GetRenderSize(EQVTexName Name, const FQVTermMetrics& Metrics, const FQuorvinEffectsOptions& Options)
{
    switch (Name)
    {
    case EQVTexName::ForegroundColors:
    case EQVTexName::BackgroundColors:
    case EQVTexName::GlyphHeaders:
    case EQVTexName::GlyphCoords:
    case EQVTexName::RectangleCoords:
    case EQVTexName::RectangleColors:
    case EQVTexName::Rectangles:
        return Metrics.TermSize;
    case EQVTexName::Cells:
    case EQVTexName::CellsOpacityMask:
    case EQVTexName::AfterimageFG_A:
    case EQVTexName::AfterimageFG_B:
    case EQVTexName::AfterimageBG_A:
    case EQVTexName::AfterimageBG_B:
        return GetCellGridSize(Metrics);
    case EQVTexName::GlowCells:
    case EQVTexName::GlowA:
    case EQVTexName::GlowB:
    {
        const double Scale = GetGlowScale(Options);
        // For example, 800x600 pixels at scale 0.5625 gives 450x337.
        return FIntPoint(ToSize(Metrics.SizeInPixels.X * Scale), ToSize(Metrics.SizeInPixels.Y * Scale));
    }
    case EQVTexName::MasterScreen:
        return Metrics.SizeInPixels;
    default:
        // Any other name gets NullRenderSize.
        return NullRenderSize;
    }
}

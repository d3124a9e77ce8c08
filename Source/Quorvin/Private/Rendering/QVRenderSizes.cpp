#include "Rendering/QVRenderSizes.h"

#include "ScreenObjects/QVTermMetrics.h"
#include "Structs/QuorvinEffectsOptions.h"

float QVRenderSizes::GetGlowScale(const FQuorvinEffectsOptions& Options)
{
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
        return FIntPoint(Metrics.CellSize.X * Metrics.TermSize.X, Metrics.CellSize.Y * Metrics.TermSize.Y);
    case EQVTexName::GlowCells:
    case EQVTexName::GlowA:
    case EQVTexName::GlowB:
    {
        const float Scale = GetGlowScale(Options);
        return FIntPoint(static_cast<int32>(Metrics.SizeInPixels.X * Scale), static_cast<int32>(Metrics.SizeInPixels.Y * Scale));
    }
    case EQVTexName::MasterScreen:
        return Metrics.SizeInPixels;
    default:
        return NullRenderSize;
    }
}

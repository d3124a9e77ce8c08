#pragma once

// The sizes of a render chain's textures, from the terminal's metrics and the effects options.

#include "CoreMinimal.h"
#include "Rendering/QVRenderTypes.h"

struct FQVTermMetrics;
struct FQuorvinEffectsOptions;

namespace QVRenderSizes
{
/** The size of a name that has no render size. */
inline const FIntPoint NullRenderSize(-1, -1);

/** The glow targets' share of the render size: 1 - GlowScale x 0.875, within [0.125, 1]. */
QUORVIN_API float GetGlowScale(const FQuorvinEffectsOptions& Options);

/**
 * The cell grid in pixels: cell size x terminal size per axis, held to the int32 range (a product
 * past it would overflow).
 */
QUORVIN_API FIntPoint GetCellGridSize(const FQVTermMetrics& Metrics);

/**
 * The size of texture Name: the terminal in cells for the per-cell data and the rectangles, the
 * cell grid in pixels for the cells, mask and afterimage targets, the render size scaled by the
 * glow scale for the glow targets, the render size for the master screen, NullRenderSize else.
 */
QUORVIN_API FIntPoint GetRenderSize(EQVTexName Name, const FQVTermMetrics& Metrics, const FQuorvinEffectsOptions& Options);
} // namespace QVRenderSizes

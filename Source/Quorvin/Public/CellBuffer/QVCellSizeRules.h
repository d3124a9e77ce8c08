#pragma once

#include "CoreMinimal.h"

namespace QVFontUtils
{
/**
 * The cell for glyphs of GlyphWidth x GlyphHeight at a forced width / height Ratio (above 0):
 * above 1 the glyph height is kept and the width follows; otherwise the width grows from the
 * glyph width until the height reaches the glyph height. Each side stays within 1..Limit.
 */
QUORVIN_API FIntPoint ComputeAspectCellSize(int32 GlyphWidth, int32 GlyphHeight, float Ratio, const FIntPoint& Limit);

/** Each side: below Minimum becomes Minimum, else at most Maximum. */
QUORVIN_API FIntPoint ClampCellSize(const FIntPoint& Size, const FIntPoint& Minimum, const FIntPoint& Maximum);
} // namespace QVFontUtils

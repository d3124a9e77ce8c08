#pragma once

#include "CoreMinimal.h"

namespace TextureUtils
{
/**
 * The largest texture side the device accepts (the RHI's GMaxTextureDimensions: 16384 until a
 * host or a test sets another one).
 */
QUORVIN_API int32 GetMaxTextureDimension();
/** Values below 1 are ignored. */
QUORVIN_API void SetMaxTextureDimension(int32 Dimension);

/**
 * Limits a texture size in place to MaxX x MaxY and to the device's largest side. Each side is
 * first raised to at least 1. With bKeepAspect only the longer side is tested against its limit,
 * and the other side is scaled by the same factor (truncated, never below 1). Nothing changes
 * when either limit is below 1.
 */
QUORVIN_API void ClampTextureSize(int32& X, int32& Y, int32 MaxX, int32 MaxY, bool bKeepAspect);
} // namespace TextureUtils

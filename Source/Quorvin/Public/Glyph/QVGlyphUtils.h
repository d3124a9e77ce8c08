#pragma once

#include "CoreMinimal.h"
#include "Glyph/QVCodePage437.h"
#include "Glyph/QuorvinGlyphOverrides.h"

struct FQuorvinTheme;

/** Lookups over an ordered list of glyph maps (the first map that answers wins) and code page 437. */
namespace QVGlyphUtils
{
/** The first non-zero code a map gives for Name; 0 when none. */
QUORVIN_API int32 GetGlyphByName(const TArray<FQuorvinGlyphOverrides>& GlyphOverrides, const FName& Name);

/** The first replacement that is present and differs from GlyphCode; GlyphCode itself when none. */
QUORVIN_API int32 GetGlyphCode(const TArray<FQuorvinGlyphOverrides>& GlyphOverrides, int32 GlyphCode);

/** The first map's custom glyph for GlyphCode, or null. */
QUORVIN_API const FQuorvinCustomGlyph* GetCustomGlyph(const TArray<FQuorvinGlyphOverrides>& GlyphOverrides,
                                                      int32 GlyphCode);

/** The first map's tile for GlyphCode, or null. */
QUORVIN_API const FQVTilesetTile* GetTile(const TArray<FQuorvinGlyphOverrides>& GlyphOverrides, int32 GlyphCode);

/**
 * Appends an initialised copy of every row of the theme's GlyphOverridesDataTable to its
 * GlyphOverrides. A row imported earlier from the same table is refreshed in place, so applying
 * a theme again does not grow the list, and a row imported earlier that the table no longer holds
 * is removed. Does nothing without a table.
 */
QUORVIN_API void ImportGlyphOverrides(FQuorvinTheme& Theme);
}

#pragma once

#include "CoreMinimal.h"

/**
 * Where a glyph lies in the font atlas: its slot rectangle in pixels on one page. The cell buffer
 * writes it into a cell's glyph-header and glyph-coordinate pixels.
 */
struct QUORVIN_API FQVAtlasGlyph
{
    /** The glyph key's code. */
    int32 GlyphCode = 0;
    /** Left and top pixel of the slot in its page. */
    uint16 X = 0;
    uint16 Y = 0;
    /** Slot size in pixels (the cell size when the page was made). */
    uint16 Width = 0;
    uint16 Height = 0;
    /** Index of the page, 0..11. */
    uint8 PageIndex = 0;
    /** 1 when the slot holds coloured pixels drawn as they are instead of tinted; 0 for font glyphs. */
    uint8 bUseActualColor = 0;
};

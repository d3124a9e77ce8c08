#pragma once

#include "CoreMinimal.h"

/**
 * A font of big block letters drawn with text characters. Each glyph's art is a string of rows,
 * every row ending with a line feed: a non-empty row is GlyphWidth characters wide, an empty row
 * moves down one row without drawing. Blanks are spaces (empty cells) or no-break spaces
 * (written as glyph 0xA0).
 */
struct QUORVIN_API FQVBlockLetterFont
{
    FName Name;
    FString FontName;
    int32 GlyphWidth = 0;
    int32 GlyphHeight = 0;
    TMap<int32, FString> GlyphArt;

    /** An empty font. */
    FQVBlockLetterFont() = default;

    /** The built-in font "ASCIIBlock" ("Brickwork"), 15 columns by 12 rows. */
    static FQVBlockLetterFont MakeASCIIBlock();

    /** Sets the art of the space (32) to Height rows of Width spaces. */
    void AddSpaceGlyph(int32 Width, int32 Height);

    /** The art of Code, or null. */
    const FString* FindGlyph(int32 Code) const;

    /**
     * The art of Code in the process-wide built-in font, built on the first call; null when the
     * code has no art. FontName is not consulted (callers pass "ASCIIBlock").
     */
    static const FString* FindASCIIBlockGlyph(FName FontName, int32 Code);
};

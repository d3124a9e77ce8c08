#pragma once

#include "CoreMinimal.h"

/** One glyph of the built-in block-letter font: the character code and its art in UTF-8. */
struct FQVBlockLetterArt
{
    int32 Code;
    const char8_t* Art;
};

/** The art glyphs in font order: A to Z, a to z, 1 to 9, 0, then the punctuation. */
extern const FQVBlockLetterArt GASCIIBlockArt[];
extern const int32 GNumASCIIBlockArt;

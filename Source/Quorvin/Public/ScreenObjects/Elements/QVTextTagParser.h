#pragma once

#include "CoreMinimal.h"
#include "String/QVGlyphString.h"

/**
 * Inline tags in typewriter text, written "[/" NAME "]". Parsing removes them from the text and
 * records each non-empty name under its position: the number of glyphs kept before it. Several
 * tags at one position keep their text order. A tag still open at the end of the text is dropped
 * with its characters.
 */
namespace QVTextTagParser
{
/** Appends the glyphs of Source without its tags to OutText and adds the tags to OutTags. */
QUORVIN_API void Parse(const FQVGlyphArray& Source, FQVGlyphString& OutText, TMap<int32, TArray<FName>>& OutTags);
}

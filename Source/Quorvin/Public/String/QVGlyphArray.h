#pragma once

#include "CoreMinimal.h"

/**
 * Glyph codes in text order. A plain glyph array stores every code it is given; the glyph string
 * derived from it filters and keeps line bookkeeping.
 */
class QUORVIN_API FQVGlyphArray
{
public:
    TArray<int32> Glyphs;

    FQVGlyphArray() = default;
    FQVGlyphArray(const FQVGlyphArray& Other) = default;
    FQVGlyphArray(FQVGlyphArray&& Other) = default;
    FQVGlyphArray& operator=(const FQVGlyphArray& Other) = default;
    FQVGlyphArray& operator=(FQVGlyphArray&& Other) = default;

    /** A's glyphs followed by B's. */
    FQVGlyphArray(const FQVGlyphArray& A, const FQVGlyphArray& B);

    virtual ~FQVGlyphArray() = default;

    /** Replaces the glyphs by the characters of Text. */
    virtual void Set(const FString& Text);
    /** Inserts Glyph at the front. */
    virtual void Prepend(int32 Glyph);
    /** Appends each 16-bit character of Text as one glyph (surrogate pairs are not joined). */
    virtual void Append(const FString& Text);
    /** Appends Glyph. */
    virtual void Append(int32 Glyph);
    /** Empties the glyphs and frees their memory. */
    virtual void Reset();

    /**
     * One 16-bit character per glyph: the low 16 bits of its code; a glyph whose low 16 bits are
     * 0 gives U+FFFD, since a string cannot hold NUL.
     */
    FString ToString() const;

    /**
     * Word wrap at spaces into lines of at most Width glyphs; line feeds end lines; words of Width
     * glyphs or more are cut every Width glyphs. The number of lines is the text's height.
     */
    TArray<FQVGlyphArray> ParseIntoWrappedLines(int32 Width) const;
    /**
     * The same word wrap as the row and column of every glyph (a line feed: the end of the row it
     * closes); returns the number of rows (0 without glyphs or for a width below 1, when no glyph
     * is placed).
     */
    int32 PlaceWordWrapped(int32 Width, TArray<FIntPoint>& OutPlaces) const;
};

/*
 * Keeps a glyph array together with its line layout: the number of line feeds, the length of each
 * line and the longest length. Only line feeds and glyphs from 32 up are stored, and other control
 * codes are dropped. Every constructor delegates to the default one, so LineLengths starts with
 * one empty line; for "ab\ncde" it ends as [2, 3], with NumLineFeeds 1 and MaxLineLength 3.
 */
#include "String/QVGlyphString.h"

namespace
{
constexpr int32 GlyphLineFeed = 10;
constexpr int32 FirstPrintable = 32;
}

FQVGlyphString::FQVGlyphString()
{
    LineLengths.Add(0);
}

FQVGlyphString::FQVGlyphString(const FQuorvinString& Text) : FQVGlyphString()
{
    Style = Text.Style;
    Append(Text.String);
}

FQVGlyphString::FQVGlyphString(const FString& Text) : FQVGlyphString()
{
    Append(Text);
}

FQVGlyphString::FQVGlyphString(const FQVGlyphArray& Array) : FQVGlyphString()
{
    for (const int32 Glyph : Array.Glyphs)
    {
        Append(Glyph);
    }
}

FQVGlyphString::FQVGlyphString(int32 Glyph) : FQVGlyphString()
{
    Append(Glyph);
}

void FQVGlyphString::Set(const FString& Text)
{
    Glyphs.Empty(Text.Len());
    NumLineFeeds = 0;
    MaxLineLength = 0;
    LineLengths.Reset();
    LineLengths.Add(0);
    Append(Text);
}

// A line feed in front opens a new empty first line: "ab" with [2] becomes "\nab" with [0, 2].
void FQVGlyphString::Prepend(int32 Glyph)
{
    if (Glyph == GlyphLineFeed)
    {
        ++NumLineFeeds;
        Glyphs.Insert(Glyph, 0);
        if (LineLengths.Num() == 0)
        {
            LineLengths.Add(0);
        }
        else
        {
            LineLengths.Insert(0, 0);
        }
    }
    else if (Glyph >= FirstPrintable)
    {
        Glyphs.Insert(Glyph, 0);
        if (LineLengths.Num() == 0)
        {
            LineLengths.Add(1);
        }
        else
        {
            ++LineLengths[0];
        }
        MaxLineLength = FMath::Max(MaxLineLength, LineLengths[0]);
    }
}

// The base loop calls the virtual Append(int32) below, so each character is filtered and counted
// here.
void FQVGlyphString::Append(const FString& Text)
{
    FQVGlyphArray::Append(Text);
}

void FQVGlyphString::Append(int32 Glyph)
{
    if (Glyph == GlyphLineFeed)
    {
        ++NumLineFeeds;
        Glyphs.Add(Glyph);
        LineLengths.Add(0);
    }
    else if (Glyph >= FirstPrintable)
    {
        Glyphs.Add(Glyph);
        if (LineLengths.Num() == 0)
        {
            LineLengths.Add(1);
        }
        else
        {
            ++LineLengths.Last();
        }
        MaxLineLength = FMath::Max(MaxLineLength, LineLengths.Last());
    }
}

// Unlike Set, Reset also restores the default Style.
void FQVGlyphString::Reset()
{
    Style = FQuorvinStringStyle();
    Glyphs.Empty();
    NumLineFeeds = 0;
    MaxLineLength = 0;
    LineLengths.Reset();
    LineLengths.Add(0);
}

// The line that a trailing line feed opens holds nothing, so dropping it leaves MaxLineLength as
// it is.
bool FQVGlyphString::RemoveTrailingNewLine()
{
    if (Glyphs.Num() == 0 || Glyphs.Last() != GlyphLineFeed)
    {
        return false;
    }
    Glyphs.Pop();
    --NumLineFeeds;
    if (LineLengths.Num() > 0)
    {
        LineLengths.Pop();
    }
    return true;
}

FQuorvinString FQVGlyphString::ToQuorvinString() const
{
    FQuorvinString Result;
    Result.Style = Style;
    Result.String = ToString();
    return Result;
}

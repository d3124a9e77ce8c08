#include "String/QVGlyphArray.h"

namespace
{
constexpr int32 LineFeed = 10;
constexpr int32 Space = 32;
}

FQVGlyphArray::FQVGlyphArray(const FQVGlyphArray& A, const FQVGlyphArray& B)
{
    Glyphs.Reserve(A.Glyphs.Num() + B.Glyphs.Num());
    Glyphs.Append(A.Glyphs);
    Glyphs.Append(B.Glyphs);
}

void FQVGlyphArray::Set(const FString& Text)
{
    Glyphs.Empty(Text.Len());
    Append(Text);
}

void FQVGlyphArray::Prepend(int32 Glyph)
{
    Glyphs.Insert(Glyph, 0);
}

void FQVGlyphArray::Append(const FString& Text)
{
    // Through the virtual single-glyph append, so that a glyph string filters every character.
    for (const TCHAR Character : Text)
    {
        Append(int32(Character));
    }
}

void FQVGlyphArray::Append(int32 Glyph)
{
    Glyphs.Add(Glyph);
}

void FQVGlyphArray::Reset()
{
    Glyphs.Empty();
}

FString FQVGlyphArray::ToString() const
{
    FString Result;
    Result.Reserve(Glyphs.Num());
    for (const int32 Glyph : Glyphs)
    {
        const TCHAR Character = TCHAR(uint16(uint32(Glyph) & 0xFFFFu));
        // A string cannot hold NUL (it would end the text there): such a glyph shows as U+FFFD.
        Result.AppendChar(Character != 0 ? Character : TCHAR(0xFFFD));
    }
    return Result;
}

TArray<FQVGlyphArray> FQVGlyphArray::ParseIntoWrappedLines(int32 Width) const
{
    TArray<FQVGlyphArray> Lines;
    if (Glyphs.Num() == 0 || Width < 1)
    {
        return Lines;
    }

    Lines.AddDefaulted();
    FQVGlyphArray Word;
    int32 Column = 0;

    auto MoveWordToLine = [&Lines, &Word]()
    {
        Lines.Last().Glyphs.Append(Word.Glyphs);
        Word.Glyphs.Reset();
    };

    for (const int32 Glyph : Glyphs)
    {
        if (Glyph == LineFeed)
        {
            MoveWordToLine();
            Lines.AddDefaulted();
            Column = 0;
            continue;
        }

        ++Column;
        if (Glyph == Space)
        {
            // A space stays on the line it follows, even past Width.
            Word.Glyphs.Add(Glyph);
            MoveWordToLine();
            continue;
        }

        Word.Glyphs.Add(Glyph);
        if (Word.Glyphs.Num() == Width)
        {
            // A word of Width glyphs is cut here and goes onto the current line as it is.
            MoveWordToLine();
            Lines.AddDefaulted();
            Column = 0;
        }
        else if (Column > Width)
        {
            // The pending word no longer fits: it will land on a new line.
            Lines.AddDefaulted();
            Column = Word.Glyphs.Num();
        }
    }

    if (Word.Glyphs.Num() > 0)
    {
        MoveWordToLine();
    }
    return Lines;
}

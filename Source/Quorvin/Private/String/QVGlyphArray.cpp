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
    TArray<FIntPoint> Places;
    TArray<FQVGlyphArray> Lines;
    Lines.SetNum(PlaceWordWrapped(Width, Places));
    if (Lines.Num() == 0)
    {
        return Lines;
    }
    // Within a row the glyphs lie in text order.
    for (int32 Index = 0; Index < Glyphs.Num(); ++Index)
    {
        if (Glyphs[Index] != LineFeed)
        {
            Lines[Places[Index].Y].Glyphs.Add(Glyphs[Index]);
        }
    }
    return Lines;
}

int32 FQVGlyphArray::PlaceWordWrapped(int32 Width, TArray<FIntPoint>& OutPlaces) const
{
    OutPlaces.Init(FIntPoint(0, 0), Glyphs.Num());
    if (Glyphs.Num() == 0 || Width < 1)
    {
        return 0;
    }
    int32 Row = 0;
    int32 RowLength = 0;
    int32 Column = 0;
    // The indices of the word that waits for its row.
    TArray<int32> Word;
    auto MoveWordToRow = [&OutPlaces, &Word, &Row, &RowLength]()
    {
        for (const int32 Index : Word)
        {
            OutPlaces[Index] = FIntPoint(RowLength++, Row);
        }
        Word.Reset();
    };

    for (int32 Index = 0; Index < Glyphs.Num(); ++Index)
    {
        const int32 Glyph = Glyphs[Index];
        if (Glyph == LineFeed)
        {
            MoveWordToRow();
            OutPlaces[Index] = FIntPoint(RowLength, Row);
            ++Row;
            RowLength = 0;
            Column = 0;
            continue;
        }

        ++Column;
        Word.Add(Index);
        if (Glyph == Space)
        {
            // A space stays on the row it follows, even past Width.
            MoveWordToRow();
            continue;
        }
        if (Word.Num() == Width)
        {
            // A word of Width glyphs is cut here and goes onto the current row as it is.
            MoveWordToRow();
            ++Row;
            RowLength = 0;
            Column = 0;
        }
        else if (Column > Width)
        {
            // The pending word no longer fits: it will land on a new row.
            ++Row;
            RowLength = 0;
            Column = Word.Num();
        }
    }
    MoveWordToRow();
    return Row + 1;
}

/*
 * Builds the block-letter font from the art table, adds a generated blank space glyph and looks
 * glyphs up by character code. A shared copy is built once, on the first FindASCIIBlockGlyph call.
 */
#include "Glyph/QVBlockLetterFont.h"

#include "QVBlockLetterFontArt.h"

namespace
{
constexpr int32 ASCIIBlockWidth = 15;
constexpr int32 ASCIIBlockHeight = 12;
}

FQVBlockLetterFont FQVBlockLetterFont::MakeASCIIBlock()
{
    FQVBlockLetterFont Font;
    Font.Name = FName(TEXT("ASCIIBlock"));
    Font.FontName = TEXT("Brickwork");
    Font.GlyphWidth = ASCIIBlockWidth;
    Font.GlyphHeight = ASCIIBlockHeight;
    Font.AddSpaceGlyph(ASCIIBlockWidth, ASCIIBlockHeight);
    for (int32 Index = 0; Index < GNumASCIIBlockArt; ++Index)
    {
        const FQVBlockLetterArt& Glyph = GASCIIBlockArt[Index];
        // TMap::Add replaces an existing entry, so a table entry for a code already present wins.
        Font.GlyphArt.Add(Glyph.Code, FString(Glyph.Art));
    }
    return Font;
}

void FQVBlockLetterFont::AddSpaceGlyph(int32 Width, int32 Height)
{
    // Code 32 is overwritten if present. A 15 x 12 glyph becomes 12 rows of 15 spaces, each ended
    // by a newline.
    FString& Art = GlyphArt.FindOrAdd(32);
    Art.Empty();
    for (int32 Row = 0; Row < Height; ++Row)
    {
        for (int32 Column = 0; Column < Width; ++Column)
        {
            Art.AppendChar(TEXT(' '));
        }
        Art.AppendChar(TEXT('\n'));
    }
}

const FString* FQVBlockLetterFont::FindGlyph(int32 Code) const
{
    return GlyphArt.Find(Code);
}

const FString* FQVBlockLetterFont::FindASCIIBlockGlyph(FName FontName, int32 Code)
{
    static const FQVBlockLetterFont ASCIIBlock = MakeASCIIBlock();
    return ASCIIBlock.FindGlyph(Code);
}

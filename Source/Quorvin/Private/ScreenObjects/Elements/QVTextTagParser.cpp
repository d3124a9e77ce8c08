#include "ScreenObjects/Elements/QVTextTagParser.h"

namespace
{
constexpr int32 LineFeed = 10;
constexpr int32 FirstPrintable = 32;
}

void QVTextTagParser::Parse(const FQVGlyphArray& Source, FQVGlyphString& OutText, TMap<int32, TArray<FName>>& OutTags)
{
    const TArray<int32>& Glyphs = Source.Glyphs;
    bool bInTag = false;
    FString Name;
    // Counts the glyphs the text keeps, so that a dropped control character does not move the
    // tags after it away from the glyphs they follow.
    int32 Position = 0;
    for (int32 Index = 0; Index < Glyphs.Num(); ++Index)
    {
        const int32 Glyph = Glyphs[Index];
        if (!bInTag)
        {
            if (Glyph == '[' && Index + 1 < Glyphs.Num() && Glyphs[Index + 1] == '/')
            {
                bInTag = true;
                Name.Reset();
                ++Index;
                continue;
            }
            OutText.Append(Glyph);
            if (Glyph == LineFeed || Glyph >= FirstPrintable)
            {
                ++Position;
            }
            continue;
        }
        if (Glyph == ']')
        {
            bInTag = false;
            if (!Name.IsEmpty())
            {
                OutTags.FindOrAdd(Position).Add(FName(Name));
            }
            continue;
        }
        // A name holds 16-bit characters; a glyph that is not one cannot be part of a name.
        if (Glyph > 0 && Glyph <= 0xFFFF)
        {
            Name.AppendChar(static_cast<TCHAR>(Glyph));
        }
    }
}

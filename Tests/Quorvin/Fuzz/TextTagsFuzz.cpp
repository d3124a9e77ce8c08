// libFuzzer target for the typewriter's inline tag parser: any glyphs either become text and tags
// that keep the parser's promises, or the run fails loudly.
//
//   ./TextTagsFuzz Tests/Quorvin/Fuzz/Corpus/TextTags/
//
// Each input byte is one glyph code, except that a byte of 0xF0 or above takes the next two bytes
// along to make a code beyond 16 bits, so that glyphs no string character holds occur too.

#include "ScreenObjects/Elements/QVTextTagParser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    FQVGlyphArray Source;
    for (size_t Index = 0; Index < Size; ++Index)
    {
        int32 Glyph = Data[Index];
        if (Glyph >= 0xF0 && Index + 2 < Size)
        {
            Glyph = ((Glyph & 0x0F) << 16) | (Data[Index + 1] << 8) | Data[Index + 2];
            Index += 2;
        }
        Source.Append(Glyph);
    }

    FQVGlyphString Text;
    TMap<int32, TArray<FName>> Tags;
    QVTextTagParser::Parse(Source, Text, Tags);

    if (Text.Glyphs.Num() > Source.Glyphs.Num())
    {
        std::abort();
    }
    int32 LineFeeds = 0;
    for (const int32 Glyph : Text.Glyphs)
    {
        // The text holds line feeds and printable codes only.
        if (Glyph != 10 && Glyph < 32)
        {
            std::abort();
        }
        LineFeeds += Glyph == 10 ? 1 : 0;
    }
    if (LineFeeds != Text.NumLineFeeds || Text.LineLengths.Num() != LineFeeds + 1)
    {
        std::abort();
    }
    for (const TPair<int32, TArray<FName>>& Entry : Tags)
    {
        // A tag sits between glyphs of the text, and only named tags are kept.
        if (Entry.Key < 0 || Entry.Key > Text.Glyphs.Num() || Entry.Value.Num() == 0)
        {
            std::abort();
        }
        for (const FName& Name : Entry.Value)
        {
            if (Name.ToString().IsEmpty())
            {
                std::abort();
            }
        }
    }
    return 0;
}

/*
 * Tests the glyph override maps, the list lookups in QVGlyphUtils that ask several maps in turn,
 * the code page 437 mapping and the built-in block-letter font. Override maps are filled by
 * MakeMap and indexed by Init, which has to run before custom glyphs can be found. The upper half
 * of the code page is checked against the C library's iconv converter, and the lower half against
 * fixed values. Font art is split into rows by RowsOf and compared with literal rows built by Row.
 */
#include "Glyph/QVBlockLetterFont.h"
#include "Glyph/QVGlyphUtils.h"
#include "Glyph/QuorvinGlyphOverrides.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <set>
#include <string>
#include <vector>

namespace
{
// Fills both lookup maps from the pairs; a repeated name or code keeps the later value, since
// TMap::Add replaces an existing key.
FQuorvinGlyphOverrides MakeMap(std::initializer_list<std::pair<const TCHAR*, int32>> Names,
                               std::initializer_list<std::pair<int32, int32>> Codes)
{
    FQuorvinGlyphOverrides Map;
    for (const auto& [Name, Code] : Names)
    {
        Map.GlyphNameMap.Add(FName(Name), Code);
    }
    for (const auto& [From, To] : Codes)
    {
        Map.GlyphCodeMap.Add(From, To);
    }
    // Init indexes the map before it is returned, so custom glyphs added to the copy later need
    // another Init, as the list test does.
    Map.Init();
    return Map;
}

FQuorvinCustomGlyph MakeCustomGlyph(int32 Code, float Scale)
{
    FQuorvinCustomGlyph Glyph;
    Glyph.UnicodeNum = Code;
    Glyph.Scale = Scale;
    return Glyph;
}

// One code page 437 byte converted by the C library.
uint32 ConvertWithIconv(iconv_t Converter, uint8 Byte)
{
    // The output is UTF-32BE, so one byte yields exactly four bytes and eight leave room; iconv
    // advances both pointers itself.
    char In[1] = {char(Byte)};
    char Out[8] = {};
    char* InPtr = In;
    char* OutPtr = Out;
    size_t InLeft = 1;
    size_t OutLeft = sizeof(Out);
    // A byte the converter rejects gives 0xFFFFFFFF, above the Unicode range, so it cannot match
    // any mapped code.
    if (iconv(Converter, &InPtr, &InLeft, &OutPtr, &OutLeft) == size_t(-1))
    {
        return 0xFFFFFFFFu;
    }
    // The four big-endian bytes are rebuilt into one code point, for example 00 00 12 34 gives
    // 0x1234.
    return uint32(uint8(Out[0])) << 24 | uint32(uint8(Out[1])) << 16 | uint32(uint8(Out[2])) << 8 | uint32(uint8(Out[3]));
}

// Splits art into rows at line feeds; every row must end with one.
std::vector<std::u16string> RowsOf(const FString& Art)
{
    // Each line feed closes the current row, so two line feeds in a row give an empty row; text
    // after the last line feed fails the expectation and is dropped.
    std::vector<std::u16string> Rows;
    std::u16string Row;
    for (const TCHAR Character : Art)
    {
        if (Character == TEXT('\n'))
        {
            Rows.push_back(Row);
            Row.clear();
        }
        else
        {
            Row.push_back(Character);
        }
    }
    EXPECT_TRUE(Row.empty()) << "the last row does not end with a line feed";
    return Rows;
}

std::u16string Row(const char* Text)
{
    // '~' stands for a no-break space.
    std::u16string Result;
    for (const char* C = Text; *C; ++C)
    {
        // Each char is widened on its own, so only ASCII text and '~' give the intended code
        // units.
        Result.push_back(*C == '~' ? char16_t(0xA0) : char16_t(*C));
    }
    return Result;
}
}

// A default map answers 0 for any name, the code itself for any code, and null for custom glyphs
// and tiles.
TEST(QuorvinGlyphOverrides, DefaultIsEmptyAndLookupsFallBack)
{
    const FQuorvinGlyphOverrides Map;
    EXPECT_EQ(Map.CustomGlyphs.Num(), 0);
    EXPECT_EQ(Map.Tilesets.Num(), 0);
    EXPECT_EQ(Map.GlyphNameMap.Num(), 0);
    EXPECT_EQ(Map.GlyphCodeMap.Num(), 0);
    EXPECT_EQ(Map.GetGlyphByName(FName(TEXT("SPACE"))), 0);
    EXPECT_EQ(Map.GetGlyphCode(117), 117);
    EXPECT_EQ(Map.GetCustomGlyph(65), nullptr);
    EXPECT_EQ(Map.GetTile(500000), nullptr);
}

// FName comparison ignores case, so TIGER is found as tiger; the entry named None shares
// NAME_None, yet looking that up still gives 0, not 5.
TEST(QuorvinGlyphOverrides, NameLookupIgnoresNoneAndCase)
{
    FQuorvinGlyphOverrides Map = MakeMap({{TEXT("TIGER"), -7793}, {TEXT("None"), 5}}, {});
    EXPECT_EQ(Map.GetGlyphByName(FName(TEXT("tiger"))), -7793);
    EXPECT_EQ(Map.GetGlyphByName(NAME_None), 0);
    EXPECT_EQ(Map.GetGlyphByName(FName(TEXT("LION"))), 0);
}

// Adding to CustomGlyphs indexes nothing; Init builds the index from the list, and a later entry
// for the same code replaces an earlier one, so 65 resolves to the 0.75 entry.
TEST(QuorvinGlyphOverrides, InitIndexesCustomGlyphsLastOneWins)
{
    FQuorvinGlyphOverrides Map;
    Map.CustomGlyphs.Add(MakeCustomGlyph(65, 0.25f));
    Map.CustomGlyphs.Add(MakeCustomGlyph(66, 0.5f));
    Map.CustomGlyphs.Add(MakeCustomGlyph(65, 0.75f));
    EXPECT_EQ(Map.GetCustomGlyph(65), nullptr) << "nothing is indexed before Init";
    Map.Init();
    ASSERT_NE(Map.GetCustomGlyph(65), nullptr);
    EXPECT_EQ(Map.GetCustomGlyph(65)->Scale, 0.75f);
    ASSERT_NE(Map.GetCustomGlyph(66), nullptr);
    EXPECT_EQ(Map.GetCustomGlyph(66)->Scale, 0.5f);
    EXPECT_EQ(Map.GetCustomGlyph(67), nullptr);

    // Init again after an edit indexes the list as it now stands.
    Map.CustomGlyphs.RemoveAt(1);
    // RemoveAt(1) drops the entry for 66, so after re-indexing 66 is no longer found.
    Map.Init();
    EXPECT_EQ(Map.GetCustomGlyph(66), nullptr);
}

// The maps are asked in list order: for SPACE the first answers 32; for ZERO the first answers 0,
// which counts as no answer, so the second gives 48; DIAMOND exists only in the second.
TEST(QVGlyphUtils, ListLookupsTakeTheFirstMapThatAnswers)
{
    TArray<FQuorvinGlyphOverrides> List;
    List.Add(MakeMap({{TEXT("SPACE"), 32}, {TEXT("ZERO"), 0}}, {{117, 117}, {108, 600}}));
    List.Add(MakeMap({{TEXT("SPACE"), 160}, {TEXT("ZERO"), 48}, {TEXT("DIAMOND"), 9670}}, {{117, 500000}, {108, 700}}));
    List[0].CustomGlyphs.Add(MakeCustomGlyph(1000, 0.5f));
    List[1].CustomGlyphs.Add(MakeCustomGlyph(1000, 0.25f));
    List[1].CustomGlyphs.Add(MakeCustomGlyph(2000, 1.0f));
    List[0].Init();
    List[1].Init();

    EXPECT_EQ(QVGlyphUtils::GetGlyphByName(List, FName(TEXT("SPACE"))), 32);
    EXPECT_EQ(QVGlyphUtils::GetGlyphByName(List, FName(TEXT("ZERO"))), 48) << "a zero answer does not count";
    EXPECT_EQ(QVGlyphUtils::GetGlyphByName(List, FName(TEXT("DIAMOND"))), 9670);
    EXPECT_EQ(QVGlyphUtils::GetGlyphByName(List, FName(TEXT("CLUB"))), 0);
    EXPECT_EQ(QVGlyphUtils::GetGlyphByName(List, NAME_None), 0);

    EXPECT_EQ(QVGlyphUtils::GetGlyphCode(List, 117), 500000) << "an identity replacement does not count";
    // The first map turns 108 into 600, so the second map's 700 is never reached; 99 is mapped
    // nowhere and comes back unchanged, as does any code looked up in an empty list.
    EXPECT_EQ(QVGlyphUtils::GetGlyphCode(List, 108), 600);
    EXPECT_EQ(QVGlyphUtils::GetGlyphCode(List, 99), 99);
    EXPECT_EQ(QVGlyphUtils::GetGlyphCode(TArray<FQuorvinGlyphOverrides>(), 117), 117);

    // Custom glyphs come from the first map that has the code: 1000 is in both and resolves to the
    // first map's 0.5, while 2000 is only in the second.
    ASSERT_NE(QVGlyphUtils::GetCustomGlyph(List, 1000), nullptr);
    EXPECT_EQ(QVGlyphUtils::GetCustomGlyph(List, 1000)->Scale, 0.5f);
    ASSERT_NE(QVGlyphUtils::GetCustomGlyph(List, 2000), nullptr);
    EXPECT_EQ(QVGlyphUtils::GetCustomGlyph(List, 2000)->Scale, 1.0f);
    EXPECT_EQ(QVGlyphUtils::GetCustomGlyph(List, 3000), nullptr);
    // Neither map has tilesets, so even a remapped code finds no tile.
    EXPECT_EQ(QVGlyphUtils::GetTile(List, 500000), nullptr);
}

TEST(QVGlyphUtils, CodePage437MatchesTheCLibraryAbove0x7F)
{
    // Only the upper half is compared with iconv; below 0x80 the expected values differ from the C
    // library's and are checked separately.
    iconv_t Converter = iconv_open("UTF-32BE", "CP437");
    // An ASSERT failure returns before iconv_close, but it only fires when there is no converter
    // to close.
    ASSERT_NE(Converter, iconv_t(-1)) << "the C library has no CP437 converter";
    for (int32 Byte = 0x80; Byte <= 0xFF; ++Byte)
    {
        EXPECT_EQ(uint32(QVGlyphUtils::CodePage437ToUnicode(uint16(Byte))), ConvertWithIconv(Converter, uint8(Byte)))
            << "byte 0x" << std::hex << Byte;
    }
    iconv_close(Converter);
}

TEST(QVGlyphUtils, CodePage437ShowsThePCGraphicsForControlCodes)
{
    // The IBM PC's graphic symbols for 0x01 to 0x1F.
    const uint16 Graphics[32] = {
        0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
        0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
        0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    };
    // Code 0 stays 0, and codes 1 to 31 take the table's graphic symbols.
    for (int32 Code = 0; Code < 32; ++Code)
    {
        EXPECT_EQ(QVGlyphUtils::CodePage437ToUnicode(uint16(Code)), Graphics[Code]) << "code " << Code;
    }
    // Printable ASCII passes through unchanged.
    for (int32 Code = 0x20; Code < 0x7F; ++Code)
    {
        EXPECT_EQ(QVGlyphUtils::CodePage437ToUnicode(uint16(Code)), Code);
    }
    EXPECT_EQ(QVGlyphUtils::CodePage437ToUnicode(0x7F), 0x2302);
    EXPECT_EQ(QVGlyphUtils::CodePage437ToUnicode(0xFF), 0x00A0);
    // Values above 0xFF are not code page bytes and come back unchanged.
    EXPECT_EQ(QVGlyphUtils::CodePage437ToUnicode(300), 300);
    EXPECT_EQ(QVGlyphUtils::CodePage437ToUnicode(0xFFFF), 0xFFFF);
}

TEST(QVBlockLetterFont, BuiltInFontShape)
{
    // Each glyph's art fits a 15 by 12 cell; the 92 glyphs are the space, 26 capitals, 26 small
    // letters and the 39 characters of the string below.
    const FQVBlockLetterFont Font = FQVBlockLetterFont::MakeASCIIBlock();
    EXPECT_EQ(Font.Name, FName(TEXT("ASCIIBlock")));
    EXPECT_EQ(Font.FontName, FString(TEXT("Brickwork")));
    EXPECT_EQ(Font.GlyphWidth, 15);
    EXPECT_EQ(Font.GlyphHeight, 12);
    EXPECT_EQ(Font.GlyphArt.Num(), 92);

    std::vector<int32> Expected{32};
    for (int32 C = 'A'; C <= 'Z'; ++C)
    {
        Expected.push_back(C);
    }
    for (int32 C = 'a'; C <= 'z'; ++C)
    {
        Expected.push_back(C);
    }
    for (const char C : std::string("1234567890!?[](){}/\\|$#%`'\".,:;+-=&@*_~"))
    {
        Expected.push_back(C);
    }
    // Comparing the iteration order checks that the space comes first, then A to Z, a to z, and
    // then the string's characters in order.
    std::vector<int32> Order;
    for (const auto& Pair : Font.GlyphArt)
    {
        Order.push_back(Pair.Key);
    }
    EXPECT_EQ(Order, Expected);

    // A default font has no name, no art and zero size.
    const FQVBlockLetterFont Empty;
    EXPECT_TRUE(Empty.Name.IsNone());
    EXPECT_TRUE(Empty.FontName.IsEmpty());
    EXPECT_EQ(Empty.GlyphWidth, 0);
    EXPECT_EQ(Empty.GlyphArt.Num(), 0);
}

// Every glyph of the built-in art follows the format the block-letter drawing relies on.
TEST(QVBlockLetterFont, EveryGlyphIsWellFormed)
{
    // Ink lists every character the art may use besides space and no-break space.
    const std::set<char16_t> Ink{u'#', u'\'', u',', u'/', u'P', u'\\', u'^', u'b', u'd', u'q', u'~'};
    // Only these glyphs begin with an empty row; every other glyph has art in its first row.
    const std::set<int32> StartingWithEmptyRow{'g', 'j', '.', ','};
    const FQVBlockLetterFont Font = FQVBlockLetterFont::MakeASCIIBlock();
    for (const auto& Pair : Font.GlyphArt)
    {
        SCOPED_TRACE(testing::Message() << "glyph " << Pair.Key << " '" << char(Pair.Key) << "'");
        const std::vector<std::u16string> Rows = RowsOf(Pair.Value);
        // The space fills the full 12-row height; every other glyph has 3 to 11 rows.
        if (Pair.Key == 32)
        {
            EXPECT_EQ(Rows.size(), 12u);
        }
        else
        {
            EXPECT_GE(Rows.size(), 3u);
            EXPECT_LE(Rows.size(), 11u);
        }
        // Stops this glyph's checks before front() is read on an empty vector.
        ASSERT_FALSE(Rows.empty());
        EXPECT_EQ(Rows.front().empty(), StartingWithEmptyRow.count(Pair.Key) == 1);
        bool bHasInk = false;
        for (const std::u16string& Line : Rows)
        {
            // Empty rows carry no width; every other row must be exactly the 15-cell glyph width.
            if (Line.empty())
            {
                continue;
            }
            EXPECT_EQ(Line.size(), 15u);
            for (const char16_t Character : Line)
            {
                const bool bBlank = Character == u' ' || Character == char16_t(0xA0);
                EXPECT_TRUE(bBlank || Ink.count(Character) == 1) << "character " << int(Character);
                bHasInk = bHasInk || !bBlank;
            }
        }
        // The space is the only glyph with no ink.
        EXPECT_EQ(bHasInk, Pair.Key != 32);
    }
}

TEST(QVBlockLetterFont, FindASCIIBlockGlyph)
{
    // The space is twelve rows of fifteen plain spaces.
    const FString* Space = FQVBlockLetterFont::FindASCIIBlockGlyph(FName(TEXT("ASCIIBlock")), 32);
    ASSERT_NE(Space, nullptr);
    const std::vector<std::u16string> SpaceRows = RowsOf(*Space);
    EXPECT_EQ(SpaceRows, std::vector<std::u16string>(12, std::u16string(15, u' ')));

    const FString* A = FQVBlockLetterFont::FindASCIIBlockGlyph(FName(TEXT("ASCIIBlock")), 65);
    ASSERT_NE(A, nullptr);
    const std::vector<std::u16string> ExpectedA{
        Row("    d#########'"), Row("   ,#########P "), Row("   d###'~d###' "), Row("~ ,#########P  "),
        Row("  d#########'  "), Row("~,###P~,###P~~~"), Row(" d###' d###' ~~"), Row(",###P ,###P ~~~"),
    };
    EXPECT_EQ(RowsOf(*A), ExpectedA);

    const FString* G = FQVBlockLetterFont::FindASCIIBlockGlyph(FName(TEXT("ASCIIBlock")), 'g');
    ASSERT_NE(G, nullptr);
    const std::vector<std::u16string> ExpectedG{
        Row(""), Row("    d#######'  "), Row("  ,###P ,###P  "), Row("  d###'~d###'  "), Row("  ,########P   "),
        Row("       d###'   "), Row(",#########P    "), Row("d########'     "), Row("               "),
    };
    EXPECT_EQ(RowsOf(*G), ExpectedG);

    // Characters the font lacks, the delete code and codes beyond ASCII all give null.
    EXPECT_EQ(FQVBlockLetterFont::FindASCIIBlockGlyph(FName(TEXT("ASCIIBlock")), '<'), nullptr);
    EXPECT_EQ(FQVBlockLetterFont::FindASCIIBlockGlyph(FName(TEXT("ASCIIBlock")), 127), nullptr);
    EXPECT_EQ(FQVBlockLetterFont::FindASCIIBlockGlyph(FName(TEXT("ASCIIBlock")), 0xE9), nullptr);
    // NAME_None returns the same stored art as the built-in font's name, so it selects that font.
    EXPECT_EQ(FQVBlockLetterFont::FindASCIIBlockGlyph(FName(TEXT("ASCIIBlock")), 'Q'),
              FQVBlockLetterFont::FindASCIIBlockGlyph(NAME_None, 'Q'));
}

TEST(QVBlockLetterFont, AddSpaceGlyph)
{
    FQVBlockLetterFont Font;
    // Builds Rows lines of Width spaces, each ending in a line feed.
    Font.AddSpaceGlyph(3, 2);
    ASSERT_NE(Font.FindGlyph(32), nullptr);
    EXPECT_EQ(*Font.FindGlyph(32), FString(TEXT("   \n   \n")));
    // A second call replaces the first, and zero rows give an empty string; no other code gets
    // art.
    Font.AddSpaceGlyph(4, 0);
    EXPECT_TRUE(Font.FindGlyph(32)->IsEmpty());
    EXPECT_EQ(Font.FindGlyph(33), nullptr);
}

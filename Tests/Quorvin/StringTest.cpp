/*
 * Tests for the cell type, the styled string and the two glyph containers. The main contrast is
 * that FQVGlyphString drops every code below 32 except line feed (10) and keeps per-line lengths
 * in step with its glyphs, while FQVGlyphArray stores every code as given. Local helpers turn char
 * text into glyphs and back, and rebuild line bookkeeping from the glyphs alone. A randomized test
 * replays edits against a std::vector model and checks both after each step. A table test fixes
 * the word-wrap layout.
 */
#include "CellBuffer/QuorvinCell.h"
#include "String/QVGlyphString.h"
#include "String/QuorvinString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{
// Copies into a std::vector so gtest can compare and print the contents directly.
std::vector<int32> ToVector(const TArray<int32>& Array)
{
    return std::vector<int32>(Array.begin(), Array.end());
}

// Each char up to the NUL terminator becomes one glyph; FQVGlyphArray::Append keeps every code, so
// nothing is filtered here.
FQVGlyphArray GlyphsOf(const char* Text)
{
    FQVGlyphArray Array;
    for (const char* C = Text; *C; ++C)
    {
        Array.Append(int32(*C));
    }
    return Array;
}

// Narrows each glyph to a char, so the result is only meaningful for the ASCII glyphs these tests
// use.
std::string TextOf(const FQVGlyphArray& Array)
{
    std::string Text;
    for (const int32 Glyph : Array.Glyphs)
    {
        Text += char(Glyph);
    }
    return Text;
}

// Recomputes the bookkeeping of a glyph string from its glyphs alone.
void ExpectBookkeepingMatchesRecount(const FQVGlyphString& String)
{
    // Starts with one zero-length line because even an empty string has one line; each line feed
    // opens a new entry, so "ab\n" gives {2, 0}.
    std::vector<int32> Lines{0};
    int32 LineFeeds = 0;
    for (const int32 Glyph : String.Glyphs)
    {
        // An ASSERT here returns only from this helper, which is why the random-edit test checks
        // HasFailure after calling it.
        ASSERT_TRUE(Glyph == 10 || Glyph >= 32) << "stored glyph " << Glyph;
        if (Glyph == 10)
        {
            ++LineFeeds;
            Lines.push_back(0);
        }
        else
        {
            ++Lines.back();
        }
    }
    EXPECT_EQ(String.NumLineFeeds, LineFeeds);
    EXPECT_EQ(ToVector(String.LineLengths), Lines);
    // Lines never empties, so max_element always points at a real entry.
    EXPECT_EQ(String.MaxLineLength, *std::max_element(Lines.begin(), Lines.end()));
}
}

TEST(QuorvinCell, DefaultsResetAndHelpers)
{
    FQuorvinCell Cell;
    EXPECT_TRUE(Cell.bEmpty);
    EXPECT_EQ(Cell.Glyph, 0);
    EXPECT_EQ(Cell.CellStyle, EQuorvinCellStyle::Normal);
    EXPECT_EQ(Cell.FontName, FName(TEXT("DEFAULT")));
    EXPECT_EQ(Cell.BGColor, FLinearColor(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Cell.FGColor, FLinearColor(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Cell.Brightness, 1.0f);
    EXPECT_EQ(Cell.ZIndex, 0);
    EXPECT_EQ(Cell.ScreenObjectID.GetID(), -1);
    EXPECT_FALSE(Cell.HasGlyph());

    Cell.bEmpty = false;
    Cell.Glyph = 32;
    Cell.CellStyle = EQuorvinCellStyle::Invert;
    Cell.FontName = FName(TEXT("Bold"));
    Cell.BGColor = FLinearColor(1.0f, 0.0f, 0.0f, 1.0f);
    Cell.FGColor = FLinearColor(0.0f, 1.0f, 0.0f, 1.0f);
    Cell.Brightness = 0.5f;
    Cell.ZIndex = 7;
    Cell.ScreenObjectID = FQuorvinID(42);
    // Glyph 32 is a space, and it still counts as having a glyph.
    EXPECT_TRUE(Cell.IsSpace());
    EXPECT_TRUE(Cell.HasGlyph());
    // Invert toggles between Normal and Invert; calling it twice restores the style.
    Cell.Invert();
    EXPECT_EQ(Cell.CellStyle, EQuorvinCellStyle::Normal);
    Cell.Invert();
    EXPECT_EQ(Cell.CellStyle, EQuorvinCellStyle::Invert);

    // Reset restores every field except ZIndex and ScreenObjectID, which keep 7 and 42.
    Cell.Reset();
    EXPECT_TRUE(Cell.bEmpty);
    EXPECT_EQ(Cell.Glyph, 0);
    EXPECT_EQ(Cell.CellStyle, EQuorvinCellStyle::Normal);
    EXPECT_EQ(Cell.FontName, FName(TEXT("DEFAULT")));
    EXPECT_EQ(Cell.BGColor, FLinearColor(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Cell.FGColor, FLinearColor(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Cell.Brightness, 1.0f);
    EXPECT_EQ(Cell.ZIndex, 7);
    EXPECT_EQ(Cell.ScreenObjectID.GetID(), 42);
}

TEST(QVCellBlueprintInterface, MakeAndSetGlyph)
{
    UQVCellBlueprintInterface* Interface = GetMutableDefault<UQVCellBlueprintInterface>();
    const FLinearColor Background(0.1f, 0.2f, 0.3f, 1.0f);
    const FLinearColor Foreground(0.9f, 0.8f, 0.7f, 1.0f);

    // Only the first character of the text is used, so "Hi" yields 'H'.
    FQuorvinCell Cell = Interface->MakeQuorvinCell(TEXT("Hi"), EQuorvinCellStyle::Invert, FName(TEXT("Bold")),
                                                   Background, Foreground, 3);
    EXPECT_FALSE(Cell.bEmpty);
    EXPECT_EQ(Cell.Glyph, int32('H'));
    EXPECT_EQ(Cell.CellStyle, EQuorvinCellStyle::Invert);
    EXPECT_EQ(Cell.FontName, FName(TEXT("Bold")));
    EXPECT_EQ(Cell.BGColor, Background);
    EXPECT_EQ(Cell.FGColor, Foreground);
    EXPECT_EQ(Cell.Brightness, 1.0f);
    EXPECT_EQ(Cell.ZIndex, 3);
    EXPECT_EQ(Cell.ScreenObjectID.GetID(), -1);

    // Empty text yields a space (32) and a non-empty cell rather than an empty one.
    const FQuorvinCell Blank = Interface->MakeQuorvinCell(FString(), EQuorvinCellStyle::Normal, NAME_None,
                                                          Background, Foreground, 0);
    EXPECT_EQ(Blank.Glyph, 32);
    EXPECT_FALSE(Blank.bEmpty);

    Interface->SetGlyph(Cell, TEXT("xyz"));
    EXPECT_EQ(Cell.Glyph, int32('x'));
    // An empty string leaves the existing glyph unchanged.
    Interface->SetGlyph(Cell, FString());
    EXPECT_EQ(Cell.Glyph, int32('x'));
}

TEST(QuorvinString, Defaults)
{
    const FQuorvinString String;
    EXPECT_TRUE(String.String.IsEmpty());
    EXPECT_EQ(String.Style.CellStyle, EQuorvinCellStyle::Normal);
    EXPECT_EQ(String.Style.FontName, FName(TEXT("DEFAULT")));
    EXPECT_FALSE(String.Style.bUseCustomColors);
    EXPECT_EQ(String.Style.ForegroundColor, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(String.Style.BackgroundColor, FLinearColor(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(String.Style.Brightness, 1.0f);
}

// The string drops tab and carriage return, leaving 'a', 'b', 10, with line lengths {2, 0}; the
// array keeps all five codes.
TEST(QVGlyphString, FiltersControlCodesThatAGlyphArrayKeeps)
{
    const FString Text = TEXT("a\tb\r\n");
    FQVGlyphString String;
    String.Append(Text);
    EXPECT_EQ(ToVector(String.Glyphs), (std::vector<int32>{'a', 'b', 10}));
    EXPECT_EQ(String.NumLineFeeds, 1);
    EXPECT_EQ(ToVector(String.LineLengths), (std::vector<int32>{2, 0}));
    EXPECT_EQ(String.MaxLineLength, 2);

    FQVGlyphArray Array;
    Array.Append(Text);
    EXPECT_EQ(ToVector(Array.Glyphs), (std::vector<int32>{'a', '\t', 'b', '\r', '\n'}));

    // Negative and zero codes are filtered by the string (still 3 glyphs) but stored by the array
    // (5 becomes 7).
    String.Append(-5);
    String.Append(0);
    EXPECT_EQ(String.Glyphs.Num(), 3);
    Array.Append(-5);
    Array.Append(0);
    EXPECT_EQ(Array.Glyphs.Num(), 7);
    EXPECT_EQ(Array.Glyphs.Last(), 0);
}

TEST(QVGlyphString, PrependRemoveTrailingNewLineAndConversions)
{
    FQVGlyphString String(FString(TEXT("ab\n")));
    // Returns true only when the last glyph is a line feed; it also removes that line's entry, so
    // {2, 0} becomes {2}.
    EXPECT_TRUE(String.RemoveTrailingNewLine());
    EXPECT_EQ(ToVector(String.Glyphs), (std::vector<int32>{'a', 'b'}));
    EXPECT_EQ(ToVector(String.LineLengths), (std::vector<int32>{2}));
    EXPECT_FALSE(String.RemoveTrailingNewLine());
    EXPECT_FALSE(FQVGlyphString().RemoveTrailingNewLine());

    // A leading line feed adds an empty first line, giving {0, 2}.
    String.Prepend(10);
    EXPECT_EQ(ToVector(String.Glyphs), (std::vector<int32>{10, 'a', 'b'}));
    EXPECT_EQ(ToVector(String.LineLengths), (std::vector<int32>{0, 2}));
    // 'z' lengthens the first line to 1; glyph 9 is filtered, so the lengths stay {1, 2}.
    String.Prepend('z');
    String.Prepend(9);
    EXPECT_EQ(ToVector(String.LineLengths), (std::vector<int32>{1, 2}));

    FQuorvinString Styled;
    Styled.String = TEXT("hi\n");
    Styled.Style.ForegroundColor = FLinearColor(1.0f, 0.0f, 0.0f, 1.0f);
    const FQVGlyphString FromStyled(Styled);
    EXPECT_EQ(FromStyled.Style.ForegroundColor, Styled.Style.ForegroundColor);
    const FQuorvinString Back = FromStyled.ToQuorvinString();
    EXPECT_EQ(Back.String, FString(TEXT("hi\n")));
    EXPECT_EQ(Back.Style.ForegroundColor, Styled.Style.ForegroundColor);

    // Conversions from a glyph array and from one glyph go through the filter.
    FQVGlyphArray Raw;
    // 7 and -1 fall below 32 and are dropped; 600000 is kept because only codes below 32 other
    // than 10 are filtered.
    Raw.Glyphs = {'a', 7, -1, 10, 600000};
    const FQVGlyphString FromRaw(Raw);
    EXPECT_EQ(ToVector(FromRaw.Glyphs), (std::vector<int32>{'a', 10, 600000}));
    // The single-glyph constructor filters too, so code 3 gives an empty string.
    EXPECT_EQ(FQVGlyphString(int32(3)).Glyphs.Num(), 0);

    // Set keeps the style; Reset restores it.
    FQVGlyphString Kept(Styled);
    // Set replaces the glyphs and recomputes lengths but leaves the custom foreground color.
    Kept.Set(TEXT("xyz"));
    EXPECT_EQ(Kept.Style.ForegroundColor, Styled.Style.ForegroundColor);
    EXPECT_EQ(ToVector(Kept.LineLengths), (std::vector<int32>{3}));
    // Reset clears the glyphs, sets LineLengths back to {0} and restores the default white
    // foreground.
    Kept.Reset();
    EXPECT_EQ(Kept.Style.ForegroundColor, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Kept.Glyphs.Num(), 0);
    EXPECT_EQ(ToVector(Kept.LineLengths), (std::vector<int32>{0}));
}

TEST(QVGlyphArray, ToStringKeepsTheLow16Bits)
{
    FQVGlyphArray Array;
    // Low 16 bits: 0x1F600 becomes 0xF600 and -1 becomes 0xFFFF, while 0x10000 and 0 both reduce
    // to 0.
    Array.Glyphs = {'A', 10, 0x1F600, -1, 0x10000, 0};
    const FString Text = Array.ToString();
    ASSERT_EQ(Text.Len(), 6);
    EXPECT_EQ(Text[0], TCHAR('A'));
    EXPECT_EQ(Text[1], TCHAR('\n'));
    EXPECT_EQ(Text[2], TCHAR(0xF600));
    EXPECT_EQ(Text[3], TCHAR(0xFFFF));
    // Codes whose low 16 bits are 0 cannot become NUL inside a string.
    EXPECT_EQ(Text[4], TCHAR(0xFFFD));
    EXPECT_EQ(Text[5], TCHAR(0xFFFD));

    // The two-array constructor concatenates its operands in order.
    const FQVGlyphArray Joined(GlyphsOf("ab"), GlyphsOf("cd"));
    EXPECT_EQ(TextOf(Joined), "abcd");
}

// Random edits, checked after each against a recount of the glyphs and a model of the text.
TEST(QVGlyphString, BookkeepingMatchesARecountAfterRandomEdits)
{
    // A fixed seed makes every run replay the same edit sequence, so a failure can be reproduced.
    std::mt19937 Random(12345);
    // Mixes kept codes (10, 32, letters, 127, 0x1F600) with filtered ones; 10 appears twice so
    // line feeds come up more often.
    const int32 Alphabet[] = {10, 10, 32, 'a', 'b', 0, 9, 13, -7, 31, 0x1F600, 127};
    auto PickGlyph = [&]() { return Alphabet[std::uniform_int_distribution<int>(0, 11)(Random)]; };
    // Mirrors the string's filter rule so the model keeps exactly what the string should keep.
    auto Keeps = [](int32 Glyph) { return Glyph == 10 || Glyph >= 32; };

    for (int32 Run = 0; Run < 200; ++Run)
    {
        FQVGlyphString String;
        std::vector<int32> Model;
        for (int32 Step = 0; Step < 60; ++Step)
        {
            // 0–3 append and 4–5 prepend one glyph, 6 appends a four-char string, and 7 removes a
            // newline. 8 runs Set only on steps divisible by 20. Otherwise 8 and 9 Reset only on
            // steps divisible by 25, so step 0 with 8 runs Set.
            const int Operation = std::uniform_int_distribution<int>(0, 9)(Random);
            if (Operation <= 3)
            {
                const int32 Glyph = PickGlyph();
                String.Append(Glyph);
                if (Keeps(Glyph))
                {
                    Model.push_back(Glyph);
                }
            }
            else if (Operation <= 5)
            {
                const int32 Glyph = PickGlyph();
                String.Prepend(Glyph);
                if (Keeps(Glyph))
                {
                    Model.insert(Model.begin(), Glyph);
                }
            }
            else if (Operation == 6)
            {
                FString Text;
                for (int32 I = 0; I < 4; ++I)
                {
                    // A string holds no NUL.
                    const int32 Glyph = FMath::Max(PickGlyph() & 0xFFFF, 1);
                    Text.AppendChar(TCHAR(Glyph));
                    if (Keeps(Glyph))
                    {
                        Model.push_back(Glyph);
                    }
                }
                String.Append(Text);
            }
            else if (Operation == 7)
            {
                const bool bRemoved = String.RemoveTrailingNewLine();
                // Removal is expected only when the model ends in a line feed, which also covers
                // the empty case.
                const bool bExpected = !Model.empty() && Model.back() == 10;
                EXPECT_EQ(bRemoved, bExpected);
                if (bExpected)
                {
                    Model.pop_back();
                }
            }
            else if (Operation == 8 && Step % 20 == 0)
            {
                String.Set(TEXT("x\ny"));
                Model = {'x', 10, 'y'};
            }
            else if (Step % 25 == 0)
            {
                String.Reset();
                Model.clear();
            }
            ASSERT_EQ(ToVector(String.Glyphs), Model) << "run " << Run << " step " << Step;
            ExpectBookkeepingMatchesRecount(String);
            // Stops at the first failure instead of printing thousands of follow-on mismatches; it
            // also catches ASSERT failures inside the helper.
            if (testing::Test::HasFailure())
            {
                return;
            }
        }
    }
}

TEST(QVGlyphArray, ParseIntoWrappedLinesTable)
{
    struct FCase
    {
        const char* Text;
        int32 Width;
        std::vector<std::string> Lines;
    };
    // In these cases a trailing empty line follows whenever the last line reaches or passes the
    // width: "abcdef" at 3 ends with "", but "abcdefgh" ends with "gh". Width 0 and empty text
    // give no lines at all. Line feeds end a line without appearing in its text.
    const FCase Cases[] = {
        {"hello world", 5, {"hello", " world", ""}},
        {"ab cd", 4, {"ab ", "cd"}},
        {"abcdef", 3, {"abc", "def", ""}},
        {"abc", 0, {}},
        {"", 5, {}},
        {"a\nb", 5, {"a", "b"}},
        {"ab\n", 5, {"ab", ""}},
        {"a b c", 10, {"a b c"}},
        // Spaces stay on the line they follow, even past the width.
        {"ab    cd", 3, {"ab    ", "cd"}},
        // A word reaching the width joins the current line even when that line already holds a
        // space, so the line grows past the width.
        {"ab cd", 2, {"ab", " cd", ""}},
        {"a b", 1, {"a", " b", ""}},
        {"a bcd", 3, {"a ", "bcd", ""}},
        // A pending word that overflows moves to a new line.
        {"abc de", 4, {"abc ", "de"}},
        {"ab cde f", 4, {"ab ", "cde ", "f"}},
        {"abcdefgh", 3, {"abc", "def", "gh"}},
    };
    for (const FCase& Case : Cases)
    {
        // Labels any failure with the case's text and width, since one test covers the whole
        // table.
        SCOPED_TRACE(testing::Message() << "\"" << Case.Text << "\" at width " << Case.Width);
        FQVGlyphString String;
        for (const char* C = Case.Text; *C; ++C)
        {
            // Built through the filtering single-glyph Append; every char in the table is
            // printable or a line feed, so none is dropped.
            String.Append(int32(*C));
        }
        const TArray<FQVGlyphArray> Lines = String.ParseIntoWrappedLines(Case.Width);
        std::vector<std::string> Texts;
        for (const FQVGlyphArray& Line : Lines)
        {
            Texts.push_back(TextOf(Line));
        }
        EXPECT_EQ(Texts, Case.Lines);
    }
}

// Text elements and their fragments in a scene: measured sizes for every wrap mode, drawing of
// fragments with their styles, inversion and filters, and the cached heights.

#include "ElementTextTestFixture.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "ScreenObjects/Elements/QVTextFrag.h"
#include "Support/QVTestFiltersAndGadgets.h"

namespace
{
using FTextElementTest = FQVElementTextTest;

// One row of the size table: the text, its wrap mode, inner width and margin, and the absolute
// size the element must have after a walk; Name only labels a failure.
struct FSizeCase
{
    const TCHAR* Name;
    const TCHAR* Text;
    EQuorvinTextWrapMode Mode;
    /** Inner width (0: Auto, clamped to the 20 columns of the terminal). */
    int32 Width;
    FQVIntMargin Margin;
    // Columns by rows, margins included: "ab\ncd" with a margin of one on each side is 2 + 2 wide
    // and 2 + 2 high.
    FIntPoint Expected;
};
}

TEST_F(FTextElementTest, MeasuresItsSizeForEveryWrapModeWithMargins)
{
    const FQVIntMargin None(0, 0, 0, 0);
    // One cell on every side adds two to each dimension, and inside the 20 clamped columns it
    // leaves 18 to wrap in: 25 glyphs then take two rows, four with the margins.
    const FQVIntMargin One(1, 1, 1, 1);
    // Worked rows: empty text is still one row high; 25 glyphs clamped to 20 columns take two rows
    // in Character mode but one in None; "abcde\n" at width 2 is three rows of glyphs plus the
    // empty line after the line feed; "aaa bbb ccc" by word at width 4 is three rows, so 6 by 5
    // with the margins.
    const FSizeCase Cases[] = {
        {TEXT("no text, character"), TEXT(""), EQuorvinTextWrapMode::Character, 0, None, {0, 1}},
        {TEXT("no text, word"), TEXT(""), EQuorvinTextWrapMode::Word, 0, None, {0, 1}},
        {TEXT("no text, none"), TEXT(""), EQuorvinTextWrapMode::None, 0, None, {0, 1}},
        {TEXT("long line clamped, character"), TEXT("aaaaaaaaaaaaaaaaaaaaaaaaa"), EQuorvinTextWrapMode::Character, 0, None, {20, 2}},
        {TEXT("long line clamped, none"), TEXT("aaaaaaaaaaaaaaaaaaaaaaaaa"), EQuorvinTextWrapMode::None, 0, None, {20, 1}},
        {TEXT("words"), TEXT("aaa bbb ccc ddd eee fff"), EQuorvinTextWrapMode::Word, 0, None, {20, 2}},
        {TEXT("margins narrow the wrap width"), TEXT("aaaaaaaaaaaaaaaaaaaaaaaaa"), EQuorvinTextWrapMode::Character, 0, One, {20, 4}},
        {TEXT("margins around short text"), TEXT("ab\ncd"), EQuorvinTextWrapMode::None, 0, One, {4, 4}},
        {TEXT("a line of exactly the width is one row"), TEXT("abcd\nxy"), EQuorvinTextWrapMode::Character, 4, None, {4, 2}},
        {TEXT("five and zero glyphs at width 2"), TEXT("abcde\n"), EQuorvinTextWrapMode::Character, 2, None, {2, 4}},
        {TEXT("word wrap at a fixed width"), TEXT("aaa bbb ccc"), EQuorvinTextWrapMode::Word, 4, One, {6, 5}},
    };
    // Each case builds a new element, so no height cached for an earlier case can answer for this
    // one.
    for (const FSizeCase& Case : Cases)
    {
        UQVTextElement* Text = AddElement<UQVTextElement>();
        SizeTo(Text, Case.Width);
        Text->SetMargin(Case.Margin);
        Text->SetWrapMode(Case.Mode);
        Text->AddText(FString(Case.Text));
        // Sizes are read only after a walk, which is where the element is measured.
        Walk();
        EXPECT_EQ(Text->GetAbsoluteSize(), Case.Expected) << FString(Case.Name).ToUTF8();
        Text->MakeOrphan();
    }
}

// Under an Auto-sized parent, the same 25 glyphs that the 20-column terminal clamps to two rows
// stay on one row, 25 wide.
TEST_F(FTextElementTest, AnAutoSizedParentDoesNotClampTheWidth)
{
    UQVRecordingScreenObject* Parent = AddChild(Screen, TEXT("P"));
    Parent->SetHorizontalSizingMode(EQuorvinSizingMode::Auto);
    UQVTextElement* Text = AddElement<UQVTextElement>(Parent);
    SizeTo(Text, 0);
    Text->AddText(TEXT("aaaaaaaaaaaaaaaaaaaaaaaaa"));
    Walk();
    EXPECT_EQ(Text->GetAbsoluteSize(), FIntPoint(25, 1));
}

TEST_F(FTextElementTest, ChangingTheWrapModeDropsTheCachedHeights)
{
    UQVTextElement* Text = AddElement<UQVTextElement>();
    SizeTo(Text, 4);
    Text->SetWrapMode(EQuorvinTextWrapMode::Word);
    Text->AddText(TEXT("aaa bbb ccc"));
    Walk();
    // At width 4 each of the three words takes a row.
    EXPECT_EQ(Text->GetAbsoluteSize().Y, 3);
    // Measured in Character mode at a new width, then in Word mode at that width: the word height
    // measured at the old width must not come back.
    Text->SetFixedSize(FIntPoint(8, 1));
    Text->SetWrapMode(EQuorvinTextWrapMode::Character);
    Walk();
    // Eleven glyphs at width 8 are cut into rows of 8 and 3.
    EXPECT_EQ(Text->GetAbsoluteSize().Y, 2);
    Text->SetWrapMode(EQuorvinTextWrapMode::Word);
    Walk();
    // "aaa bbb" fills 7 of the 8 columns and "ccc" takes the second row; the stale word height
    // from width 4 would give 3.
    EXPECT_EQ(Text->GetAbsoluteSize().Y, 2);

    // The two heights share one cached width: measuring one at a new width drops the other.
    EXPECT_EQ(Text->CalcCharacterWrappedHeight(5), 3);
    // Width 7 replaces the cached width of 5, and "aaa bbb" fits exactly, so the height is two
    // rows.
    EXPECT_EQ(Text->CalcWordWrappedHeight(7), 2);
    // Eleven glyphs at width 7 make two rows, not the three that were cached for width 5.
    EXPECT_EQ(Text->CalcCharacterWrappedHeight(7), 2);
}

TEST_F(FTextElementTest, AppendedTextIsMeasuredAgain)
{
    // The width stays that of the longest line, so only a dropped cache shows the new row.
    UQVTextElement* Text = AddElement<UQVTextElement>();
    SizeTo(Text, 0);
    Text->AddText(TEXT("ab"));
    Walk();
    EXPECT_EQ(Text->GetAbsoluteSize(), FIntPoint(2, 1));
    // The new line is no longer than "ab", so the width stays 2 and only the height shows whether
    // the text was measured again.
    Text->AppendText(TEXT("\ncd"));
    Walk();
    EXPECT_EQ(Text->GetAbsoluteSize(), FIntPoint(2, 2));
}

TEST_F(FTextElementTest, DrawsFragmentsOneAfterAnotherWithTheirStyles)
{
    UQVTextElement* Text = AddElement<UQVTextElement>();
    SizeTo(Text, 4);
    Text->SetForegroundColor(FLinearColor::Green);
    FQuorvinString Red;
    Red.String = TEXT("abcd\n");
    Red.Style.bUseCustomColors = true;
    Red.Style.ForegroundColor = FLinearColor::Red;
    Text->AddText(Red);
    // Only line feeds: not drawn, so it does not move the fragments after it.
    Text->AddText(TEXT("\n\n"));
    Text->AddText(TEXT("ef"));
    // AppendText extends the last fragment, so "g" and "h" join "ef" on the same row; the \x01 is
    // neither drawn nor counted, as the length of 8 and the returned string show.
    Text->AppendText(TEXT("g\x01h"));
    Frame();
    EXPECT_EQ(Grid(5, 3), TEXT("abcd.|efgh.|.....|"));
    EXPECT_EQ(Text->GetTextLen(), 8);
    // The three line feeds are counted apart from the eight glyphs.
    EXPECT_EQ(Text->GetNumLineFeeds(), 3);
    EXPECT_EQ(Text->GetTextAsString(), TEXT("abcd\n\n\nefgh"));

    const FQuorvinCell A = CellAt(0, 0);
    EXPECT_EQ(A.FGColor, FLinearColor::Red);
    // Each drawn cell carries the ID of the element that drew it.
    EXPECT_EQ(A.ScreenObjectID, Text->GetID());
    // Without custom colours a fragment takes the element's colour.
    EXPECT_EQ(CellAt(1, 1).FGColor, FLinearColor::Green);
    EXPECT_EQ(CellAt(0, 1).CellStyle, EQuorvinCellStyle::Normal);
}

TEST_F(FTextElementTest, InversionReachesEveryFragmentAndLaterText)
{
    UQVTextElement* Text = AddElement<UQVTextElement>();
    SizeTo(Text, 0);
    Text->AddText(TEXT("ab"));
    Text->AddText(TEXT("cd"));
    Text->Invert();
    Frame();
    EXPECT_EQ(CellAt(0, 0).CellStyle, EQuorvinCellStyle::Invert);
    EXPECT_EQ(CellAt(3, 0).CellStyle, EQuorvinCellStyle::Invert);

    // SetText swaps all the fragments for one new fragment, which takes on the inversion already
    // set on the element.
    UQVTextFrag* Frag = Text->SetText(TEXT("xy"));
    ASSERT_NE(Frag, nullptr);
    EXPECT_EQ(Frag->GetStyle().CellStyle, EQuorvinCellStyle::Invert);
    EXPECT_EQ(Text->GetTextFrags().Num(), 1);
    Frame();
    // No cells of the replaced "cd" are left in columns 2 and 3.
    EXPECT_EQ(Grid(4), TEXT("xy..|"));

    Text->SetInvert(false);
    Frame();
    EXPECT_EQ(CellAt(0, 0).CellStyle, EQuorvinCellStyle::Normal);
}

TEST_F(FTextElementTest, WordModeBreaksBetweenWordsAndCharacterModeAtTheEdge)
{
    UQVTextElement* Text = AddElement<UQVTextElement>();
    SizeTo(Text, 8);
    Text->SetWrapMode(EQuorvinTextWrapMode::Word);
    Text->AddText(TEXT("ab cdefgh"));
    Frame();
    // Nine glyphs overflow 8 columns: Word mode moves the whole word "cdefgh" down and keeps the
    // space at the end of the first row, while Character mode cuts after the eighth glyph.
    EXPECT_EQ(Grid(9, 2), TEXT("ab ......|cdefgh...|"));
    Text->SetWrapMode(EQuorvinTextWrapMode::Character);
    Frame();
    EXPECT_EQ(Grid(9, 2), TEXT("ab cdefg.|h........|"));
}

TEST_F(FTextElementTest, AFragmentsFilterActsOnlyOnItsCells)
{
    UQVTextElement* Text = AddElement<UQVTextElement>();
    SizeTo(Text, 0);
    Text->AddText(TEXT("ab"));
    UQVTextFrag* Second = Text->AddText(TEXT("cd"));
    UQVTagFilter* Filter = Second->AddNewFilter<UQVTagFilter>();
    Filter->Tag = 3;
    Frame();
    EXPECT_EQ(CellAt(1, 0).Glyph, 'b');
    // The tag filter turns each glyph of its own fragment into glyph * 10 + Tag; "ab" in the first
    // fragment stays untouched.
    EXPECT_EQ(CellAt(2, 0).Glyph, 'c' * 10 + 3);
    EXPECT_EQ(CellAt(3, 0).Glyph, 'd' * 10 + 3);

    // With the filter taken off the fragments and the render marked dirty, the next frame draws
    // the plain glyph again.
    Text->RemoveFilterFromTextFrags(Filter);
    Text->MarkRenderDirty();
    Frame();
    EXPECT_EQ(CellAt(2, 0).Glyph, 'c');
}

TEST_F(FTextElementTest, EmptiedTextLeavesNoOldCells)
{
    UQVTextElement* Text = AddElement<UQVTextElement>();
    SizeTo(Text, 0);
    Text->AddText(TEXT("ab"));
    Frame();
    EXPECT_EQ(Grid(3), TEXT("ab.|"));
    Text->SetText(TEXT(""));
    Frame();
    EXPECT_EQ(Grid(3), TEXT("...|"));

    Text->AddText(TEXT("cd"));
    Frame();
    Text->Reset();
    // Reset drops every fragment, not only their text.
    EXPECT_TRUE(Text->GetTextFrags().IsEmpty());
    EXPECT_EQ(Text->GetTextLen(), 0);
    Frame();
    EXPECT_EQ(Grid(3), TEXT("...|"));
}

TEST_F(FTextElementTest, WordModeWrapsSeveralFragmentsAsOneTextAndDrawsAllItMeasures)
{
    struct FCase
    {
        std::initializer_list<const TCHAR*> Fragments;
        const TCHAR* Drawn;
        int32 Height;
    };
    // At width 8, as one text: a word running over a fragment's end is one word, and a fragment
    // goes on in the row the one before it ended in.
    const FCase Cases[] = {
        {{TEXT("aaaaaa"), TEXT("bbbbbb")}, TEXT("aaaaaabb.|bbbb.....|.........|"), 2},
        {{TEXT("ab "), TEXT("cd"), TEXT("ef ghi")}, TEXT("ab cdef .|ghi......|.........|"), 2},
        {{TEXT("abc"), TEXT("\nde"), TEXT("f gh")}, TEXT("abc......|def gh...|.........|"), 2},
    };
    // Worked rows: "aaaaaa" + "bbbbbb" is one 12-glyph word, longer than the 8 columns, so it is
    // cut after "bb"; "ab ", "cd" and "ef ghi" read as "ab cdef ghi", where "ab cdef " fills the
    // row; in the third row the line feed opening "\nde" starts the second row, and "f gh" carries
    // on after "de".
    for (const FCase& Case : Cases)
    {
        UQVTextElement* Text = AddElement<UQVTextElement>();
        SizeTo(Text, 8);
        Text->SetWrapMode(EQuorvinTextWrapMode::Word);
        // The joined text only names the case in failure messages.
        FString All;
        for (const TCHAR* Fragment : Case.Fragments)
        {
            Text->AddText(Fragment);
            All += Fragment;
        }
        Frame();
        EXPECT_EQ(Grid(9, 3), Case.Drawn) << All.ToUTF8();
        // The measured height must equal the rows drawn, with no spare empty row.
        EXPECT_EQ(Text->GetAbsoluteSize().Y, Case.Height) << "measured as drawn: " << All.ToUTF8();
        Text->MakeOrphan();
        // A frame runs after orphaning, so the next case's grid starts without this case's cells.
        Frame();
    }
}

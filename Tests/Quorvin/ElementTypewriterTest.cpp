// Typewriter text in a scene, ticked with chosen frame times: printing speed, end pause and
// cursor, tags reported as printing reaches them, clearing, and pieces that cannot print.

#include "ElementTextTestFixture.h"
#include "ScreenObjects/Elements/QVTextDelayElement.h"
#include "ScreenObjects/Elements/QVTextDelayFrag.h"
#include "ScreenObjects/Elements/QVTextTagParser.h"

#include <limits>

namespace
{
// A scene fixture for typewriter elements that records what the element reports through its two
// delegates, so the tests can check when tags fire and how many glyphs each print adds.
class FTypewriterTest : public FQVElementTextTest
{
protected:
    // A typewriter of the given inner width with auto height; each tag name it reports goes into
    // Tags and each printed count into Printed, in call order.
    UQVTextDelayElement* MakeTypewriter(int32 Width = 10)
    {
        UQVTextDelayElement* Text = AddElement<UQVTextDelayElement>();
        SizeTo(Text, Width);
        Text->OnTagDelegate.BindLambda([this](const FName& Tag) { Tags.Add(Tag.ToString()); });
        Text->OnCharsPrintedDelegate.BindLambda([this](int32 Count) { Printed.Add(Count); });
        return Text;
    }

    // Delay settings with only the speed, end pause and cursor chosen. In the default speed mode
    // Speed is glyphs per second: 30 over a 0.1 s tick prints 3.
    static FQuorvinDrawDelayData Delay(float Speed, float EndPause = 0.0f, bool bCursor = false)
    {
        FQuorvinDrawDelayData Data;
        Data.DelaySpeed = Speed;
        Data.EndPauseTime = EndPause;
        Data.bDrawCursor = bCursor;
        return Data;
    }

    // A plain string with the default style; tags inside it are parsed out as soon as the piece is
    // added.
    static FQuorvinString Str(const TCHAR* Text)
    {
        FQuorvinString String;
        String.String = Text;
        return String;
    }

    TArray<FString> Tags;
    TArray<int32> Printed;
};
}

TEST_F(FTypewriterTest, PrintsAtItsSpeedThenPausesWithABlinkingCursor)
{
    UQVTextDelayElement* Text = MakeTypewriter(20);
    FQuorvinDrawDelayData Data = Delay(30.0f, 4.0f, true);
    Data.CursorBlinkRate = 0.5f;
    Text->AddText_WithDelay(Str(TEXT("abcdefghijklmno")), Data);

    Tick(0.1f);
    // 30 glyphs a second over 0.1 s is 3 glyphs, and while printing goes on the cursor shows as
    // '#' in the next cell.
    EXPECT_EQ(Text->GetNumCharsDrawn(), 3);
    EXPECT_TRUE(Text->IsDrawing());
    EXPECT_EQ(Grid(6), TEXT("abc#..|"));
    for (int32 Step = 0; Step < 4; ++Step)
    {
        Tick(0.1f);
    }
    // Five ticks of three glyphs print all fifteen, and each tick reports one count of 3.
    EXPECT_EQ(Text->GetNumCharsDrawn(), 15);
    // The glyphs are all printed, but the 4 s end pause has not passed yet.
    EXPECT_FALSE(Text->DrawComplete());
    EXPECT_EQ(Printed, (TArray<int32>{3, 3, 3, 3, 3}));
    // The end pause: the cursor blinks after the last glyph.
    Tick(0.25f);
    EXPECT_FALSE(Text->IsDrawing());
    EXPECT_EQ(Grid(17), TEXT("abcdefghijklmno#.|"));
    Tick(0.25f);
    EXPECT_EQ(Grid(17), TEXT("abcdefghijklmno..|"));
    // Sixteen ticks of 0.25 s add up to the 4 s end pause.
    for (int32 Step = 0; Step < 14; ++Step)
    {
        Tick(0.25f);
    }
    EXPECT_TRUE(Text->DrawComplete());
    // Once drawing is complete the cursor is not drawn, whatever its blink phase.
    Tick(0.25f);
    Tick(0.25f);
    EXPECT_EQ(Grid(17), TEXT("abcdefghijklmno..|"));
}

TEST_F(FTypewriterTest, FixedTimeTakesTheGivenSecondsWhateverTheLength)
{
    for (const TCHAR* Line : {TEXT("ab"), TEXT("abcdefghij")})
    {
        UQVTextDelayElement* Text = MakeTypewriter();
        FQuorvinDrawDelayData Data = Delay(2.0f);
        // In FixedTime mode Speed is the whole piece's time in seconds, 2 s for both lines, so
        // after 1 s half of each is printed: 1 of 2, and 5 of 10.
        Data.DelaySpeedMode = EQuorvinSpeedMode::FixedTime;
        Text->AddText_WithDelay(Str(Line), Data);
        Tick(1.0f);
        EXPECT_EQ(Text->GetNumCharsDrawn(), FCString::Strlen(Line) / 2) << FString(Line).ToUTF8();
        Tick(0.99f);
        // Only 1.99 s of the 2 s has passed.
        EXPECT_FALSE(Text->DrawComplete());
        Tick(0.02f);
        Tick(0.0f);
        EXPECT_TRUE(Text->DrawComplete()) << FString(Line).ToUTF8();
        Text->MakeOrphan();
    }
}

TEST_F(FTypewriterTest, ATagHoldsPrintingForOneTickWhenReached)
{
    UQVTextDelayElement* Text = MakeTypewriter();
    Text->AddText_WithDelay(Str(TEXT("abcde[/WAVE]fghijk")), Delay(11.0f));
    // The tag is taken out of the text: 18 characters less the 7 of "[/WAVE]" leave 11 glyphs, and
    // the tag sits after the fifth.
    EXPECT_EQ(Text->GetNumCharsToDraw(), 11);
    // 11 glyphs a second for 0.5 s is 5.5, so five glyphs print, ending exactly at the tag without
    // passing it.
    Tick(0.5f);
    EXPECT_EQ(Text->GetNumCharsDrawn(), 5);
    EXPECT_TRUE(Tags.IsEmpty());
    // The next print would go past the fifth glyph: the tag is reported and nothing is printed.
    Tick(0.2f);
    EXPECT_EQ(Tags, (TArray<FString>{TEXT("WAVE")}));
    EXPECT_EQ(Text->GetNumCharsDrawn(), 5);
    EXPECT_EQ(Grid(8), TEXT("abcde...|"));
    Tick(0.2f);
    EXPECT_EQ(Text->GetNumCharsDrawn(), 7);
    EXPECT_EQ(Tags.Num(), 1);
}

TEST_F(FTypewriterTest, TagsAtOnePositionComeOnSuccessiveTicksInTextOrder)
{
    UQVTextDelayElement* Text = MakeTypewriter();
    Text->AddText_WithDelay(Str(TEXT("ab[/ONE][/TWO]cdef")), Delay(10.0f));
    // The first tick's three glyphs would pass the two tags after "ab", so ONE is reported and
    // nothing prints, not even "ab".
    Tick(0.3f);
    EXPECT_EQ(Tags, (TArray<FString>{TEXT("ONE")}));
    Tick(0.3f);
    EXPECT_EQ(Tags, (TArray<FString>{TEXT("ONE"), TEXT("TWO")}));
    EXPECT_EQ(Text->GetNumCharsDrawn(), 0);
    Tick(0.3f);
    // With both tags reported, the tick prints 3 glyphs.
    EXPECT_EQ(Text->GetNumCharsDrawn(), 3);
}

TEST_F(FTypewriterTest, AppendingToAPieceKeepsItsTags)
{
    UQVTextDelayElement* Text = MakeTypewriter();
    Text->AddText_WithDelay(Str(TEXT("ab[/T]cd")), Delay(10.0f));
    Text->AppendText(TEXT("ef"));
    // The appended "ef" joins the piece's glyphs (4 + 2), and the tag stays after "ab".
    EXPECT_EQ(Text->GetNumCharsToDraw(), 6);
    Tick(0.6f);
    EXPECT_EQ(Tags, (TArray<FString>{TEXT("T")}));
    Tick(0.6f);
    // After the tick that the tag held, the next 0.6 s prints all six.
    EXPECT_EQ(Grid(7), TEXT("abcdef.|"));
}

TEST_F(FTypewriterTest, APieceCompletingInOneTickReportsEveryTagItPassed)
{
    UQVTextDelayElement* Text = MakeTypewriter();
    Text->AddText_WithDelay(Str(TEXT("a[/X]b\r[/Y]c[/END1][/END2]")), Delay(10.0f));
    // Ten glyphs' worth of time covers the whole three-glyph piece, so no tag holds it: every tag,
    // the two after the last glyph included, is reported in text order in that one tick, and the
    // \r is not drawn.
    Tick(1.0f);
    EXPECT_EQ(Tags, (TArray<FString>{TEXT("X"), TEXT("Y"), TEXT("END1"), TEXT("END2")}));
    EXPECT_TRUE(Text->DrawComplete());
    EXPECT_EQ(Grid(4), TEXT("abc.|"));
}

TEST_F(FTypewriterTest, APieceWithoutGlyphsCompletesWithItsTags)
{
    UQVTextDelayElement* Text = MakeTypewriter();
    Text->AddText_WithDelay(Str(TEXT("[/ONLY]")), Delay(10.0f));
    Text->AddText_WithDelay(Str(TEXT("")), Delay(10.0f));
    FQuorvinDrawDelayData Keep = Delay(10.0f);
    Keep.bClearOnStart = false;
    Text->AddText_WithDelay(Str(TEXT("xy")), Keep);
    // The tag-only piece reports its tag on the first tick; at speed 10 a 0.05 s tick is worth
    // half a glyph.
    Tick(0.05f);
    EXPECT_EQ(Tags, (TArray<FString>{TEXT("ONLY")}));
    Tick(0.05f);
    Tick(0.05f);
    Tick(0.05f);
    Tick(0.5f);
    // Neither the tag-only piece nor the empty one blocks the pieces after it: "xy" is printed and
    // the drawing completes.
    EXPECT_TRUE(Text->DrawComplete());
    EXPECT_EQ(Grid(3), TEXT("xy.|"));
}

TEST_F(FTypewriterTest, APieceThatCannotPrintStopsTheDrawing)
{
    UQVTextDelayElement* Text = MakeTypewriter();
    FQuorvinDrawDelayData Keep = Delay(10.0f);
    Keep.bClearOnStart = false;
    Text->AddText_WithDelay(Str(TEXT("ab")), Keep);
    // Speed 0 prints nothing, however long the piece is ticked.
    FQuorvinDrawDelayData Stuck = Delay(0.0f);
    Stuck.bClearOnStart = false;
    Text->AddText_WithDelay(Str(TEXT("cd")), Stuck);
    Text->AddText_WithDelay(Str(TEXT("ef")), Keep);
    for (int32 Step = 0; Step < 6; ++Step)
    {
        Tick(0.2f);
    }
    EXPECT_FALSE(Text->DrawComplete());
    // The current piece stays at the stuck second one.
    EXPECT_EQ(Text->GetCurrentFrag(), Text->GetDelayFrags()[1]);
    // The third piece printed in its place, but drawing stops at the piece with nothing printed.
    EXPECT_EQ(Text->GetDelayFrags()[2]->GetNumCharsDrawn(), 2);
    EXPECT_EQ(Grid(7), TEXT("ab.....|"));
}

TEST_F(FTypewriterTest, TextAddedWithoutDelayIsKeptButNeverDrawn)
{
    UQVTextDelayElement* Text = MakeTypewriter();
    FQuorvinDrawDelayData Keep = Delay(100.0f);
    Keep.bClearOnStart = false;
    // AddText adds text with no delay settings: it becomes part of the element's text, but only
    // the delayed pieces are printed.
    Text->AddText(TEXT("zz"));
    Text->AddText_WithDelay(Str(TEXT("ab")), Keep);
    Text->AddText(TEXT("yyyy"));
    Text->AddText_WithDelay(Str(TEXT("cd")), Keep);
    for (int32 Step = 0; Step < 4; ++Step)
    {
        Tick(1.0f);
    }
    // Only "ab" and "cd" print, side by side, with no gap where "yyyy" sits in the text.
    EXPECT_EQ(Grid(11), TEXT("abcd.......|"));
    EXPECT_EQ(Text->GetTextAsString(), TEXT("zzabyyyycd"));

    // Only such text: nothing is drawn, and what was drawn before goes.
    Text->Reset();
    Text->AddText(TEXT("zz"));
    Tick(1.0f);
    EXPECT_EQ(Grid(5), TEXT(".....|"));
}

TEST_F(FTypewriterTest, ClearingMidPiecePrintsOnFromTheTopLeft)
{
    UQVTextDelayElement* Text = MakeTypewriter();
    Text->AddText_WithDelay(Str(TEXT("abcdef")), Delay(10.0f));
    Tick(0.3f);
    EXPECT_EQ(Grid(7), TEXT("abc....|"));
    // Clearing removes the glyphs printed so far, and the rest of the piece prints on from the
    // top-left cell.
    Text->ClearPrintedText();
    // A zero-length tick redraws without printing anything.
    Tick(0.0f);
    EXPECT_EQ(Grid(7), TEXT(".......|"));
    Tick(0.3f);
    EXPECT_EQ(Grid(7), TEXT("def....|"));

    // Back to unprinted after a clear: nothing is counted or drawn below zero.
    Text->ResetDelay();
    // ResetDelay sets the drawn count back to zero, even after some glyphs were cleared.
    EXPECT_EQ(Text->GetNumCharsDrawn(), 0);
    Tick(0.0f);
    EXPECT_EQ(Grid(7), TEXT(".......|"));
    // At speed 10, 0.6 s would cover all six glyphs, but the cleared "abc" stays cleared and only
    // "def" shows.
    Tick(0.6f);
    EXPECT_EQ(Grid(7), TEXT("def....|"));
}

TEST_F(FTypewriterTest, AStartingPieceClearsTheFinishedOnes)
{
    UQVTextDelayElement* Text = MakeTypewriter();
    // At speed 100 each short piece finishes within one 0.1 s tick; both pieces keep the default
    // bClearOnStart.
    Text->AddText_WithDelay(Str(TEXT("abcd")), Delay(100.0f));
    Text->AddText_WithDelay(Str(TEXT("xy")), Delay(100.0f));
    Tick(0.1f);
    EXPECT_EQ(Grid(5), TEXT("abcd.|"));
    Tick(0.1f);
    Tick(0.1f);
    // When the second piece started, it removed the finished first piece from the element.
    EXPECT_EQ(Text->GetDelayFrags().Num(), 1);
    EXPECT_EQ(Text->GetTextAsString(), TEXT("xy"));
    // The longer text printed before leaves no cell behind.
    EXPECT_EQ(Grid(5), TEXT("xy...|"));
}

TEST_F(FTypewriterTest, WordModeWrapsThePrintedWordsAndMeasuresThem)
{
    UQVTextDelayElement* Text = MakeTypewriter(5);
    Text->SetWrapMode(EQuorvinTextWrapMode::Word);
    Text->AddText_WithDelay(Str(TEXT("abc defg hi")), Delay(100.0f));
    Tick(1.0f);
    // At width 5 by word, "abc " and "defg " each take a row with their trailing space, and "hi"
    // takes the third.
    EXPECT_EQ(Grid(6, 3), TEXT("abc ..|defg .|hi....|"));
    EXPECT_EQ(Text->GetAbsoluteSize().Y, 3);

    // A word as long as the width is cut after it.
    Text->SetText(TEXT(""));
    Text->AddText_WithDelay(Str(TEXT("abcdefg hi")), Delay(100.0f));
    Tick(1.0f);
    // "abcdefg" is longer than the 5 columns, so it is cut after "abcde", and "fg hi" fits on the
    // second row.
    EXPECT_EQ(Grid(6, 3), TEXT("abcde.|fg hi.|......|"));
    EXPECT_EQ(Text->GetAbsoluteSize().Y, 2);
}

TEST_F(FTypewriterTest, TheCursorAfterAFullRowIsInsideTheMeasuredHeight)
{
    // The cursor cell after the printed glyphs wraps like a glyph; the height counts its row.
    for (const TCHAR* Line : {TEXT("abc"), TEXT("abcd"), TEXT("abcdefgh")})
    {
        UQVTextDelayElement* Text = MakeTypewriter(4);
        Text->AddText_WithDelay(Str(Line), Delay(100.0f, 10.0f, true));
        Tick(1.0f);
        const int32 Len = FCString::Strlen(Line);
        const FString Expected = Len == 3   ? FString(TEXT("abc#|....|....|"))
                                 : Len == 4 ? FString(TEXT("abcd|#...|....|"))
                                            : FString(TEXT("abcd|efgh|#...|"));
        EXPECT_EQ(Grid(4, 3), Expected) << FString(Line).ToUTF8();
        // The height is Len / 4 + 1 in integer division: 3 glyphs give 1 row, 4 give 2 because the
        // cursor wraps, and 8 give 3.
        EXPECT_EQ(Text->GetAbsoluteSize().Y, Len / 4 + 1) << FString(Line).ToUTF8();
        Text->MakeOrphan();
        Frame();
    }
}

TEST_F(FTypewriterTest, WordModeWrapsAllPiecesAsOneTextAndDrawsAllItMeasures)
{
    UQVTextDelayElement* Text = MakeTypewriter(8);
    Text->SetWrapMode(EQuorvinTextWrapMode::Word);
    FQuorvinDrawDelayData Keep = Delay(100.0f);
    Keep.bClearOnStart = false;
    Text->AddText_WithDelay(Str(TEXT("aaaaaa")), Keep);
    // With bClearOnStart false, the two pieces form one 12-glyph word at width 8, cut after
    // "aaaaaabb" as in the plain text element.
    Text->AddText_WithDelay(Str(TEXT("bbbbbb")), Keep);
    for (int32 Step = 0; Step < 4; ++Step)
    {
        Tick(1.0f);
    }
    EXPECT_EQ(Grid(9, 3), TEXT("aaaaaabb.|bbbb.....|.........|"));
    // Two rows are measured, the same two that are drawn.
    EXPECT_EQ(Text->GetAbsoluteSize().Y, 2);
}

TEST_F(FTypewriterTest, NaNTimesDoNotStopThePrintingForGood)
{
    UQVTextDelayElement* Text = MakeTypewriter();
    Text->AddText_WithDelay(Str(TEXT("ab")), Delay(100.0f, 0.5f));
    Tick(1.0f);
    ASSERT_EQ(Text->GetNumCharsDrawn(), 2);
    // A NaN frame time in the end pause, and a NaN pause asked for.
    Tick(std::numeric_limits<float>::quiet_NaN());
    Text->PauseForTime(std::numeric_limits<float>::quiet_NaN());
    // The two 0.3 s ticks still pass the 0.5 s end pause, so neither NaN left the timer stuck.
    Tick(0.3f);
    Tick(0.3f);
    EXPECT_TRUE(Text->DrawComplete());
}

TEST_F(FTypewriterTest, ClearingStopsAtThePieceBeingPrintedAndTheCursorTakesAColumn)
{
    UQVTextDelayElement* Text = MakeTypewriter();
    FQuorvinDrawDelayData Keep = Delay(10.0f);
    Keep.bClearOnStart = false;
    Text->AddText_WithDelay(Str(TEXT("ab")), Keep);
    Text->AddText_WithDelay(Str(TEXT("cdef")), Keep);
    Text->AddText_WithDelay(Str(TEXT("gh")), Keep);
    // "ab" done, "cd" of the second printed, the third not begun: clearing removes the finished
    // piece, marks the second's printed glyphs cleared and leaves the third alone.
    Tick(0.2f);
    Tick(0.2f);
    ASSERT_EQ(Text->GetDelayFrags().Num(), 3);
    ASSERT_EQ(Text->GetDelayFrags()[1]->GetNumCharsDrawn(), 2);
    Text->ClearPrintedText();
    ASSERT_EQ(Text->GetDelayFrags().Num(), 2);
    // The second piece, now the first, counts its two printed glyphs as cleared.
    EXPECT_EQ(Text->GetDelayFrags()[0]->ClearedCount, 2);
    EXPECT_EQ(Text->GetDelayFrags()[1]->ClearedCount, 0);
    // "ab" left with its piece, and the cleared "cd" no longer counts.
    EXPECT_EQ(Text->GetAllText().Glyphs.Num(), 4) << "\"ef\" and \"gh\" are left";

    // The longest line counts the cursor's cell when a piece draws one.
    UQVTextDelayElement* WithCursor = MakeTypewriter();
    WithCursor->AddText_WithDelay(Str(TEXT("abc")), Delay(100.0f, 0.0f, true));
    // Three glyphs plus the cursor's cell.
    EXPECT_EQ(WithCursor->GetLongestLineLen(), 4);
}

TEST(TextTagParserTest, RemovesTagsAndPlacesThemAfterTheKeptGlyphs)
{
    struct FCase
    {
        const TCHAR* Input;
        const TCHAR* Text;
        const TCHAR* Tags;
    };
    // Each tag is stored under the count of glyphs kept before it: "ab[/T]c" puts T at 2, and
    // "end[/Z]" puts Z at 3, past the last glyph; "\r\n" keeps only "\n", so T in "a\r\n[/T]b"
    // lands at 2; "[/]" vanishes with no tag; "a[b]/c" has no "[/" and stays as it is; an unclosed
    // "[/OPEN" is dropped; and a name runs to the first "]", so "[/a[/b]" is one tag named "a[/b".
    const FCase Cases[] = {
        {TEXT("ab[/T]c"), TEXT("abc"), TEXT("2:T ")},
        {TEXT("[/A][/B]x"), TEXT("x"), TEXT("0:A 0:B ")},
        {TEXT("a\r\n[/T]b"), TEXT("a\nb"), TEXT("2:T ")},
        {TEXT("a[/]b"), TEXT("ab"), TEXT("")},
        {TEXT("a[b]/c"), TEXT("a[b]/c"), TEXT("")},
        {TEXT("ab[/OPEN"), TEXT("ab"), TEXT("")},
        {TEXT("[/a[/b]c"), TEXT("c"), TEXT("0:a[/b ")},
        {TEXT("end[/Z]"), TEXT("end"), TEXT("3:Z ")},
    };
    for (const FCase& Case : Cases)
    {
        FQVGlyphArray Source;
        Source.Append(FString(Case.Input));
        FQVGlyphString Text;
        // Maps a glyph index to the names found there, in text order.
        TMap<int32, TArray<FName>> Tags;
        QVTextTagParser::Parse(Source, Text, Tags);
        EXPECT_EQ(Text.ToString(), FString(Case.Text)) << FString(Case.Input).ToUTF8();
        FString Found;
        // No case stores tags under more than one index, so the map's iteration order cannot
        // change Found.
        for (const TPair<int32, TArray<FName>>& Entry : Tags)
        {
            for (const FName& Name : Entry.Value)
            {
                Found += FString::Printf(TEXT("%d:%s "), Entry.Key, *Name.ToString());
            }
        }
        EXPECT_EQ(Found, FString(Case.Tags)) << FString(Case.Input).ToUTF8();
    }
}

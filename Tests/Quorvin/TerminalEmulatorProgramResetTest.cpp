// A program's full reset (ESC c, which `reset` and `tput reset` send): the terminal starts over as
// a new one (modes, margins, colours, saved cursor, column mode), its screen erased and the cursor
// home, while what scrolled off stays for scrolling back and the input after the reset is parsed.

#include "TerminalEmulatorFixture.h"

#include "ScreenObjects/Elements/QVCursor.h"

namespace
{
const std::string Esc = "\x1b";
/** Leaves a region, origin and margin modes, colours, a saved cursor and other modes set. */
const std::string Everything = Esc + "[5;20r" + Esc + "[?6h" + Esc + "[?69h" + Esc + "[5;60s" + Esc + "[1;7;41m" + Esc + "7" +
                               Esc + "[?7l" + Esc + "[?45h" + Esc + "[20h" + Esc + "[?8l" + Esc + "[?25l";
} // namespace

using QVTerminalEmulatorTest::ScreenText;

class FQVTerminalEmulatorProgramResetTest : public FQVTerminalEmulatorTest
{
};

TEST_F(FQVTerminalEmulatorProgramResetTest, ESCcResetsEveryModeErasesTheScreenAndGoesHome)
{
    Emulator->bShowCursorAtStart = true;
    Emulator->ResetEmulator();
    Feed("junk" + Everything + "x");
    Forget();
    Feed(Esc + "c");
    // The whole screen is erased in the default background (transparent: the terminal's own shows),
    // not the red one set before.
    ASSERT_EQ(Operations(), "E(0,0-79,23)");
    EXPECT_EQ(Emulator->GetPendingVTEmuPayload()->Operations[0].Cell.BGColor, FLinearColor::Transparent);
    EXPECT_EQ(ScreenText(*Emulator), std::string(Rows - 1, '|'));
    EXPECT_EQ(Emulator->CursorPos, FQVCoord(1, 1));
    EXPECT_EQ(Emulator->GetMargins(), FQVIntMargin(1, 1, Columns, Rows));
    EXPECT_FALSE(Emulator->bOriginMode);
    EXPECT_FALSE(Emulator->bLeftRightMarginMode);
    EXPECT_TRUE(Emulator->bAutoWrap);
    EXPECT_FALSE(Emulator->bReverseWrap);
    EXPECT_EQ(Emulator->LineFeedMode, EQuorvinLineFeedMode::LineFeed);
    // A new emulator's auto-repeat and cursor (the owner's reset leaves auto-repeat off).
    EXPECT_TRUE(Emulator->bAutoRepeat);
    EXPECT_TRUE(Emulator->bCursorVisible);
    EXPECT_FALSE(Emulator->Cursor->IsHidden());
    EXPECT_FALSE(Emulator->bBold);
    EXPECT_FALSE(Emulator->bInverse);
    EXPECT_EQ(Emulator->FGIndex, 7);
    EXPECT_EQ(Emulator->BGIndex, 0);
    EXPECT_EQ(Emulator->SavedCursorPos, FQVCoord(1, 1));
    EXPECT_EQ(Emulator->GetParserState(), EQuorvinVTState::Ground);
    EXPECT_EQ(Reports(), "");

    // Output goes on as on a new terminal: wrapping at the last column, a line feed on the old
    // region's bottom row moving down, a restore going home.
    Forget();
    Feed(Esc + "[3;79HABC" + Esc + "[20;1H\nE" + Esc + "8D");
    EXPECT_EQ(Operations(), "S(78,2)'AB' S(0,3)'C' S(0,20)'E' S(0,0)'D'");
}

// A program killed with a region and a colour set leaves them; `reset` sends ESC c, and what the
// next program prints shows as on a new terminal. What scrolled off before stays above the screen,
// and the erased screen is not pushed into it.
TEST_F(FQVTerminalEmulatorProgramResetTest, AfterAResetOutputFillsTheScreenAndTheScrollBackStays)
{
    Root->UpdateScreenRect(FQVIntRect(0, 0, 10, 5), true);
    ASSERT_EQ(Emulator->GetTermSize(), FIntPoint(10, 5));
    Emulator->ResetEmulator();
    Emulator->ScreenCells.Clear();
    Forget();
    Feed("1\r\n2\r\n3\r\n4\r\n5\r\n6" + Esc + "[1;3r" + Esc + "[41m" + Esc + "c7\r\n8\r\n9\r\n10\r\n11\r\n12");
    EXPECT_EQ(ScreenText(*Emulator), "8|9|10|11|12");
    EXPECT_EQ(Emulator->NaturalScroll, FIntPoint(0, -2));
    const FQVVTScreenCells& Cells = Emulator->ScreenCells;
    ASSERT_GE(Cells.GetHistoryRows(), 2);
    EXPECT_EQ(Cells.Get(0, -1).Glyph, '7');
    EXPECT_EQ(Cells.Get(0, -2).Glyph, '1');
    // The text and the rows the reset erased, in the default background: no colour, the
    // terminal's own shows.
    for (int32 Y = 0; Y < 5; ++Y)
    {
        EXPECT_EQ(Cells.Get(0, Y).Background, FLinearColor::Transparent) << Y;
    }
    for (int32 Y = 0; Y < 4; ++Y)
    {
        EXPECT_EQ(Cells.Get(9, Y).Background, FLinearColor::Transparent) << Y;
    }
}

// The column mode a program set ends with its reset: the owner's comes back, and with it the
// width the owner chose.
TEST_F(FQVTerminalEmulatorProgramResetTest, AResetGivesBackTheOwnersColumnMode)
{
    const struct
    {
        const char* Name;
        EQuorvinColumnMode Owners;
        int32 RightMargin;
    } Cases[] = {
        {"the terminal's width", EQuorvinColumnMode::TermWidth, Columns},
        {"a custom width", EQuorvinColumnMode::Custom, 40},
        {"80 columns", EQuorvinColumnMode::Mode80, 80},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Emulator->ColumnMode = Case.Owners;
        Emulator->CustomColumnWidth = 40;
        Emulator->ResetEmulator();
        for (const char* Program : {"[?3h", "[?3l", "[?3h[?3l"})
        {
            SCOPED_TRACE(Program);
            std::string Bytes;
            for (const char* At = Program; *At != '\0'; ++At)
            {
                Bytes += *At == '[' ? Esc + "[" : std::string(1, *At);
            }
            Feed(Bytes + Esc + "c");
            EXPECT_EQ(Emulator->ColumnMode, Case.Owners);
            EXPECT_EQ(Emulator->RightMargin, Case.RightMargin);
        }
    }
}

// Paced output holds the rest of the stream: a reset in it parses what follows; so does a reset
// that arrives with the bytes after it in one buffer.
TEST_F(FQVTerminalEmulatorProgramResetTest, TheInputAfterAResetIsStillParsed)
{
    Forget();
    Emulator->LimitBaudRate(9600);
    Emulator->Parse(FString(TEXT("ab\x1b[31m\x1b" "cXY")));
    Emulator->Tick(1.0f);
    EXPECT_EQ(Operations(), "S(0,0)'ab' E(0,0-79,23) S(0,0)'XY'");
    EXPECT_EQ(Emulator->CursorPos, FQVCoord(3, 1));
    EXPECT_FALSE(Emulator->HasPendingPacedOutput());

    Emulator->LimitBaudRate(0);
    Emulator->ResetEmulator();
    Forget();
    const std::string Bytes = "ab" + Esc + "c" + "\xc3\xa9" + Esc + "[2;3HZ";
    Emulator->ParseUTF8(reinterpret_cast<const uint8*>(Bytes.data()), static_cast<int32>(Bytes.size()));
    EXPECT_EQ(Operations(), "S(0,0)'ab' E(0,0-79,23) S(0,0)'?' S(2,1)'Z'");
    EXPECT_EQ(Emulator->GetPendingVTEmuPayload()->Operations.Expanded()[3].Cell.Glyph, 0xE9);
}

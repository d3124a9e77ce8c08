// The right margin a column mode gives, set by the program or by the emulator's owner, on screens
// narrower and wider than the mode, through resizes; and a wrap pending at the right margin when a
// resize moves that margin.

#include "TerminalEmulatorFixture.h"

namespace
{
const std::string Esc = "\x1b";

/** "1234567890" repeated, cut to Count digits. */
std::string Digits(int32 Count)
{
    std::string Text;
    for (int32 Index = 1; Index <= Count; ++Index)
    {
        Text += static_cast<char>('0' + Index % 10);
    }
    return Text;
}
} // namespace

class FQVTerminalEmulatorMarginsTest : public FQVTerminalEmulatorTest
{
protected:
    void Resize(FIntPoint Cells) { Root->UpdateScreenRect(FQVIntRect(0, 0, Cells.X, Cells.Y), true); }
};

// The program cannot widen the screen: the margin of an 80- or 132-column mode it asks for stops at
// the screen's last column, at every margin reset (a resize, the end of left and right margins).
TEST_F(FQVTerminalEmulatorMarginsTest, AProgramsColumnModeKeepsItsTextOnTheScreen)
{
    // 100 digits on 61 columns in 80-column mode wrap at 61, and nothing is drawn beyond it.
    Resize(FIntPoint(61, 3));
    Forget();
    Feed(Esc + "[?3l" + Esc + "[?69l" + Digits(100) + "Z");
    EXPECT_EQ(Emulator->RightMargin, 61);
    EXPECT_EQ(Operations(), "S(0,0)'" + Digits(61) + "' S(0,1)'" + Digits(100).substr(61) + "Z'");

    const struct
    {
        const char* Name;
        FIntPoint Size;
        std::string Bytes;
        /** The size after the bytes, none when (0, 0). */
        FIntPoint Then;
        int32 RightMargin;
    } Cases[] = {
        {"132 columns on 20", {20, 5}, Esc + "[?3h" + Esc + "[?69l", {0, 0}, 20},
        {"80 columns in a reset string", {61, 3}, Esc + "[?3;4l" + Esc + "[?69l", {0, 0}, 61},
        {"132 columns, then a resize to 30", {20, 5}, Esc + "[?3h", {30, 5}, 30},
        {"80 columns on 100, then a resize to 61", {100, 5}, Esc + "[?3l" + Esc + "[?69l", {61, 5}, 61},
        {"left and right margins past the screen", {20, 5}, Esc + "[?3h" + Esc + "[?69h" + Esc + "[5;100s", {0, 0}, 20},
        // On a wider screen the mode keeps its narrower margin: the program asked for that width.
        {"80 columns on 100", {100, 5}, Esc + "[?3l" + Esc + "[?69l", {0, 0}, 80},
        {"132 columns, then a resize to 200", {20, 5}, Esc + "[?3h", {200, 5}, 132},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Resize(Case.Size);
        Emulator->ColumnMode = EQuorvinColumnMode::TermWidth;
        Emulator->ResetEmulator();
        Feed(Case.Bytes);
        if (Case.Then != FIntPoint(0, 0))
        {
            Resize(Case.Then);
        }
        EXPECT_EQ(Emulator->RightMargin, Case.RightMargin);
        // Cursor movement stops at the margin, on the screen.
        Feed(Esc + "[1;999H");
        EXPECT_EQ(Emulator->CursorPos, FQVCoord(Case.RightMargin, 1));
    }
}

// A column mode the emulator's owner sets lays text out at that width whatever the screen's: art
// drawn at its own width is clipped by the view, not wrapped anew.
TEST_F(FQVTerminalEmulatorMarginsTest, TheOwnersColumnModeKeepsItsWidth)
{
    Resize(FIntPoint(61, 3));
    Emulator->ColumnMode = EQuorvinColumnMode::Mode80;
    Emulator->ResetEmulator();
    Forget();
    Feed(Digits(81));
    EXPECT_EQ(Emulator->RightMargin, 80);
    EXPECT_EQ(Operations(), "S(0,0)'" + Digits(80) + "' S(0,1)'1'");
}

// The owner sets ColumnMode by writing it: a mode it writes after the program's keeps its own
// width past the screen's edge, at the next margin reset (a resize) or at a full reset, which also
// ends the program's hold on a mode the owner set to the same value. A mode the program sets
// afterwards fits the screen again.
TEST_F(FQVTerminalEmulatorMarginsTest, TheOwnersColumnModeAfterTheProgramsKeepsItsWidth)
{
    const struct
    {
        const char* Name;
        std::string Program;
        EQuorvinColumnMode Owner;
        /** Whether the owner resets the emulator; otherwise the screen is resized. */
        bool bReset;
        int32 RightMargin;
    } Cases[] = {
        {"132 after the program's 80, reset", Esc + "[?3l", EQuorvinColumnMode::Mode132, true, 132},
        {"132 after the program's 80, resized", Esc + "[?3l", EQuorvinColumnMode::Mode132, false, 132},
        {"132 after the program's 132, reset", Esc + "[?3h", EQuorvinColumnMode::Mode132, true, 132},
        {"80 after the program's 132, resized", Esc + "[?3h", EQuorvinColumnMode::Mode80, false, 80},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Resize(FIntPoint(61, 3));
        Emulator->ColumnMode = EQuorvinColumnMode::TermWidth;
        Emulator->ResetEmulator();
        Feed(Case.Program + Esc + "[?69l");
        ASSERT_EQ(Emulator->RightMargin, 61);
        Emulator->ColumnMode = Case.Owner;
        if (Case.bReset)
        {
            Emulator->ResetEmulator();
        }
        else
        {
            Resize(FIntPoint(60, 3));
        }
        EXPECT_EQ(Emulator->RightMargin, Case.RightMargin);
        Feed(Esc + "[?3l" + Esc + "[?69l");
        EXPECT_EQ(Emulator->RightMargin, Emulator->GetTermSize().X) << "the program's mode again";
    }
}

// A mode the owner writes ends the program's once it takes effect (a resize resets the margins, or
// left and right margins are set against its width): written back to the program's old mode
// later, it is the owner's, and keeps its width. Written back before the margins took the other,
// ColumnMode never stopped holding the program's mode, which still fits the screen.
TEST_F(FQVTerminalEmulatorMarginsTest, AnOwnersModeThatTookEffectEndsTheProgramsMode)
{
    enum class ETaken
    {
        Never,
        ByAResize,
        ByLeftAndRightMargins,
    };
    const struct
    {
        const char* Name;
        /** How the owner's 132 takes effect between its two writes. */
        ETaken Taken;
        /** The columns of the resize after the second write (left and right margins are set again instead). */
        int32 Columns;
        int32 RightMargin;
    } Cases[] = {
        {"132 taken by a resize, then 80", ETaken::ByAResize, 61, 80},
        {"132 taken by left and right margins, then 80", ETaken::ByLeftAndRightMargins, 61, 80},
        {"132 never taken, then 80", ETaken::Never, 60, 60},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Resize(FIntPoint(61, 3));
        Emulator->ColumnMode = EQuorvinColumnMode::TermWidth;
        Emulator->ResetEmulator();
        Feed(Esc + "[?3l" + Esc + "[?69l");
        ASSERT_EQ(Emulator->RightMargin, 61);
        Emulator->ColumnMode = EQuorvinColumnMode::Mode132;
        if (Case.Taken == ETaken::ByAResize)
        {
            Resize(FIntPoint(60, 3));
            ASSERT_EQ(Emulator->RightMargin, 132);
        }
        else if (Case.Taken == ETaken::ByLeftAndRightMargins)
        {
            Feed(Esc + "[?69h" + Esc + "[s");
            ASSERT_EQ(Emulator->RightMargin, 132);
        }
        Emulator->ColumnMode = EQuorvinColumnMode::Mode80;
        if (Case.Taken == ETaken::ByLeftAndRightMargins)
        {
            // A resize leaves margins a program set: the next ones it sets take the default width.
            Feed(Esc + "[s");
        }
        else
        {
            Resize(FIntPoint(Case.Columns, 3));
        }
        EXPECT_EQ(Emulator->RightMargin, Case.RightMargin);
    }
}

// A full line leaves the cursor on the last column with a wrap pending. A wider screen gives the
// row room: for a wrap auto-wrap left pending the program, told the new width, puts the next glyph
// right of the line; with auto-wrap off when the line's last glyph was printed the cursor never
// left it, and the next glyph overwrites it, though auto-wrap was switched on since.
TEST_F(FQVTerminalEmulatorMarginsTest, AWiderScreenEndsAPendingWrap)
{
    const struct
    {
        const char* Name;
        std::string Bytes;
        /** The cursor's column on row 1 after the resize. */
        int32 Column;
    } Cases[] = {
        {"auto-wrap on", Esc + "[?7h" + std::string(20, 'a'), 21},
        {"auto-wrap off", Esc + "[?7l" + std::string(20, 'a'), 20},
        {"auto-wrap off, then on", Esc + "[?7l" + Esc + "[17`6dfh" + Esc + "[?7h", 20},
        {"auto-wrap on, then off", Esc + "[?7h" + std::string(20, 'a') + Esc + "[?7l", 21},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Resize(FIntPoint(20, 5));
        Emulator->ResetEmulator();
        Feed(Esc + "[H" + Case.Bytes);
        ASSERT_TRUE(Emulator->bPendingWrap);
        Resize(FIntPoint(40, 5));
        EXPECT_FALSE(Emulator->bPendingWrap);
        EXPECT_EQ(Emulator->CursorPos, FQVCoord(Case.Column, 1));
        Forget();
        Feed("b");
        EXPECT_EQ(Operations(), "S(" + std::to_string(Case.Column - 1) + ",0)'b'");
    }
}

// Saving and restoring the cursor (ESC 7 / ESC 8, CSI s / CSI u): the saved place is a place on the
// screen, which no scroll moves, and a restore places the cursor as every placement does, on the
// screen and within the margins in origin mode, so what is printed next shows and a position report
// names a cell of the screen.

#include "TerminalEmulatorFixture.h"

namespace
{
const std::string Esc = "\x1b";
} // namespace

using QVTerminalEmulatorTest::ScreenText;

class FQVTerminalEmulatorRestoreCursorTest : public FQVTerminalEmulatorTest
{
};

TEST_F(FQVTerminalEmulatorRestoreCursorTest, ARestoredCursorLandsOnTheScreenWithinTheMargins)
{
    const std::string FiveLines = "1\r\n2\r\n3\r\n4\r\n5";
    const struct
    {
        const char* Name;
        FIntPoint Size;
        std::string Bytes;
        /** The kept screen's rows afterwards, as ScreenText gives them. */
        const char* Screen;
        /** Column and row, 1-based. */
        FQVCoord Cursor;
        /** The reply to the position report the bytes end with, if any. */
        std::string Reply = std::string();
    } Cases[] = {
        // Saved on row 1, which "top" has scrolled off: the restore comes back to row 1, over
        // what scrolled there.
        {"saved above five lines", {20, 3}, "top" + Esc + "7\r\n" + FiveLines + Esc + "8X\r\nnext", "3  X|next|5", {5, 2}},
        // Nothing saved: the restore goes home.
        {"nothing saved (ESC 8)", {20, 3}, FiveLines + Esc + "8X", "X|4|5", {2, 1}},
        {"nothing saved (CSI u)", {20, 3}, FiveLines + Esc + "[uX", "X|4|5", {2, 1}},
        {"a position report after the restore", {20, 3}, "top" + Esc + "7\r\n" + FiveLines + Esc + "8" + Esc + "[6n",
         "3|4|5", {4, 1}, Esc + "[1;4R"},
        // Saved on row 2: "ab" went up a row, the place did not.
        {"the saved place stays through a scroll", {20, 3}, Esc + "[2;1Hab" + Esc + "7\r\n\r\n" + Esc + "8X", "ab|  X|",
         {4, 2}},
        // In origin mode the cursor is kept within the margins, as addressing keeps it.
        {"saved above the top margin, origin mode", {20, 6},
         Esc + "[2;3H" + Esc + "7" + Esc + "[4;6r" + Esc + "[?6h" + Esc + "8X" + Esc + "[6n", "|||  X||", {4, 4},
         Esc + "[4;4R"},
        // A wrap pending where the cursor was saved is still pending on its return; one pending
        // on another column ends where the cursor goes.
        {"a wrap pending on the saved column", {20, 3}, std::string(20, 'a') + Esc + "7" + Esc + "8b",
         "aaaaaaaaaaaaaaaaaaaa|b|", {2, 2}},
        {"a wrap pending elsewhere", {20, 3}, Esc + "[1;20Ha" + Esc + "8b", "b                  a||", {2, 1}},
        // Pending on the last column of another row: the restore lands on a cell nothing was
        // printed to, and the next glyph goes there, not to the start of the row below it.
        {"a wrap pending on the saved column of another row", {20, 5},
         Esc + "[3;20H" + Esc + "7" + Esc + "[1;1H" + std::string(20, 'a') + Esc + "8b",
         "aaaaaaaaaaaaaaaaaaaa||                   b||", {20, 3}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Root->UpdateScreenRect(FQVIntRect(0, 0, Case.Size.X, Case.Size.Y), true);
        ASSERT_EQ(Emulator->GetTermSize(), Case.Size);
        Emulator->ResetEmulator();
        Emulator->ScreenCells.Clear();
        Forget();
        Feed(Case.Bytes);
        EXPECT_EQ(ScreenText(*Emulator), Case.Screen);
        EXPECT_EQ(Emulator->CursorPos, Case.Cursor);
        EXPECT_EQ(Replies, Case.Reply);
    }
}

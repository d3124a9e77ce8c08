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
        // Saved in origin mode, restored into it: the cursor is kept within the margins set since,
        // as addressing keeps it, and the report counts from the region's top row.
        {"saved above the top margin, origin mode", {20, 6},
         Esc + "[2;5r" + Esc + "[?6h" + Esc + "[1;3H" + Esc + "7" + Esc + "[4;6r" + Esc + "8X" + Esc + "[6n", "|||  X||",
         {4, 4}, Esc + "[1;4R"},
        // Origin mode comes back as it was saved: off, so the saved row above the region is reached.
        {"saved outside origin mode, restored from it", {20, 6},
         Esc + "7" + Esc + "[2;3r" + Esc + "[?6h+" + Esc + "8X" + Esc + "[6n", "X|+||||", {2, 1}, Esc + "[1;2R"},
        // Saved in origin mode, restored after it was left: addressing counts from the margin again.
        {"saved in origin mode, restored after it was left", {20, 6},
         Esc + "[2;4r" + Esc + "[?6h" + Esc + "[2;2H" + Esc + "7" + Esc + "[?6l" + Esc + "[5;5H" + Esc + "8Y" + Esc + "[HZ",
         "|Z| Y|||", {2, 2}},
        {"nothing saved leaves origin mode", {20, 6}, Esc + "[2;3r" + Esc + "[?6h" + Esc + "8X", "X|||||", {2, 1}},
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

// The colours and attributes in effect when the cursor was saved come back with it, whatever was
// set between: a status line drawn between a save and a restore leaves the program's output in its
// own colours. With nothing saved, a restore gives the default rendition.
TEST_F(FQVTerminalEmulatorRestoreCursorTest, ARestoreBringsBackTheRenditionSavedWithTheCursor)
{
    const auto Entry = [this](int32 Index) { return Emulator->ColorPalette[Index]; };
    const FLinearColor Blue = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);
    // The default background: no colour, the terminal's own shows.
    const FLinearColor None = FLinearColor::Transparent;
    const struct
    {
        const char* Name;
        std::string Bytes;
        /** The cell checked (0-based) and the colours it must show. */
        FIntPoint At;
        int32 Glyph;
        FLinearColor Foreground;
        FLinearColor Background;
    } Cases[] = {
        {"ESC 7 and ESC 8", Esc + "[31mA" + Esc + "7" + Esc + "[32;44mB" + Esc + "8" + Esc + "[2;1HC", {0, 1}, 'C', Entry(1),
         None},
        {"CSI s and CSI u", Esc + "[31mA" + Esc + "[s" + Esc + "[32;44mB" + Esc + "[u" + Esc + "[2;1HC", {0, 1}, 'C',
         Entry(1), None},
        // The restored glyph goes where B was, in the saved colours.
        {"over the cell printed after the save", Esc + "[31mA" + Esc + "7" + Esc + "[32;44mB" + Esc + "8C", {1, 0}, 'C',
         Entry(1), None},
        {"a status line between save and restore", "out" + Esc + "7" + Esc + "[2;1H" + Esc + "[1;37;41mSTATUS" + Esc + "8" + "put",
         {3, 0}, 'p', Entry(7), None},
        // Bold brightens, inverse swaps, as they did before the save.
        {"bold and inverse", Esc + "[1;7;33m" + Esc + "7" + Esc + "[0m" + Esc + "8A", {0, 0}, 'A', Entry(0), Entry(11)},
        // A colour of the 256-colour table and a direct one are kept whole.
        {"table and direct colours", Esc + "[38;5;2;48;2;0;0;255m" + Esc + "7" + Esc + "[m" + Esc + "8A", {0, 0}, 'A',
         Entry(2), Blue},
        {"nothing saved", Esc + "[1;7;31;44m" + Esc + "8A", {0, 0}, 'A', Entry(7), None},
        {"a reset forgets the saved rendition", Esc + "[31m" + Esc + "7" + Esc + "c" + Esc + "8A", {0, 0}, 'A', Entry(7),
         None},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Emulator->ResetEmulator();
        Emulator->ScreenCells.Clear();
        Forget();
        Feed(Case.Bytes);
        const FQVVTScreenCells::FCell Cell = Emulator->ScreenCells.Get(Case.At.X, Case.At.Y);
        EXPECT_EQ(Cell.Glyph, Case.Glyph);
        EXPECT_EQ(Cell.Foreground, Case.Foreground);
        EXPECT_EQ(Cell.Background, Case.Background);
    }
}

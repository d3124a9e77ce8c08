// A scrolling region (top and bottom margins, and left and right ones under mode 69) scrolls alone:
// a line feed or a wrap on its bottom row moves only its cells, the rows outside it never move, and
// what leaves it is not kept for scrolling back. Outside origin mode the cursor reaches every row of
// the screen; the saved cursor is a place on the screen, which no scroll moves.

#include "TerminalEmulatorFixture.h"

namespace
{
const std::string Esc = "\x1b";
} // namespace

using QVTerminalEmulatorTest::ScreenText;

class FQVTerminalEmulatorScrollRegionTest : public FQVTerminalEmulatorTest
{
protected:
    /** A fresh screen of Size: reset, nothing kept, nothing recorded. */
    void Start(FIntPoint Size)
    {
        Root->UpdateScreenRect(FQVIntRect(0, 0, Size.X, Size.Y), true);
        ASSERT_EQ(Emulator->GetTermSize(), Size);
        Emulator->ResetEmulator();
        Emulator->ScreenCells.Clear();
        Forget();
    }
};

TEST_F(FQVTerminalEmulatorScrollRegionTest, RegionsScrollAloneAndTheCursorReachesEveryRow)
{
    const std::string Lines = "\r\n1\r\n2\r\n3\r\n4\r\n5\r\n";
    const struct
    {
        const char* Name;
        FIntPoint Size;
        std::string Bytes;
        /** The kept screen's rows afterwards, as ScreenText gives them. */
        const char* Screen;
        /** Column and row, 1-based. */
        FQVCoord Cursor;
    } Cases[] = {
        {"a restore after the screen scrolled", {40, 10}, Esc + "[9;5H" + Esc + "7" + Lines + Esc + "8HERE",
         "||||1|2|3|4|5   HERE|", {9, 9}},
        {"line feeds in a region", {20, 6},
         Esc + "[1;1HT" + Esc + "[6;1HZ" + Esc + "[2;4r" + Esc + "[2;1Ha\r\nb\r\nc\r\nd\r\ne", "T|c|d|e||Z", {2, 4}},
        {"a wrap on the bottom margin", {20, 6}, Esc + "[2;4r" + Esc + "[4;18Habcdef", "||                 abc|def||",
         {4, 4}},
        // A status line below the region, written through a save and a restore.
        {"a status line below the region", {20, 6},
         Esc + "[1;5r" + Esc + "[5;1Ha\r\nb" + Esc + "7" + Esc + "[6;1HSTATUS" + Esc + "8\r\nc", "||a|b|c|STATUS", {2, 5}},
        // Below the region a line feed moves down to the last row and scrolls nothing.
        {"line feeds below the region", {20, 6}, Esc + "[2;4r" + Esc + "[5;1HQ\r\nY\r\nX", "||||Q|X", {2, 6}},
        {"a wrap below the region", {20, 6}, Esc + "[2;4r" + Esc + "[6;18Habcdef", "|||||def              abc",
         {4, 6}},
        // Left and right margins: only the rectangle of rows 2 to 4, columns 3 to 6, moves.
        {"a rectangle", {12, 5},
         Esc + "[1;1H1111111111" + Esc + "[2;1H2222222222" + Esc + "[3;1H3333333333" + Esc + "[4;1H4444444444" + Esc +
             "[?69h" + Esc + "[3;6s" + Esc + "[2;4r" + Esc + "[4;3H\n\n",
         "1111111111|2244442222|33    3333|44    4444|", {3, 4}},
        // A region needs two rows; CSI r gives the whole screen back, and a missing or 0 value
        // stands for the screen's first or last row.
        {"a region of no rows is refused", {20, 6}, Esc + "[4;2r" + Esc + "[6;1HZ\r\nQ", "||||Z|Q", {2, 6}},
        {"a region of one row is refused", {20, 6}, Esc + "[5;5r" + Esc + "[6;1HZ\r\nQ", "||||Z|Q", {2, 6}},
        {"a top of 0 is the first row", {20, 6}, Esc + "[6;1HZ" + Esc + "[?6h" + Esc + "[0;4rT", "T|||||Z", {2, 1}},
        {"a bottom of 0 is the last row", {20, 6}, Esc + "[1;1HT" + Esc + "[2;0r" + Esc + "[6;1H\nQ", "T|||||Q", {2, 6}},
        {"CSI r ends the region", {20, 6}, Esc + "[2;4r" + Esc + "[r" + Esc + "[6;1HZ\n", "||||Z|", {2, 6}},
        // Placement outside origin mode reaches every row; in it, the margins hold it.
        {"a restore below the region", {20, 6}, Esc + "[5;3H" + Esc + "7" + Esc + "[1;4r" + Esc + "8", "|||||", {3, 5}},
        {"a restore in origin mode", {20, 6}, Esc + "[1;4r" + Esc + "[?6h" + Esc + "[5;3H" + Esc + "7" + Esc + "8", "|||||",
         {3, 4}},
        {"a row address below the region", {20, 6}, Esc + "[2;4r" + Esc + "[6d", "|||||", {1, 6}},
        // Erasing below the cursor reaches the screen's last row, beyond the region.
        {"erase below inside the region", {20, 6},
         Esc + "[5;1H5" + Esc + "[6;1H6" + Esc + "[2;4r" + Esc + "[3;1Hx" + Esc + "[3;1H" + Esc + "[J", "|||||", {1, 3}},
        {"a row address in origin mode", {20, 6}, Esc + "[2;4r" + Esc + "[?6h" + Esc + "[9d", "|||||", {1, 4}},
        // Cursor down stops on the bottom margin from inside the region, as on a VT100.
        {"cursor down inside the region", {20, 6}, Esc + "[2;4r" + Esc + "[3;1H" + Esc + "[9B", "|||||", {1, 4}},
        {"cursor down below the region", {20, 6}, Esc + "[2;4r" + Esc + "[5;1H" + Esc + "[9B", "|||||", {1, 6}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Start(Case.Size);
        Feed(Case.Bytes);
        EXPECT_EQ(ScreenText(*Emulator), Case.Screen);
        EXPECT_EQ(Emulator->CursorPos, Case.Cursor);
    }
}

// Rows that leave a region short of the screen are gone: no history grows and the layer does not
// move. The whole screen still scrolls by moving the layer, its rows kept for scrolling back.
TEST_F(FQVTerminalEmulatorScrollRegionTest, OnlyAWholeScreenScrollKeepsRowsForScrollBack)
{
    Start(FIntPoint(20, 6));
    Feed(Esc + "[1;5r" + Esc + "[1;1Htop" + Esc + "[5;1H\n\n");
    EXPECT_EQ(ScreenText(*Emulator), "|||||");
    EXPECT_EQ(Emulator->ScreenCells.GetHistoryRows(), 0);
    EXPECT_EQ(Emulator->NaturalScroll, FIntPoint(0, 0));
    EXPECT_EQ(Operations().find("Sc("), std::string::npos) << Operations();

    Start(FIntPoint(20, 6));
    Feed("top" + Esc + "[6;1H\n");
    EXPECT_EQ(Operations(), "S(0,0)'top' Sc(0,-1)");
    EXPECT_EQ(Emulator->ScreenCells.GetHistoryRows(), 1);
    EXPECT_EQ(Emulator->ScreenCells.Get(0, -1).Glyph, 't');
}

// A region's scroll records the cells that changed, at their places in the layer, and empties those
// where nothing moved in; the layer's replay then shows what the kept screen holds.
TEST_F(FQVTerminalEmulatorScrollRegionTest, ARegionsScrollRecordsTheCellsThatChanged)
{
    Start(FIntPoint(10, 4));
    Feed(Esc + "[1;3r" + Esc + "[1;1Hab" + Esc + "[2;1Hc" + Esc + "[4;1Hz");
    Forget();
    Feed(Esc + "[3;1H\n");
    // Row 0 takes "c" over "ab" (its "b" emptied), row 1 empties its "c", row 2 had nothing and
    // gets nothing; row 3 is outside.
    EXPECT_EQ(Operations(), "S(0,0)'c' C(1,0-1,0) C(0,1-0,1)");
    EXPECT_EQ(ScreenText(*Emulator), "c|||z");

    // A cell moves with its colours, also where the glyph it lands on is the same one.
    Start(FIntPoint(10, 4));
    Feed(Esc + "[1;3r" + Esc + "[1;1Hx" + Esc + "[2;1H" + Esc + "[31;44mx" + Esc + "[m");
    const FQVVTScreenCells::FCell Coloured = Emulator->ScreenCells.Get(0, 1);
    ASSERT_NE(Coloured.Foreground, Emulator->ScreenCells.Get(0, 0).Foreground);
    Forget();
    Feed(Esc + "[3;1H\n");
    EXPECT_EQ(Operations(), "S(0,0)'x' C(0,1-0,1)");
    const FQVVTScreenCells::FCell Moved = Emulator->ScreenCells.Get(0, 0);
    EXPECT_EQ(Moved.Foreground, Coloured.Foreground);
    EXPECT_EQ(Moved.Background, Coloured.Background);
}

// The saved place is kept in the live screen's terms while the view is scrolled back by hand: the
// program's restore, which brings the view back first, lands on the saved place of the live screen.
TEST_F(FQVTerminalEmulatorScrollRegionTest, ARestoreAfterScrollingBackByHandLandsOnTheLiveScreen)
{
    Start(FIntPoint(20, 5));
    Feed(Esc + "[2;3H" + Esc + "7\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6");
    Emulator->ManuallyScrollScreenVertically(3);
    ASSERT_EQ(Emulator->ManualScroll, FIntPoint(0, 3));
    Feed(Esc + "8X");
    EXPECT_EQ(Emulator->ManualScroll, FIntPoint(0, 0));
    EXPECT_EQ(ScreenText(*Emulator), "2|3 X|4|5|6");
    EXPECT_EQ(Emulator->CursorPos, FQVCoord(4, 2));
}

// A scrolling region (top and bottom margins, and left and right ones under mode 69) scrolls alone:
// a line feed or a wrap on its bottom row moves only its cells, the rows outside it never move, and
// what leaves it is not kept for scrolling back. The rows a scroll brings in take the background. Outside origin mode the cursor reaches every row of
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
    void Start(FIntPoint Size) { StartScreen(Size); }

    /** Each kept cell's background as its palette entry (a digit), '.' for black or no cell; rows joined by "|". */
    std::string Backgrounds() const
    {
        const FQVVTScreenCells& Cells = Emulator->ScreenCells;
        const TArray<FLinearColor>& Palette = Emulator->GetColorPaletteColors();
        std::string Text;
        for (int32 Y = 0; Y < Cells.GetRows(); ++Y)
        {
            Text += Y > 0 ? "|" : "";
            for (int32 X = 0; X < Cells.GetColumns(); ++X)
            {
                const FQVVTScreenCells::FCell Cell = Cells.Get(X, Y);
                const int32 Entry = Cell.bSet ? Palette.IndexOfByKey(Cell.Background) : 0;
                Text += Entry == 0 ? '.' : Entry > 0 && Entry < 10 ? static_cast<char>('0' + Entry) : '?';
            }
        }
        return Text;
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

// A region's scroll is one recorded operation, the rectangle moved with the rows it brings in (the
// background's fill, none in the default background), whatever the cells in it; the kept screen moves
// its cells with their colours.
TEST_F(FQVTerminalEmulatorScrollRegionTest, ARegionsScrollIsOneRecordedRectangle)
{
    Start(FIntPoint(10, 4));
    Feed(Esc + "[1;3r" + Esc + "[1;1Hab" + Esc + "[2;1Hc" + Esc + "[4;1Hz");
    Forget();
    Feed(Esc + "[3;1H\n");
    EXPECT_EQ(Operations(), "SR(0,0-9,2)^1");
    EXPECT_EQ(ScreenText(*Emulator), "c|||z");
    Forget();
    Feed(Esc + "[44m\n");
    EXPECT_EQ(Operations(), "SR(0,0-9,2)^1+fill");

    // With left and right margins, only their columns.
    Start(FIntPoint(12, 5));
    Feed(Esc + "[?69h" + Esc + "[3;6s" + Esc + "[2;4r" + Esc + "[4;3H");
    Forget();
    Feed("\n");
    EXPECT_EQ(Operations(), "SR(2,1-5,3)^1");

    Start(FIntPoint(10, 4));
    Feed(Esc + "[1;3r" + Esc + "[1;1Hx" + Esc + "[2;1H" + Esc + "[31;44mx" + Esc + "[m");
    const FQVVTScreenCells::FCell Coloured = Emulator->ScreenCells.Get(0, 1);
    ASSERT_NE(Coloured.Foreground, Emulator->ScreenCells.Get(0, 0).Foreground);
    Feed(Esc + "[3;1H\n");
    const FQVVTScreenCells::FCell Moved = Emulator->ScreenCells.Get(0, 0);
    EXPECT_EQ(Moved.Foreground, Coloured.Foreground);
    EXPECT_EQ(Moved.Background, Coloured.Background);
}

// Rows a scroll brings in take the current background (the terminal description names back colour
// erase), for the whole screen and a region alike, by a line feed, an index, a next line or a wrap
// on the bottom margin; in the default background they stay empty. Reverse video does not reach
// them: they take the background alone, where an erase takes the foreground. Each case was checked
// against libvterm (UTF-8, its default background shown as '.'), those under reverse video against
// tmux, as xterm documents it: libvterm 0.1.4 keeps reverse video on the blanks it brings in.
TEST_F(FQVTerminalEmulatorScrollRegionTest, RowsAScrollBringsInTakeTheBackground)
{
    const struct
    {
        const char* Name;
        FIntPoint Size;
        std::string Bytes;
        const char* Screen;
        /** Each cell's background as its palette entry, '.' for the default (black or none). */
        const char* Backgrounds;
        FQVCoord Cursor;
    } Cases[] = {
        {"line feeds at the screen's bottom", {16, 5}, Esc + "[46mA\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG\r\n", "D|E|F|G|",
         "6...............|6...............|6666666666666666|6666666666666666|6666666666666666", {1, 5}},
        {"line feeds at a region's bottom", {10, 6}, Esc + "[2;5r" + Esc + "[45m" + Esc + "[5;1Ha\nb\nc\n", "|a| b|  c||",
         "..........|5.........|5555555555|5555555555|5555555555|..........", {4, 5}},
        {"index", {10, 5}, Esc + "[44m" + Esc + "[5;1Hx" + Esc + "Dy" + Esc + "D", "||x| y|",
         "..........|..........|4.........|4444444444|4444444444", {3, 5}},
        {"next line", {10, 5}, Esc + "[44m" + Esc + "[5;1Hx" + Esc + "Ey" + Esc + "E", "||x|y|",
         "..........|..........|4.........|4444444444|4444444444", {1, 5}},
        {"a wrap", {10, 5}, Esc + "[42m" + Esc + "[5;1H0123456789ab", "|||0123456789|ab",
         "..........|..........|..........|2222222222|2222222222", {3, 5}},
        {"a rectangle", {10, 5}, Esc + "[?69h" + Esc + "[3;6s" + Esc + "[2;4r" + Esc + "[41m" + Esc + "[4;3H\n", "||||",
         "..........|..........|..........|..1111....|..........", {3, 4}},
        {"the default colours bring in nothing", {10, 5},
         Esc + "[1;4r" + Esc + "[43m" + Esc + "[4;1Hq" + Esc + "[m\n" + Esc + "[44m\n", "|q|||",
         "..........|3.........|..........|4444444444|..........", {2, 4}},
        {"a 256-colour index", {10, 4}, Esc + "[48;5;3m" + Esc + "[4;1H\n", "|||", "..........|..........|..........|3333333333",
         {1, 4}},
        {"reverse video brings in the background, not the foreground", {10, 4}, Esc + "[44;7m" + Esc + "[4;1Hx\n", "||x|",
         "..........|..........|7.........|4444444444", {2, 4}},
        {"reverse video in the default background brings in nothing", {10, 4}, Esc + "[7m" + Esc + "[4;1Hx\n", "||x|",
         "..........|..........|7.........|..........", {2, 4}},
        {"reverse video in a region", {10, 5}, Esc + "[2;4r" + Esc + "[45;7m" + Esc + "[4;1H\n", "||||",
         "..........|..........|..........|5555555555|..........", {1, 4}},
        {"an erase under reverse video takes the foreground", {10, 4}, Esc + "[44;7m" + Esc + "[4;1H" + Esc + "[K", "|||",
         "..........|..........|..........|7777777777", {1, 4}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Start(Case.Size);
        Feed(Case.Bytes);
        EXPECT_EQ(ScreenText(*Emulator), Case.Screen);
        EXPECT_EQ(Backgrounds(), Case.Backgrounds);
        EXPECT_EQ(Emulator->CursorPos, Case.Cursor);
    }

    // A filled row scrolled off the top keeps its colour in the history.
    Start(FIntPoint(16, 2));
    Feed(Esc + "[46mA\r\nB\r\nC\r\nD\r\n");
    ASSERT_GE(Emulator->ScreenCells.GetHistoryRows(), 1);
    EXPECT_EQ(Emulator->ScreenCells.Get(0, -1).Glyph, 'C');
    EXPECT_EQ(Emulator->ScreenCells.Get(15, -1).Background, Emulator->GetColorPaletteColors()[6]);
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

// The emulator's copy of its live screen and its history keeps its cells compact: a glyph and two
// indices into a table of colours. What it hands back must be exactly what was drawn, through
// scrolls, erases, resizes and the table's compaction once a program has drawn in many colours.

#include "ScreenObjects/QVVTScreenCells.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
FLinearColor ColorNumber(int32 N) { return FLinearColor(static_cast<float>(N), 0.5f, -static_cast<float>(N), 1.0f); }

/** Draws Count glyphs from (X, Y) rightwards in the given colours, as the emulator does. */
template <typename GlyphType>
void Draw(FQVVTScreenCells& Screen, int32 X, int32 Y, const GlyphType* Glyphs, int32 Count, const FLinearColor& Foreground,
          const FLinearColor& Background)
{
    Screen.SetPackedRun(X, Y, Glyphs, Count, Screen.PackColors(Foreground, Background));
}

/** Draws one glyph. */
void Draw(FQVVTScreenCells& Screen, int32 X, int32 Y, int32 Glyph, const FLinearColor& Foreground, const FLinearColor& Background)
{
    const TCHAR Character = static_cast<TCHAR>(Glyph);
    ASSERT_EQ(static_cast<int32>(Character), Glyph) << "a cell holds a 16-bit glyph";
    Draw(Screen, X, Y, &Character, 1, Foreground, Background);
}

void ExpectCell(const FQVVTScreenCells& Screen, int32 X, int32 Y, int32 Glyph, const FLinearColor& Foreground,
                const FLinearColor& Background)
{
    const FQVVTScreenCells::FCell Cell = Screen.Get(X, Y);
    EXPECT_TRUE(Cell.bSet) << X << "," << Y;
    EXPECT_EQ(Cell.Glyph, Glyph) << X << "," << Y;
    EXPECT_EQ(Cell.Foreground, Foreground) << X << "," << Y;
    EXPECT_EQ(Cell.Background, Background) << X << "," << Y;
}
} // namespace

TEST(FQVVTScreenCellsTest, CellsKeepTheirColoursThroughRunsErasesScrollsAndResizes)
{
    FQVVTScreenCells Screen;
    Screen.Resize(6, 3);
    const FLinearColor Red(1, 0, 0, 1);
    const FLinearColor Blue(0, 0, 1, 1);
    const uint8 Glyphs[] = {'a', 'b', 'c', 'd'};
    Draw(Screen, -1, 0, Glyphs, 4, Red, Blue);
    Draw(Screen, 5, 1, 'z', Blue, Red);
    Screen.Erase(FIntPoint(4, 2), FIntPoint(4, 2), Red);
    ExpectCell(Screen, 0, 0, 'b', Red, Blue);
    ExpectCell(Screen, 2, 0, 'd', Red, Blue);
    EXPECT_FALSE(Screen.Get(3, 0).bSet);
    ExpectCell(Screen, 5, 1, 'z', Blue, Red);
    ExpectCell(Screen, 4, 2, ' ', FLinearColor::Transparent, Red);
    EXPECT_FALSE(Screen.Get(6, 0).bSet);

    Screen.Scroll(-1);
    ExpectCell(Screen, 5, 0, 'z', Blue, Red);
    EXPECT_FALSE(Screen.Get(0, 2).bSet);
    Screen.Resize(5, 2);
    ExpectCell(Screen, 4, 1, ' ', FLinearColor::Transparent, Red);
    EXPECT_FALSE(Screen.Get(0, 0).bSet);

    Screen.Clear();
    EXPECT_FALSE(Screen.Get(4, 1).bSet);
    Draw(Screen, 0, 0, 'q', Red, Red);
    ExpectCell(Screen, 0, 0, 'q', Red, Red);
}

TEST(FQVVTScreenCellsTest, ColoursAreToldApartByTheirBits)
{
    FQVVTScreenCells Screen;
    Screen.Resize(2, 1);
    Draw(Screen, 0, 0, 'p', FLinearColor(0.0f, 0, 0, 1), FLinearColor(0.0f, 0, 0, 1));
    Draw(Screen, 1, 0, 'n', FLinearColor(-0.0f, 0, 0, 1), FLinearColor(0.0f, 0, 0, 1));
    EXPECT_FALSE(std::signbit(Screen.Get(0, 0).Foreground.R));
    EXPECT_TRUE(std::signbit(Screen.Get(1, 0).Foreground.R));
}

TEST(FQVVTScreenCellsTest, TheColourTableStaysBoundedAndKeepsTheColoursInUse)
{
    // One cell keeps an early colour while another is drawn in ever new ones: the table is
    // compacted on the way, and both cells still show exactly what was drawn last. A screen this
    // small is compacted once the table holds more than 1024 entries; the cell drawn after that
    // adds at most its two colours.
    constexpr int32 MaxTableColors = 1024 + 2;
    FQVVTScreenCells Screen;
    Screen.Resize(4, 2);
    Draw(Screen, 3, 1, 'k', ColorNumber(-1), ColorNumber(-2));
    constexpr int32 Draws = 200000;
    int32 MostColors = 0;
    for (int32 N = 0; N < Draws; ++N)
    {
        Draw(Screen, 0, 0, 'a' + N % 26, ColorNumber(N), ColorNumber(N + 1));
        MostColors = FMath::Max(MostColors, Screen.NumTableColors());
    }
    EXPECT_LE(MostColors, MaxTableColors);
    ExpectCell(Screen, 3, 1, 'k', ColorNumber(-1), ColorNumber(-2));
    ExpectCell(Screen, 0, 0, 'a' + (Draws - 1) % 26, ColorNumber(Draws - 1), ColorNumber(Draws));
}

// Rows scrolled off the top stay above the screen, the latest as row -1, up to the bound; a
// scroll down brings them back; a resize keeps them (as wide as the screen now, the newest within
// the new bound), and a clear forgets them.
TEST(FQVVTScreenCellsTest, RowsScrolledOffTheTopAreKeptAboveIt)
{
    FQVVTScreenCells Screen;
    Screen.Resize(4, 2);
    const int32 Capacity = Screen.GetHistoryCapacity();
    ASSERT_GT(Capacity, 100);
    const FLinearColor Red(1, 0, 0, 1);
    const FLinearColor Blue(0, 0, 1, 1);
    // Line N is glyph 1000 + N at column N % 4, written on the bottom row, then fed up.
    const int32 Lines = Capacity + 100;
    const auto WriteLine = [&](int32 N)
    {
        Draw(Screen, N % 4, 1, 1000 + N, Red, Blue);
        Screen.Scroll(-1);
    };
    for (int32 N = 0; N < Lines; ++N)
    {
        WriteLine(N);
    }
    // Line Lines - 1 is on row 0; row -K holds line Lines - 1 - K.
    EXPECT_EQ(Screen.GetHistoryRows(), Capacity);
    ExpectCell(Screen, (Lines - 1) % 4, 0, 1000 + Lines - 1, Red, Blue);
    ExpectCell(Screen, (Lines - 2) % 4, -1, 1000 + Lines - 2, Red, Blue);
    const int32 Oldest = Lines - 1 - Capacity;
    ExpectCell(Screen, Oldest % 4, -Capacity, 1000 + Oldest, Red, Blue);
    EXPECT_FALSE(Screen.Get((Oldest - 1) % 4, -Capacity - 1).bSet) << "beyond the bound";
    EXPECT_FALSE(Screen.Get(Lines % 4, 1).bSet) << "the row that came in is empty";

    // Down three rows: lines Lines - 4 and Lines - 3 are back on the screen.
    Screen.Scroll(3);
    EXPECT_EQ(Screen.GetHistoryRows(), Capacity - 3);
    ExpectCell(Screen, (Lines - 4) % 4, 0, 1000 + Lines - 4, Red, Blue);
    ExpectCell(Screen, (Lines - 3) % 4, 1, 1000 + Lines - 3, Red, Blue);
    ExpectCell(Screen, (Lines - 5) % 4, -1, 1000 + Lines - 5, Red, Blue);
    WriteLine(Lines);
    ExpectCell(Screen, (Lines - 4) % 4, -1, 1000 + Lines - 4, Red, Blue);

    // Ten times as wide: a tenth of the rows fit the bound, the newest stay.
    Screen.Resize(40, 2);
    const int32 WideCapacity = Screen.GetHistoryCapacity();
    ASSERT_LT(WideCapacity, Capacity - 3);
    EXPECT_EQ(Screen.GetHistoryRows(), WideCapacity);
    ExpectCell(Screen, (Lines - 4) % 4, -1, 1000 + Lines - 4, Red, Blue);
    ExpectCell(Screen, (Lines - 3 - WideCapacity) % 4, -WideCapacity, 1000 + Lines - 3 - WideCapacity, Red, Blue);
    // Half as wide as at first, then as wide again: the lines in columns 2 and 3 are gone, those
    // in columns 0 and 1 stay. Row -K holds line Lines - 3 - K.
    Screen.Resize(2, 2);
    Screen.Resize(4, 2);
    EXPECT_EQ(Screen.GetHistoryRows(), WideCapacity);
    FIntPoint KeptCell(-1, 0);
    for (int32 K = 1; K <= 4; ++K)
    {
        const int32 Line = Lines - 3 - K;
        if (Line % 4 < 2)
        {
            ExpectCell(Screen, Line % 4, -K, 1000 + Line, Red, Blue);
            KeptCell = FIntPoint(Line % 4, -K);
        }
        else
        {
            EXPECT_FALSE(Screen.Get(Line % 4, -K).bSet) << K;
        }
    }

    Screen.Clear();
    EXPECT_EQ(Screen.GetHistoryRows(), 0);
    EXPECT_FALSE(Screen.Get(KeptCell.X, KeptCell.Y).bSet);
}

TEST(FQVVTScreenCellsTest, HistoryCellsKeepTheirColoursWhenTheTableIsCompacted)
{
    FQVVTScreenCells Screen;
    Screen.Resize(4, 2);
    Draw(Screen, 2, 0, 'h', ColorNumber(-1), ColorNumber(-2));
    Screen.Scroll(-1);
    for (int32 N = 0; N < 20000; ++N)
    {
        Draw(Screen, 0, 0, 'a', ColorNumber(N), ColorNumber(N + 1));
    }
    EXPECT_LT(Screen.NumTableColors(), 5000) << "compacted on the way";
    ExpectCell(Screen, 2, -1, 'h', ColorNumber(-1), ColorNumber(-2));
}

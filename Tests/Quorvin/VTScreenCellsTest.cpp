// The emulator's copy of its live screen keeps its cells compact: a glyph and two indices into a
// table of colours. What it hands back must be exactly what was drawn, through scrolls, erases,
// resizes and the table's compaction once a program has drawn in many colours.

#include "ScreenObjects/QVVTScreenCells.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
FLinearColor ColorNumber(int32 N) { return FLinearColor(static_cast<float>(N), 0.5f, -static_cast<float>(N), 1.0f); }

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
    Screen.SetRun(-1, 0, Glyphs, 4, Red, Blue);
    Screen.Set(5, 1, 'z', Blue, Red);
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
    Screen.Set(0, 0, 'q', Red, Red);
    ExpectCell(Screen, 0, 0, 'q', Red, Red);
}

TEST(FQVVTScreenCellsTest, ColoursAreToldApartByTheirBits)
{
    FQVVTScreenCells Screen;
    Screen.Resize(2, 1);
    Screen.Set(0, 0, 'p', FLinearColor(0.0f, 0, 0, 1), FLinearColor(0.0f, 0, 0, 1));
    Screen.Set(1, 0, 'n', FLinearColor(-0.0f, 0, 0, 1), FLinearColor(0.0f, 0, 0, 1));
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
    Screen.Set(3, 1, 'k', ColorNumber(-1), ColorNumber(-2));
    constexpr int32 Draws = 200000;
    int32 MostColors = 0;
    for (int32 N = 0; N < Draws; ++N)
    {
        Screen.Set(0, 0, 'a' + N % 26, ColorNumber(N), ColorNumber(N + 1));
        MostColors = FMath::Max(MostColors, Screen.NumTableColors());
    }
    EXPECT_LE(MostColors, MaxTableColors);
    ExpectCell(Screen, 3, 1, 'k', ColorNumber(-1), ColorNumber(-2));
    ExpectCell(Screen, 0, 0, 'a' + (Draws - 1) % 26, ColorNumber(Draws - 1), ColorNumber(Draws));
}

// The emulator's copy of its live screen and its history keeps its cells compact: a glyph and two
// indices into a table of colours. What it hands back must be exactly what was drawn, through
// scrolls, erases, resizes and the table's compaction once a program has drawn in many colours.

#include "ScreenObjects/QVVTScreenCells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <utility>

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

// Regions scroll among everything else the screen does, against a plain model of its cells: a
// region as wide as the screen hands its rows' cells on (the ring's rows name where they are
// kept), a narrower one moves them, and whole-screen scrolls up and down, with the history that
// grows under them, runs and erases keep reading and writing the rows where they now are.
TEST(FQVVTScreenCellsTest, RegionScrollsAmongScrollsRunsAndErasesEqualAPlainModel)
{
    constexpr int32 Columns = 10;
    constexpr int32 Rows = 6;
    struct FModelCell
    {
        int32 Glyph;
        int32 Background;
    };
    using FModel = std::map<std::pair<int32, int32>, FModelCell>;
    for (uint32 Seed = 1; Seed <= 8; ++Seed)
    {
        std::mt19937 Random(Seed);
        const auto Pick = [&Random](int32 Low, int32 High) { return std::uniform_int_distribution<int32>(Low, High)(Random); };
        FQVVTScreenCells Screen;
        Screen.Resize(Columns, Rows);
        FModel Model;
        int32 HistoryRows = 0;
        int32 Glyph = 'a';
        for (int32 Step = 0; Step < 300; ++Step)
        {
            const int32 Action = Pick(0, 9);
            if (Action <= 2)
            {
                const int32 X = Pick(-2, Columns - 1);
                const int32 Y = Pick(0, Rows - 1);
                const int32 Count = Pick(1, 6);
                const int32 Background = Pick(1, 5);
                TCHAR Glyphs[6];
                for (int32 Index = 0; Index < Count; ++Index, ++Glyph)
                {
                    Glyphs[Index] = static_cast<TCHAR>(Glyph);
                    if (X + Index >= 0 && X + Index < Columns)
                    {
                        Model[{X + Index, Y}] = {Glyph, Background};
                    }
                }
                Draw(Screen, X, Y, Glyphs, Count, ColorNumber(0), ColorNumber(Background));
            }
            else if (Action == 3)
            {
                const int32 Y = Pick(0, Rows - 1);
                const int32 X0 = Pick(0, Columns - 1);
                const int32 X1 = Pick(X0, Columns - 1);
                const int32 Background = Pick(1, 5);
                Screen.Erase(FIntPoint(X0, Y), FIntPoint(X1, Y), ColorNumber(Background));
                for (int32 X = X0; X <= X1; ++X)
                {
                    Model[{X, Y}] = {' ', Background};
                }
            }
            else if (Action <= 5)
            {
                // Up a row or two, mostly; now and then back down into the history.
                const int32 Delta = Action == 4 ? -Pick(1, 2) : Pick(1, 3);
                Screen.Scroll(Delta);
                FModel Moved;
                for (const auto& [P, Cell] : Model)
                {
                    if (P.second + Delta < Rows)
                    {
                        Moved[{P.first, P.second + Delta}] = Cell;
                    }
                }
                Model = std::move(Moved);
                HistoryRows = FMath::Max(HistoryRows - Delta, 0);
            }
            else
            {
                // A region as wide as the screen, or a narrower rectangle; filled or left empty.
                const bool bWhole = Action <= 8;
                const int32 Left = bWhole ? 0 : Pick(0, Columns - 2);
                const int32 Right = bWhole ? Columns - 1 : Pick(Left, Columns - 2);
                const int32 Top = Pick(0, Rows - 2);
                const int32 Bottom = Pick(Top + 1, Rows - 1);
                const int32 Lines = Pick(1, Bottom - Top + 2);
                const int32 Fill = Pick(0, 5);
                const FLinearColor FillColor = ColorNumber(Fill);
                Screen.ScrollRectUp(FIntPoint(Left, Top), FIntPoint(Right, Bottom), Lines, Fill > 0 ? &FillColor : nullptr);
                FModel Moved = Model;
                for (int32 Y = Top; Y <= Bottom; ++Y)
                {
                    for (int32 X = Left; X <= Right; ++X)
                    {
                        Moved.erase({X, Y});
                        const auto Source = Model.find({X, Y + Lines});
                        if (Y + Lines <= Bottom && Source != Model.end())
                        {
                            Moved[{X, Y}] = Source->second;
                        }
                        else if (Y + Lines > Bottom && Fill > 0)
                        {
                            Moved[{X, Y}] = {' ', Fill};
                        }
                    }
                }
                Model = std::move(Moved);
            }
            ASSERT_EQ(Screen.GetHistoryRows(), HistoryRows) << "seed " << Seed << " step " << Step;
            for (int32 Y = -HistoryRows; Y < Rows; ++Y)
            {
                for (int32 X = 0; X < Columns; ++X)
                {
                    const FQVVTScreenCells::FCell Cell = Screen.Get(X, Y);
                    const auto Expected = Model.find({X, Y});
                    ASSERT_EQ(Cell.bSet, Expected != Model.end()) << "seed " << Seed << " step " << Step << " at " << X << "," << Y;
                    if (Cell.bSet)
                    {
                        ASSERT_EQ(Cell.Glyph, Expected->second.Glyph) << "seed " << Seed << " step " << Step << " at " << X << "," << Y;
                        ASSERT_EQ(Cell.Background, ColorNumber(Expected->second.Background));
                    }
                }
            }
        }
    }
}

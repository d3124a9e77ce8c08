// The cell store's window moved over the layer: cells stored, erased and read back while the
// window's origin moves by single rows (as a scrolling terminal moves it), by many rows, sideways
// and while its size changes, checked against a plain map of every position after each step.

#include "CellBuffer/QVCellStore.h"
#include "Support/CellBufferTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

using namespace QVCellBufferTest;

namespace
{
/** Position -> (z-index, glyph) pairs, highest z-index first, as the store keeps them. */
using FModel = std::map<std::pair<int32, int32>, std::vector<std::pair<int32, int32>>>;

uint32 NextRandom(uint32& State)
{
    State = State * 1664525u + 1013904223u;
    return State >> 8;
}

void ModelStore(FModel& Model, const FIntPoint& P, int32 ZIndex, int32 Glyph)
{
    std::vector<std::pair<int32, int32>>& Cells = Model[{P.X, P.Y}];
    auto It = Cells.begin();
    while (It != Cells.end() && It->first > ZIndex)
    {
        ++It;
    }
    if (It != Cells.end() && It->first == ZIndex)
    {
        It->second = Glyph;
        return;
    }
    Cells.insert(It, {ZIndex, Glyph});
}

void ModelErase(FModel& Model, const FIntPoint& P, int32 ZIndex)
{
    auto Found = Model.find({P.X, P.Y});
    if (Found == Model.end())
    {
        return;
    }
    std::vector<std::pair<int32, int32>>& Cells = Found->second;
    for (auto It = Cells.begin(); It != Cells.end(); ++It)
    {
        if (It->first == ZIndex)
        {
            Cells.erase(It);
            break;
        }
    }
    if (Cells.empty())
    {
        Model.erase(Found);
    }
}

std::vector<std::pair<int32, int32>> StoredAt(const FQVCellStore& Store, const FIntPoint& P)
{
    std::vector<std::pair<int32, int32>> Cells;
    for (int32 Slot = Store.FindHead(P); Slot != INDEX_NONE; Slot = Store.GetSlot(Slot).Next)
    {
        Cells.emplace_back(Store.GetSlot(Slot).Cell.ZIndex, Store.GetSlot(Slot).Cell.Glyph);
    }
    return Cells;
}

/** Every way of reading the store agrees with the model: look-ups, the visit, the window's rows. */
void ExpectMatches(const FQVCellStore& Store, const FModel& Model, const char* Step)
{
    SCOPED_TRACE(Step);
    ASSERT_EQ(Store.NumPositions(), static_cast<int32>(Model.size()));
    for (const auto& Entry : Model)
    {
        const FIntPoint P(Entry.first.first, Entry.first.second);
        ASSERT_EQ(StoredAt(Store, P), Entry.second) << "at " << P.X << "," << P.Y;
    }
    std::set<std::pair<int32, int32>> Visited;
    Store.ForEachPosition(
        [&](const FIntPoint& P, int32 Head)
        {
            EXPECT_TRUE(Visited.insert({P.X, P.Y}).second) << "visited twice: " << P.X << "," << P.Y;
            EXPECT_EQ(Head, Store.FindHead(P));
        });
    ASSERT_EQ(Visited.size(), Model.size());
    if (Store.HasDenseWindow())
    {
        const FIntPoint Origin = Store.GetWindowOrigin();
        for (int32 Y = 0; Y < Store.GetWindowHeight(); ++Y)
        {
            const int32* Heads = Store.GetWindowRowHeads(Y);
            for (int32 X = 0; X < Store.GetWindowWidth(); ++X)
            {
                // The window's arithmetic wraps like unsigned numbers at the ends of the range.
                const FIntPoint P(static_cast<int32>(static_cast<uint32>(Origin.X) + static_cast<uint32>(X)),
                                  static_cast<int32>(static_cast<uint32>(Origin.Y) + static_cast<uint32>(Y)));
                ASSERT_EQ(Heads[X], Store.FindHead(P));
                const bool bBit = (Store.GetWindowOccupancyWord(Y, X >> 6) >> (X & 63)) & 1;
                ASSERT_EQ(bBit, Model.count({P.X, P.Y}) == 1);
            }
        }
        EXPECT_EQ(Store.GetWindowOccupancy().Num(), static_cast<int32>(std::count_if(Model.begin(), Model.end(), [&](const auto& Entry) {
                      return Store.IsInWindow(FIntPoint(Entry.first.first, Entry.first.second));
                  })));
    }
}
} // namespace

TEST(CellStoreWindow, ScrolledRowsReadBackAfterManyOriginMoves)
{
    // A terminal of 12 x 6 scrolling down one row per line, with a few lines drawn back into the
    // history (moves up), then jumps of more rows than the window has.
    FQVCellStore Store;
    Store.SetWindowSize(12, 6);
    FModel Model;
    int32 Row = 0;
    for (int32 Line = 0; Line < 60; ++Line)
    {
        for (int32 X = 0; X < 12; X += 1 + Line % 3)
        {
            const FIntPoint P(X, Row + 5);
            Store.Store(P, MakeCell(1000 * Line + X, FLinearColor::Red, FLinearColor::White, 0));
            ModelStore(Model, P, 0, 1000 * Line + X);
        }
        ++Row;
        Store.SetWindowOrigin(FIntPoint(0, Row));
        ExpectMatches(Store, Model, "after a line");
        if (Line % 10 == 9)
        {
            // The view goes back three rows into the history and returns.
            Store.SetWindowOrigin(FIntPoint(0, Row - 3));
            ExpectMatches(Store, Model, "scrolled back");
            Store.SetWindowOrigin(FIntPoint(0, Row));
        }
    }
    ASSERT_TRUE(Store.HasDenseWindow());
    for (const int32 Jump : {-40, 25, -7, 100, -100})
    {
        Row += Jump;
        Store.SetWindowOrigin(FIntPoint(0, Row));
        ExpectMatches(Store, Model, "after a jump");
    }
    // Back at the start: the first screen's cells are in the window again.
    Store.SetWindowOrigin(FIntPoint(0, 0));
    ExpectMatches(Store, Model, "back at the start");
    EXPECT_EQ(StoredAt(Store, FIntPoint(0, 5)), (std::vector<std::pair<int32, int32>>{{0, 0}}));
}

// A one-row terminal scrolls its whole window with every line: each row goes to the history
// whole, and the lines read back from there, also after the view went back and returned.
TEST(CellStoreWindow, AOneRowWindowKeepsEveryLineItScrolls)
{
    FQVCellStore Store;
    Store.SetWindowSize(7, 1);
    FModel Model;
    for (int32 Line = 0; Line < 400; ++Line)
    {
        for (int32 X = 0; X < 7; X += 1 + Line % 2)
        {
            const FIntPoint P(X, Line);
            Store.Store(P, MakeCell(1000 * Line + X, FLinearColor::Red, FLinearColor::White, X % 2));
            ModelStore(Model, P, X % 2, 1000 * Line + X);
        }
        Store.SetWindowOrigin(FIntPoint(0, Line + 1));
        if (Line % 50 == 49)
        {
            ExpectMatches(Store, Model, "after a line");
            Store.SetWindowOrigin(FIntPoint(0, Line - 2));
            ExpectMatches(Store, Model, "scrolled back");
            Store.SetWindowOrigin(FIntPoint(0, Line + 1));
        }
    }
    ExpectMatches(Store, Model, "end");
    EXPECT_EQ(StoredAt(Store, FIntPoint(2, 0)), (std::vector<std::pair<int32, int32>>{{0, 2}}));
}

TEST(CellStoreWindow, RandomEditsAgreeWithAMapWhileTheWindowMovesAndResizes)
{
    for (const uint32 Seed : {1u, 7u, 4242u})
    {
        SCOPED_TRACE(Seed);
        uint32 State = Seed;
        FQVCellStore Store;
        Store.SetWindowSize(9, 5);
        FModel Model;
        FIntPoint Origin(0, 0);
        for (int32 Step = 0; Step < 3000; ++Step)
        {
            // Positions around the window, some inside it, some well outside.
            const FIntPoint P(Origin.X - 6 + static_cast<int32>(NextRandom(State) % 21),
                              Origin.Y - 8 + static_cast<int32>(NextRandom(State) % 21));
            const int32 ZIndex = static_cast<int32>(NextRandom(State) % 3) - 1;
            const uint32 Action = NextRandom(State) % 100;
            if (Action < 55)
            {
                const int32 Glyph = static_cast<int32>(NextRandom(State) % 5000) + 1;
                EXPECT_EQ(Store.Store(P, MakeCell(Glyph, FLinearColor::Red, FLinearColor::White, ZIndex)),
                          [&] {
                              const auto Found = Model.find({P.X, P.Y});
                              return Found == Model.end() ||
                                     std::none_of(Found->second.begin(), Found->second.end(),
                                                  [ZIndex](const auto& Cell) { return Cell.first == ZIndex; });
                          }());
                ModelStore(Model, P, ZIndex, Glyph);
            }
            else if (Action < 70)
            {
                Store.Erase(P, ZIndex);
                ModelErase(Model, P, ZIndex);
            }
            else if (Action < 75)
            {
                EXPECT_EQ(Store.EraseAll(P), Model.erase({P.X, P.Y}) == 1);
            }
            else if (Action < 95)
            {
                // Mostly single rows either way, sometimes a jump, now and then sideways.
                const uint32 Kind = NextRandom(State) % 10;
                FIntPoint Move(0, NextRandom(State) % 2 == 0 ? 1 : -1);
                if (Kind == 0)
                {
                    Move = FIntPoint(0, static_cast<int32>(NextRandom(State) % 23) - 11);
                }
                else if (Kind == 1)
                {
                    Move = FIntPoint(static_cast<int32>(NextRandom(State) % 5) - 2, 0);
                }
                Origin += Move;
                Store.SetWindowOrigin(Origin);
                ASSERT_EQ(Store.GetWindowOrigin(), Origin);
            }
            else if (Action < 97)
            {
                Store.SetWindowSize(4 + static_cast<int32>(NextRandom(State) % 8), 2 + static_cast<int32>(NextRandom(State) % 6));
            }
            if (Step % 50 == 0 || Action >= 75)
            {
                ExpectMatches(Store, Model, "random step");
                if (HasFatalFailure())
                {
                    return;
                }
            }
        }
        ExpectMatches(Store, Model, "end");
        Store.Reset(true);
        EXPECT_EQ(Store.NumPositions(), 0);
        EXPECT_EQ(Store.FindHead(Origin), INDEX_NONE);
    }
}

TEST(CellStoreWindow, WindowAtTheEdgeOfTheCoordinateRangeStaysConsistent)
{
    // Origins near the ends of int32: the window's arithmetic must neither overflow nor lose cells.
    FQVCellStore Store;
    Store.SetWindowSize(4, 3);
    FModel Model;
    const FIntPoint Positions[] = {{0, 0}, {MAX_int32, MAX_int32}, {MAX_int32 - 1, MAX_int32 - 2}, {MIN_int32, MIN_int32},
                                   {MIN_int32 + 1, 3}, {2, MAX_int32 - 1}};
    int32 Glyph = 1;
    for (const FIntPoint& P : Positions)
    {
        Store.Store(P, MakeCell(Glyph, FLinearColor::Red, FLinearColor::White, 0));
        ModelStore(Model, P, 0, Glyph++);
    }
    for (const FIntPoint& Origin : {FIntPoint(MAX_int32 - 2, MAX_int32 - 2), FIntPoint(MAX_int32 - 2, MAX_int32 - 1),
                                    FIntPoint(MIN_int32, MIN_int32), FIntPoint(MIN_int32, MIN_int32 + 1), FIntPoint(0, MAX_int32 - 3),
                                    FIntPoint(0, 0)})
    {
        Store.SetWindowOrigin(Origin);
        ExpectMatches(Store, Model, "edge origin");
    }
}

TEST(CellStoreWindow, RowByRowMovesAcrossTheEndsOfTheRangeKeepEveryCell)
{
    // A window walked one row at a time, and resized while its ring is turned, through the last
    // rows before the int32 limits, where the window wraps round the range and is laid out anew.
    for (const int32 Start : {MAX_int32 - 12, MIN_int32 + 3})
    {
        SCOPED_TRACE(Start);
        FQVCellStore Store;
        Store.SetWindowSize(5, 4);
        FModel Model;
        const auto Wrapped = [](int32 Y, int32 Add) { return static_cast<int32>(static_cast<uint32>(Y) + static_cast<uint32>(Add)); };
        int32 OriginY = Start;
        for (int32 Step = 0; Step < 24; ++Step)
        {
            const bool bUp = Start < 0;
            OriginY = Wrapped(OriginY, bUp ? -1 : 1);
            Store.SetWindowOrigin(FIntPoint(MAX_int32 - 2, OriginY));
            // A cell on the window's last row and one just outside it, as a scrolling terminal writes them.
            for (const int32 Row : {bUp ? 0 : 3, bUp ? -1 : 4})
            {
                const FIntPoint P(Wrapped(MAX_int32 - 2, Step % 5), Wrapped(OriginY, Row));
                Store.Store(P, MakeCell(Step + 1, FLinearColor::Red, FLinearColor::White, 0));
                ModelStore(Model, P, 0, Step + 1);
            }
            if (Step == 7)
            {
                Store.SetWindowSize(6, 3);
            }
            ExpectMatches(Store, Model, "row step");
            if (HasFatalFailure())
            {
                return;
            }
        }
    }
}

TEST(CellStoreWindow, RowsScrolledOutOfAWindowThatWasDenseFromTheStartComeBack)
{
    // The window is moved before any cell is stored, so every cell goes straight into the dense
    // array and the map first sees them when their rows leave: moving back must find them there.
    FQVCellStore Store;
    Store.SetWindowSize(4, 3);
    Store.SetWindowOrigin(FIntPoint(0, 10));
    FModel Model;
    for (int32 Y = 10; Y < 13; ++Y)
    {
        for (int32 X = 0; X < 4; ++X)
        {
            Store.Store(FIntPoint(X, Y), MakeCell(100 * Y + X, FLinearColor::Red, FLinearColor::White, 0));
            ModelStore(Model, FIntPoint(X, Y), 0, 100 * Y + X);
        }
    }
    for (const int32 OriginY : {11, 12, 10, 8, 10})
    {
        Store.SetWindowOrigin(FIntPoint(0, OriginY));
        ExpectMatches(Store, Model, "moved");
    }
}

TEST(CellStoreWindow, TrimDropsTheFarthestHistoryRowsWhole)
{
    // 5000 lines of 19 cells scrolled off a 20 x 10 window: far past the 65536 positions a store
    // keeps off screen. The trim keeps the newest rows, each whole (no row loses some of its
    // cells), at most half the bound; a position of the map beside the window (which takes the
    // trim's general path) changes nothing of that, and stays.
    constexpr int32 NumLines = 5000;
    constexpr int32 Width = 20;
    constexpr int32 Height = 10;
    for (const bool bWithMapPosition : {false, true})
    {
        SCOPED_TRACE(bWithMapPosition ? "with a map position" : "history only");
        FQVCellStore Store;
        Store.SetWindowSize(Width, Height);
        for (int32 Line = 0; Line < NumLines; ++Line)
        {
            for (int32 X = 0; X < Width - 1; ++X)
            {
                Store.Store(FIntPoint(X, Line + Height - 1), MakeCell(Line, FLinearColor::Red, FLinearColor::White, 0));
            }
            Store.SetWindowOrigin(FIntPoint(0, Line + 1));
        }
        const FIntPoint Origin = Store.GetWindowOrigin();
        if (bWithMapPosition)
        {
            Store.Store(FIntPoint(-1, Origin.Y + 2), MakeCell(-7, FLinearColor::Red, FLinearColor::White, 0));
        }
        ASSERT_GT(Store.NumPositions(), Store.GetMaxOuterPositions());
        Store.TrimOuterPositions(Origin, Origin + FIntPoint(Width, Height));

        const int32 Keep = Store.GetMaxOuterPositions() / 2;
        const int32 RowsKept = Keep / (Width - 1);
        std::map<int32, int32> CellsPerRow;
        Store.ForEachPosition([&](const FIntPoint& P, int32 Head) {
            if (P.X >= 0 && !Store.IsInWindow(P))
            {
                ++CellsPerRow[P.Y];
                EXPECT_EQ(Store.GetSlot(Head).Cell.Glyph, P.Y - (Height - 1)) << "row " << P.Y;
            }
        });
        ASSERT_EQ(static_cast<int32>(CellsPerRow.size()), RowsKept);
        EXPECT_EQ(CellsPerRow.begin()->first, Origin.Y - RowsKept) << "the newest rows are kept";
        for (const auto& [Row, Count] : CellsPerRow)
        {
            EXPECT_EQ(Count, Width - 1) << "row " << Row << " is whole";
        }
        EXPECT_EQ(Store.FindHead(FIntPoint(-1, Origin.Y + 2)) != INDEX_NONE, bWithMapPosition);
    }
}

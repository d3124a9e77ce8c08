// The trim of a store's history while lines keep scrolling off its window, with positions that
// hold one cell and positions that hold several: the slots the trim frees are reused by the lines
// that follow, and every position kept still reads back its whole stack.

#include "CellBuffer/QVCellStore.h"
#include "Support/CellBufferTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace QVCellBufferTest;

namespace
{
constexpr int32 Width = 20;
constexpr int32 Height = 10;

/** The glyphs at P, highest z-index first. */
std::vector<int32> GlyphsAt(const FQVCellStore& Store, const FIntPoint& P)
{
    std::vector<int32> Glyphs;
    for (int32 Slot = Store.FindHead(P); Slot != INDEX_NONE; Slot = Store.GetSlot(Slot).Next)
    {
        Glyphs.push_back(Store.GetSlot(Slot).Cell.Glyph);
    }
    return Glyphs;
}

/** The highest slot number any position of lines 0 .. NumLines - 1 (drawn from row Top on) holds. */
int32 HighestSlot(const FQVCellStore& Store, int32 NumLines, int32 Top)
{
    int32 Highest = 0;
    for (int32 Line = 0; Line < NumLines; ++Line)
    {
        for (int32 X = -1; X < Width - 1; ++X)
        {
            for (int32 Slot = Store.FindHead(FIntPoint(X, Line + Top)); Slot != INDEX_NONE; Slot = Store.GetSlot(Slot).Next)
            {
                Highest = FMath::Max(Highest, Slot);
            }
        }
    }
    return Highest;
}

/** What line Line wrote at column X: a cell at z-index 0, and one at z-index 2 over it where stacked. */
std::vector<int32> Expected(int32 Line, int32 X, bool bStacked)
{
    if (bStacked)
    {
        return {100000 + Line * 32 + X, Line * 32 + X};
    }
    return {Line * 32 + X};
}
} // namespace

TEST(CellStoreHistoryTrim, TrimmedSlotsAreReusedAndKeptStacksReadBack)
{
    struct FCase
    {
        const char* Name;
        /** Every StackEvery-th line holds two cells per position (0: none). */
        int32 StackEvery;
        /** Each line also writes a cell left of the window, in the map: the trim takes its general path. */
        bool bMapPositions;
        /** The one column each line writes, with none before it (INDEX_NONE: all of them). */
        int32 OnlyColumn;
        /** Far past the off-screen bound, trimmed as a layer trims: whenever the bound is met. */
        int32 NumLines;
    };
    // A line of one cell leaves each row's walk one head to find past empty columns: a walk that
    // misses it loses every slot the trims drop, where full lines would lose a few among many.
    for (const FCase& Case : {FCase{"single cells", 0, false, INDEX_NONE, 9000},
                              FCase{"every line stacked", 1, false, INDEX_NONE, 9000},
                              FCase{"some lines stacked", 7, false, INDEX_NONE, 9000},
                              FCase{"some lines stacked, with map positions", 7, true, INDEX_NONE, 9000},
                              FCase{"one cell a line, right of the first column", 0, false, 5, 200000}})
    {
        SCOPED_TRACE(Case.Name);
        FQVCellStore Store;
        Store.SetWindowSize(Width, Height);
        const auto IsStacked = [&Case](int32 Line) { return Case.StackEvery > 0 && Line % Case.StackEvery == 0; };
        const auto IsWritten = [&Case](int32 X) { return Case.OnlyColumn == INDEX_NONE || X == Case.OnlyColumn; };
        const int32 FirstColumn = Case.OnlyColumn == INDEX_NONE ? 0 : Case.OnlyColumn;
        const int32 NumLines = Case.NumLines;
        int32 HighestHalfWay = 0;
        for (int32 Line = 0; Line < NumLines; ++Line)
        {
            if (Line == NumLines / 2)
            {
                HighestHalfWay = HighestSlot(Store, Line, Height - 1);
            }
            for (int32 X = 0; X < Width - 1; ++X)
            {
                if (!IsWritten(X))
                {
                    continue;
                }
                const FIntPoint P(X, Line + Height - 1);
                Store.Store(P, MakeCell(Line * 32 + X, FLinearColor::Red, FLinearColor::White, 0));
                if (IsStacked(Line))
                {
                    Store.Store(P, MakeCell(100000 + Line * 32 + X, FLinearColor::Red, FLinearColor::White, 2));
                }
            }
            if (Case.bMapPositions)
            {
                Store.Store(FIntPoint(-1, Line + Height - 1), MakeCell(-Line, FLinearColor::Red, FLinearColor::White, 0));
            }
            Store.SetWindowOrigin(FIntPoint(0, Line + 1));
            if (!Store.HasRoomFor(FIntPoint(MIN_int32, MIN_int32)))
            {
                const FIntPoint Origin = Store.GetWindowOrigin();
                Store.TrimOuterPositions(Origin, Origin + FIntPoint(Width, Height));
            }
        }

        // The newest lines are kept whole, from some line on to the last; nothing older is.
        const FIntPoint Origin = Store.GetWindowOrigin();
        int32 FirstKept = NumLines;
        while (FirstKept > 0 && Store.FindHead(FIntPoint(FirstColumn, FirstKept - 1 + Height - 1)) != INDEX_NONE)
        {
            --FirstKept;
        }
        EXPECT_GT(FirstKept, 0) << "the history was trimmed";
        EXPECT_LT(FirstKept, NumLines - 1000) << "many lines are kept";
        int32 NumKept = 0;
        for (int32 Line = 0; Line < NumLines; ++Line)
        {
            for (int32 X = 0; X < Width - 1; ++X)
            {
                const FIntPoint P(X, Line + Height - 1);
                if (Line < FirstKept || !IsWritten(X))
                {
                    ASSERT_EQ(Store.FindHead(P), INDEX_NONE) << "line " << Line;
                    continue;
                }
                ASSERT_EQ(GlyphsAt(Store, P), Expected(Line, X, IsStacked(Line))) << "line " << Line << " column " << X;
                ++NumKept;
            }
            // A map position goes with the row beside it: the two are as far from the window.
            const FIntPoint Beside(-1, Line + Height - 1);
            const bool bBesideKept = Case.bMapPositions && Line >= FirstKept;
            ASSERT_EQ(GlyphsAt(Store, Beside), bBesideKept ? std::vector<int32>{-Line} : std::vector<int32>{}) << "line " << Line;
            NumKept += bBesideKept ? 1 : 0;
        }
        // Long past the first trims, later lines take the slots the trims gave back: the slots in
        // use reach no higher than they did half-way, as they would past slots a trim lost.
        EXPECT_LE(HighestSlot(Store, NumLines, Height - 1), HighestHalfWay + HighestHalfWay / 4)
            << "the trim gave back every slot of the stacks it dropped";
        EXPECT_EQ(Store.NumPositions(), NumKept);
        EXPECT_LE(Store.NumHistoryPositions(), Store.GetMaxOuterPositions());
        EXPECT_EQ(Store.GetWindowOrigin(), Origin);
    }
}

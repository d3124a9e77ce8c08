// Moving a rectangle's rows up in the cell store, against a plain model of the same cells: random
// stores (several z-indices at a position), erases, window moves that push rows into the history
// and bring them back, and row moves over rectangles inside the dense window, across its edges,
// over the history and in the map, with the window sparse or dense. After every step the store's
// own counts are read too: its slots in use (a slot freed but not given back is lost) and the
// occupancy of its window.

#include "CellBuffer/QVCellStore.h"
#include "Support/CellBufferTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>
#include <vector>

using namespace QVCellBufferTest;

namespace
{
const FLinearColor Red(1.0f, 0.0f, 0.0f, 1.0f);
const FLinearColor White(1.0f, 1.0f, 1.0f, 1.0f);

/** Position (x, y) to its cells' glyphs by z-index. */
using FModel = std::map<std::pair<int32, int32>, std::map<int32, int32>>;

void ModelMoveRowsUp(FModel& Model, const FIntPoint& Min, const FIntPoint& Max, int32 Lines)
{
    FModel Moved;
    for (auto& [P, Cells] : Model)
    {
        const bool bInside = P.first >= Min.X && P.first < Max.X && P.second >= Min.Y && P.second < Max.Y;
        if (!bInside)
        {
            Moved[P] = Cells;
        }
        else if (P.second - Lines >= Min.Y)
        {
            Moved[{P.first, P.second - Lines}] = Cells;
        }
    }
    Model = std::move(Moved);
}

/**
 * What the store holds, in the model's form, read through both its position walk and FindHead; and
 * what it counts: every slot it holds is a cell it keeps (none lost on the way to the free list),
 * and the window's occupancy counts the positions it walks there.
 */
void ExpectSame(const FQVCellStore& Store, const FModel& Model, const std::string& Where)
{
    FModel Walked;
    int32 NumCells = 0;
    int32 NumInWindow = 0;
    Store.ForEachPosition(
        [&](const FIntPoint& P, int32 Head)
        {
            std::map<int32, int32>& Cells = Walked[{P.X, P.Y}];
            ASSERT_NE(Head, INDEX_NONE) << Where << " a position walked holds nothing: " << P.X << "," << P.Y;
            NumInWindow += Store.IsInWindow(P);
            for (int32 Slot = Head; Slot != INDEX_NONE; Slot = Store.GetSlot(Slot).Next)
            {
                Cells[Store.GetSlot(Slot).Cell.ZIndex] = Store.GetSlot(Slot).Cell.Glyph;
                ++NumCells;
            }
        });
    ASSERT_EQ(Walked, Model) << Where;
    ASSERT_EQ(Store.NumPositions(), static_cast<int32>(Model.size())) << Where;
    ASSERT_EQ(Store.NumSlotsInUse(), NumCells) << Where << ": slots neither holding a cell nor free";
    if (Store.HasDenseWindow())
    {
        ASSERT_EQ(Store.GetWindowOccupancy().Num(), NumInWindow) << Where;
    }
    for (const auto& [P, Cells] : Model)
    {
        int32 Found = 0;
        for (int32 Slot = Store.FindHead(FIntPoint(P.first, P.second)); Slot != INDEX_NONE; Slot = Store.GetSlot(Slot).Next)
        {
            ++Found;
        }
        ASSERT_EQ(Found, static_cast<int32>(Cells.size())) << Where << " at " << P.first << "," << P.second;
    }
}
} // namespace

TEST(CellStoreMoveRows, EqualsAPlainModelThroughWindowMovesHistoryAndSparseRows)
{
    constexpr int32 Width = 70; // more than one occupancy word
    constexpr int32 Height = 8;
    for (uint32 Seed = 1; Seed <= 12; ++Seed)
    {
        std::mt19937 Random(Seed);
        const auto Pick = [&Random](int32 Low, int32 High) { return std::uniform_int_distribution<int32>(Low, High)(Random); };
        FQVCellStore Store;
        Store.SetWindowSize(Width, Height);
        FModel Model;
        FIntPoint Origin(0, 0);
        int32 Glyph = 1;
        // Light seeds leave the window sparse for long; heavy ones make it dense at once.
        const int32 StoresPerStep = Seed % 4 == 0 ? 2 : 60;
        for (int32 Step = 0; Step < 120; ++Step)
        {
            const int32 Action = Pick(0, 9);
            const std::string Where = "seed " + std::to_string(Seed) + " step " + std::to_string(Step) + " action " +
                                      std::to_string(Action);
            if (Action <= 4)
            {
                for (int32 I = 0; I < StoresPerStep; ++I)
                {
                    // Mostly the window, some rows above it (the history) and some beside it.
                    const FIntPoint P(Pick(-3, Width + 3), Origin.Y + Pick(-6, Height + 2));
                    const int32 Z = Seed % 2 == 0 ? 0 : Pick(0, 2); // one cell a position, or stacked
                    if (!Store.HasRoomFor(P))
                    {
                        continue;
                    }
                    Store.Store(P, MakeCell(Glyph, Red, White, Z));
                    Model[{P.X, P.Y}][Z] = Glyph++;
                }
            }
            else if (Action == 5)
            {
                const FIntPoint P(Pick(-3, Width + 3), Origin.Y + Pick(-6, Height + 2));
                Store.EraseAll(P);
                Model.erase({P.X, P.Y});
            }
            else if (Action == 6)
            {
                Origin.Y += Pick(-3, 4);
                Store.SetWindowOrigin(Origin);
            }
            else
            {
                // A rectangle mostly inside the window (a region), at times across its edges.
                const bool bInside = Action != 9;
                const int32 X0 = bInside ? Pick(0, Width - 1) : Pick(-3, Width);
                const int32 X1 = bInside ? Pick(X0 + 1, Width) : Pick(X0 + 1, Width + 3);
                const int32 Y0 = Origin.Y + (bInside ? Pick(0, Height - 1) : Pick(-6, Height));
                const int32 Y1 = bInside ? Pick(Y0 + 1, Origin.Y + Height) : Pick(Y0 + 1, Origin.Y + Height + 2);
                const int32 Lines = Pick(1, Height + 1);
                Store.MoveRowsUp(FIntPoint(X0, Y0), FIntPoint(X1, Y1), Lines);
                ModelMoveRowsUp(Model, FIntPoint(X0, Y0), FIntPoint(X1, Y1), Lines);
            }
            ExpectSame(Store, Model, Where);
            if (HasFatalFailure())
            {
                return;
            }
        }
    }
}

// A region scrolling on a window still sparse (a mostly empty screen) makes the window dense, so
// that its rows move a row of heads at a time rather than position by position through the map,
// and moves every cell as a dense window moves them, stacked ones too.
TEST(CellStoreMoveRows, ARectangleMovedInASparseWindowMakesItDense)
{
    FQVCellStore Store;
    Store.SetWindowSize(80, 24);
    FModel Model;
    int32 Glyph = 1;
    for (int32 X = 0; X < 20; ++X)
    {
        for (const int32 Y : {3, 4, 9})
        {
            Store.Store(FIntPoint(X, Y), MakeCell(Glyph, Red, White, X % 3 == 0 ? 1 : 0));
            Model[{X, Y}][X % 3 == 0 ? 1 : 0] = Glyph++;
        }
    }
    Store.Store(FIntPoint(6, 4), MakeCell(Glyph, Red, White, 0)); // below the cell of z-index 1 there
    Model[{6, 4}][0] = Glyph++;
    Store.Store(FIntPoint(-2, 4), MakeCell(Glyph, Red, White, 0)); // beside the window: stays in the map
    Model[{-2, 4}][0] = Glyph++;
    ASSERT_FALSE(Store.HasDenseWindow());

    Store.MoveRowsUp(FIntPoint(0, 2), FIntPoint(80, 10), 1);
    ModelMoveRowsUp(Model, FIntPoint(0, 2), FIntPoint(80, 10), 1);
    EXPECT_TRUE(Store.HasDenseWindow());
    ExpectSame(Store, Model, "after the first move");
    for (int32 Move = 0; Move < 10 && !HasFatalFailure(); ++Move)
    {
        Store.MoveRowsUp(FIntPoint(0, 2), FIntPoint(80, 10), 2);
        ModelMoveRowsUp(Model, FIntPoint(0, 2), FIntPoint(80, 10), 2);
        ExpectSame(Store, Model, "move " + std::to_string(Move));
    }
}

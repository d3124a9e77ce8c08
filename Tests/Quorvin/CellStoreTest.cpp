// The dense storage behind layers and flattens: position bitmaps, the per-layer cell store (its
// sparse and dense window, cells outside it, slot reuse) and what it means for a buffer whose
// layers are larger than the terminal or whose size changes.

#include "CellBuffer/QVCellBitmap.h"
#include "CellBuffer/QVCellStore.h"
#include "CellBuffer/QVPixelBuffer.h"
#include "Support/CellBufferTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QVCellBufferTest;

namespace
{
const FLinearColor Red(1.0f, 0.0f, 0.0f, 1.0f);
const FLinearColor Blue(0.0f, 0.0f, 1.0f, 1.0f);
const FLinearColor White(1.0f, 1.0f, 1.0f, 1.0f);

FQuorvinCell StoreCell(int32 Glyph, int32 ZIndex = 0)
{
    return MakeCell(Glyph, Red, White, ZIndex);
}

/** The glyphs at P from the highest z-index down. */
TArray<int32> GlyphsAt(const FQVCellStore& Store, const FIntPoint& P)
{
    TArray<int32> Glyphs;
    for (int32 Slot = Store.FindHead(P); Slot != INDEX_NONE; Slot = Store.GetSlot(Slot).Next)
    {
        Glyphs.Add(Store.GetSlot(Slot).Cell.Glyph);
    }
    return Glyphs;
}
} // namespace

TEST(CellBitmap, BitsAcrossWordEdgesAndRanges)
{
    FQVCellBitmap Bits;
    Bits.Init(130, 3);
    EXPECT_TRUE(Bits.Add(FIntPoint(63, 1)));
    EXPECT_TRUE(Bits.Add(FIntPoint(64, 1)));
    EXPECT_TRUE(Bits.Add(FIntPoint(129, 2)));
    EXPECT_FALSE(Bits.Add(FIntPoint(64, 1))) << "set already";
    EXPECT_FALSE(Bits.Add(FIntPoint(130, 0))) << "past the row's end";
    EXPECT_FALSE(Bits.Add(FIntPoint(-1, 0)));
    EXPECT_FALSE(Bits.Contains(FIntPoint(0, 2))) << "the column past row 1's end is not row 2's start";
    EXPECT_EQ(Bits.Num(), 3);
    EXPECT_EQ(Bits.CountRows(1, 2), 2);

    FQVCellBitmap Mask;
    Mask.Init(130, 3);
    Mask.AddAll();
    EXPECT_EQ(Mask.Num(), 390);
    Bits.AddMaskedRange(0, 60, 70, Mask);
    EXPECT_EQ(Bits.Num(), 13);
    EXPECT_TRUE(Bits.Contains(FIntPoint(60, 0)));
    EXPECT_TRUE(Bits.Contains(FIntPoint(69, 0)));
    EXPECT_FALSE(Bits.Contains(FIntPoint(70, 0)));

    FQVCellBitmap Other;
    Other.Init(130, 3);
    Other.Add(FIntPoint(0, 0));
    Other.Add(FIntPoint(129, 2));
    Bits.Union(Other);
    EXPECT_EQ(Bits.Num(), 14);
    Bits.Empty();
    EXPECT_TRUE(Bits.IsEmpty());
    EXPECT_FALSE(Bits.Contains(FIntPoint(129, 2)));
}

// A row's range given another row's bits, or cleared: the bits and the count of set bits (which
// the store reads for its window's occupancy) match a plain model, across word edges; the clear
// stamp is taken anew exactly when a set bit was cleared.
TEST(CellBitmap, SetRangeFromKeepsItsCountAndStamp)
{
    constexpr int32 Width = 130;
    const struct
    {
        int32 X0;
        int32 X1;
        bool bCopy;
    } Cases[] = {{0, Width, true}, {60, 70, true}, {64, 128, true}, {3, 5, true},  {127, Width, true}, {10, 10, true},
                 {0, Width, false}, {60, 70, false}, {64, 128, false}, {3, 5, false}, {127, Width, false}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(std::to_string(Case.X0) + ".." + std::to_string(Case.X1) + (Case.bCopy ? " copied" : " cleared"));
        FQVCellBitmap Bits;
        Bits.Init(Width, 2);
        std::vector<bool> Model(2 * Width);
        for (int32 X = 0; X < Width; ++X)
        {
            // Row 0 (the source) and row 1 (the target) hold different bits in every word.
            for (int32 Y = 0; Y < 2; ++Y)
            {
                if ((X * (Y + 3) + Y) % 5 < 2)
                {
                    Bits.Add(FIntPoint(X, Y));
                    Model[Y * Width + X] = true;
                }
            }
        }
        const uint64 StampBefore = Bits.GetClearStamp();
        bool bAnyCleared = false;
        for (int32 X = Case.X0; X < Case.X1; ++X)
        {
            const bool bWanted = Case.bCopy && Model[X];
            bAnyCleared |= Model[Width + X] && !bWanted;
            Model[Width + X] = bWanted;
        }
        Bits.SetRangeFrom(1, 0, Case.X0, Case.X1, Case.bCopy);
        int32 NumSet = 0;
        for (int32 Index = 0; Index < 2 * Width; ++Index)
        {
            EXPECT_EQ(Bits.Test(Index % Width, Index / Width), Model[Index]) << "at " << Index % Width << "," << Index / Width;
            NumSet += Model[Index];
        }
        EXPECT_EQ(Bits.Num(), NumSet);
        EXPECT_EQ(Bits.GetClearStamp() != StampBefore, bAnyCleared);
    }
}

TEST(CellStore, SparseAndDenseWindowHoldTheSameCells)
{
    // 16 x 16 turns dense at 32 positions; cells outside the window stay in the map.
    FQVCellStore Store;
    Store.SetWindowSize(16, 16);
    for (int32 I = 0; I < 256; ++I)
    {
        const int32 Scrambled = (I * 97) % 256;
        Store.Store(FIntPoint(Scrambled % 16, Scrambled / 16), StoreCell(Scrambled + 1));
        if (I == 10)
        {
            EXPECT_FALSE(Store.HasDenseWindow());
        }
    }
    Store.Store(FIntPoint(-5, 3), StoreCell(1000));
    Store.Store(FIntPoint(5000, -7000), StoreCell(1001));
    EXPECT_TRUE(Store.HasDenseWindow());
    EXPECT_EQ(Store.NumPositions(), 258);
    EXPECT_EQ(Store.GetWindowOccupancy().Num(), 256);
    for (int32 I = 0; I < 256; ++I)
    {
        EXPECT_EQ(GlyphsAt(Store, FIntPoint(I % 16, I / 16)), TArray<int32>({I + 1}));
    }
    EXPECT_EQ(GlyphsAt(Store, FIntPoint(-5, 3)), TArray<int32>({1000}));
    EXPECT_EQ(GlyphsAt(Store, FIntPoint(5000, -7000)), TArray<int32>({1001}));

    int32 Visited = 0;
    Store.ForEachPosition([&Visited](const FIntPoint&, int32) { ++Visited; });
    EXPECT_EQ(Visited, 258);
}

TEST(CellStore, ZOrderReplaceEraseAndSlotReuse)
{
    FQVCellStore Store;
    Store.SetWindowSize(4, 4);
    const FIntPoint P(1, 1);
    EXPECT_TRUE(Store.Store(P, StoreCell('a', 0)));
    EXPECT_TRUE(Store.Store(P, StoreCell('c', 5)));
    EXPECT_TRUE(Store.Store(P, StoreCell('b', 2)));
    EXPECT_FALSE(Store.Store(P, StoreCell('B', 2))) << "same z-index replaces";
    EXPECT_EQ(GlyphsAt(Store, P), TArray<int32>({'c', 'B', 'a'}));

    const FQuorvinCell* Kept = &Store.GetSlot(Store.FindHead(P)).Cell;
    // Past the chunks that grow, into the ones of fixed size.
    for (int32 I = 0; I < 10000; ++I)
    {
        Store.Store(FIntPoint(I, 100), StoreCell('x' + I % 2));
    }
    EXPECT_EQ(Kept->Glyph, 'c') << "a stored cell does not move when others are added";

    EXPECT_FALSE(Store.Erase(P, 7));
    EXPECT_TRUE(Store.Erase(P, 2));
    EXPECT_EQ(GlyphsAt(Store, P), TArray<int32>({'c', 'a'}));
    EXPECT_TRUE(Store.Erase(P, 5));
    EXPECT_EQ(GlyphsAt(Store, P), TArray<int32>({'a'}));
    EXPECT_TRUE(Store.EraseAll(P));
    EXPECT_FALSE(Store.EraseAll(P));
    EXPECT_EQ(Store.FindHead(P), INDEX_NONE);
    EXPECT_EQ(Store.NumPositions(), 10000);
    EXPECT_EQ(GlyphsAt(Store, FIntPoint(9999, 100)), TArray<int32>({'y'}));
    EXPECT_EQ(GlyphsAt(Store, FIntPoint(8500, 100)), TArray<int32>({'x'}));

    // Freed slots are used again before new ones.
    for (int32 I = 0; I < 10000; ++I)
    {
        EXPECT_TRUE(Store.EraseAll(FIntPoint(I, 100)));
    }
    EXPECT_EQ(Store.NumPositions(), 0);
    Store.Store(FIntPoint(2, 2), StoreCell('n'));
    EXPECT_LT(Store.FindHead(FIntPoint(2, 2)), 10003);

    Store.Reset(true);
    EXPECT_EQ(Store.NumPositions(), 0);
    EXPECT_EQ(Store.FindHead(FIntPoint(2, 2)), INDEX_NONE);
    Store.Store(FIntPoint(3, 3), StoreCell('r'));
    EXPECT_EQ(GlyphsAt(Store, FIntPoint(3, 3)), TArray<int32>({'r'}));
}

TEST(CellStore, EverySlotIsOneCacheLineThroughGrowingAndFixedChunks)
{
    // Compositing reads a stored cell with one line fetch only when its slot starts on a line.
    FQVCellStore Store;
    Store.SetWindowSize(4, 4);
    constexpr int32 Count = 20000;
    for (int32 I = 0; I < Count; ++I)
    {
        Store.Store(FIntPoint(I, 50), StoreCell(1000 + I));
    }
    int32 NumMisplaced = 0;
    for (int32 I = 0; I < Count; ++I)
    {
        const int32 Head = Store.FindHead(FIntPoint(I, 50));
        ASSERT_NE(Head, INDEX_NONE);
        const FQVCellSlot& Slot = Store.GetSlot(Head);
        EXPECT_EQ(Slot.Cell.Glyph, 1000 + I) << "position " << I;
        NumMisplaced += reinterpret_cast<UPTRINT>(&Slot) % FQVCellSlot::LineSize != 0 ? 1 : 0;
    }
    EXPECT_EQ(NumMisplaced, 0);
}

TEST(CellStore, NewWindowSizeKeepsEveryCell)
{
    FQVCellStore Store;
    Store.SetWindowSize(8, 8);
    for (int32 Y = 0; Y < 8; ++Y)
    {
        for (int32 X = 0; X < 8; ++X)
        {
            Store.Store(FIntPoint(X, Y), StoreCell(Y * 8 + X));
        }
    }
    ASSERT_TRUE(Store.HasDenseWindow());
    Store.SetWindowSize(3, 2);
    EXPECT_EQ(Store.NumPositions(), 64);
    EXPECT_EQ(GlyphsAt(Store, FIntPoint(7, 7)), TArray<int32>({63})) << "now outside the window";
    EXPECT_EQ(GlyphsAt(Store, FIntPoint(2, 1)), TArray<int32>({10}));
    Store.SetWindowSize(20, 20);
    EXPECT_EQ(Store.NumPositions(), 64);
    EXPECT_EQ(GlyphsAt(Store, FIntPoint(7, 7)), TArray<int32>({63}));
    EXPECT_EQ(Store.FindHead(FIntPoint(8, 8)), INDEX_NONE);
}

TEST(CellStore, ALayerLargerThanTheTerminalScrollsItsCellsIntoView)
{
    FQVCellBufferRig Rig(10, 4);
    FQVCellBufMultiLayer* Layer = Rig.Multi(Chain({{1, 0}}));
    // A band of 100 x 4 cells, most of them right of the terminal.
    for (int32 X = 0; X < 100; ++X)
    {
        for (int32 Y = 0; Y < 4; ++Y)
        {
            Rig.Put(Layer, X, Y, MakeCell('a' + X % 26, X < 50 ? Red : Blue, White));
        }
    }
    EXPECT_EQ(Layer->GetNumCells(), 400);
    ASSERT_TRUE(Rig.Buffer.Flatten());
    EXPECT_EQ(ColorAt(*Rig.Buffer.BackgroundColors, 9, 3), FColor(255, 0, 0, 255));

    Layer->OverflowMode = EQuorvinOverflowMode::Visible;
    Layer->AddOffset(FIntPoint(-60, 0));
    ASSERT_TRUE(Rig.Buffer.Flatten());
    EXPECT_EQ(ColorAt(*Rig.Buffer.BackgroundColors, 0, 0), FColor(0, 0, 255, 255));
    EXPECT_EQ(Rig.Buffer.GetTopCell(FIntPoint(0, 0), {}).Glyph, 'a' + 60 % 26);
    EXPECT_EQ(Rig.Buffer.GetCellGlyphs().Find(FIntPoint(9, 3))->Code, static_cast<uint32>('a' + 69 % 26));
    EXPECT_EQ(Rig.Buffer.GetCellGlyphs().Num(), 40);

    // Scrolled back, the redraw matches a buffer that never scrolled.
    Layer->AddOffset(FIntPoint(60, 0));
    Rig.Buffer.Flatten();
    FQVCellBufferRig Plain(10, 4);
    FQVCellBufMultiLayer* PlainLayer = Plain.Multi(Chain({{1, 0}}));
    for (int32 X = 0; X < 10; ++X)
    {
        for (int32 Y = 0; Y < 4; ++Y)
        {
            Plain.Put(PlainLayer, X, Y, MakeCell('a' + X % 26, Red, White));
        }
    }
    Plain.Buffer.Flatten();
    EXPECT_TRUE(SamePixels(*Rig.Buffer.BackgroundColors, *Plain.Buffer.BackgroundColors));
    EXPECT_TRUE(SamePixels(*Rig.Buffer.ForegroundColors, *Plain.Buffer.ForegroundColors));
}

TEST(CellStore, CellsOffScreenAreBoundedAndCellsOnTheTerminalAlwaysKept)
{
    FQVCellBufferRig Rig(20, 10);
    FQVCellBufMultiLayer* Layer = Rig.Multi(Chain({{1, 0}}));
    const int32 Bound = 1 << 16;
    int32 Stored = 0;
    for (int32 X = 20; X < 20 + Bound / 10 + 100; ++X)
    {
        for (int32 Y = 0; Y < 10; ++Y)
        {
            Stored += Rig.Put(Layer, X, Y, MakeCell('x', Red, White)) ? 1 : 0;
        }
    }
    EXPECT_EQ(Stored, Bound);
    EXPECT_EQ(Layer->GetNumCells(), Bound);
    EXPECT_FALSE(Rig.Put(Layer, -5, -5, MakeCell('x', Red, White))) << "a new position off screen is refused";
    EXPECT_TRUE(Rig.Put(Layer, 20, 0, MakeCell('y', Red, White))) << "a held position takes a new cell";
    EXPECT_TRUE(Rig.Put(Layer, 20, 0, MakeCell('z', Red, White, 1))) << "and a cell of another z-index";
    EXPECT_TRUE(Rig.Put(Layer, 3, 4, MakeCell('a', Red, White)));

    // Scrolled far away, what the terminal shows is still kept although it lies outside the window.
    Layer->AddOffset(FIntPoint(-100000, 0));
    EXPECT_TRUE(Rig.Put(Layer, 5, 0, MakeCell('b', Blue, White)));
    ASSERT_TRUE(Rig.Buffer.Flatten());
    EXPECT_EQ(Rig.Buffer.GetTopCell(FIntPoint(5, 0), {}).Glyph, 'b');
}

TEST(CellStore, TheOffScreenBoundGrowsWithTheWindowAndSaturatesForHugeWindows)
{
    struct FCase
    {
        int32 Width;
        int32 Height;
        int32 Expected;
    };
    // 16 windows' worth, at least 65536, never past the int32 range (16 x W x H does not fit in
    // 64 bits for the largest windows).
    const FCase Cases[] = {
        {0, 0, 1 << 16},         {20, 10, 1 << 16},        {100, 100, 160000},
        {1 << 20, 1 << 20, MAX_int32}, {1 << 30, 1 << 30, MAX_int32}, {MAX_int32, MAX_int32, MAX_int32},
    };
    for (const FCase& Case : Cases)
    {
        FQVCellStore Store;
        Store.SetWindowSize(Case.Width, Case.Height);
        EXPECT_EQ(Store.GetMaxOuterPositions(), Case.Expected) << Case.Width << " x " << Case.Height;
    }
}

TEST(CellStore, RowsScrolledOffTheTerminalAreDroppedFarthestFirstOnceTheBoundIsMet)
{
    // A terminal that scrolls by moving its layer: every row is written on screen, then moved off.
    FQVCellBufferRig Rig(20, 10);
    FQVCellBufMultiLayer* Layer = Rig.Multi(Chain({{1, 0}}));
    const int32 NumLines = 10000;
    for (int32 Line = 0; Line < NumLines; ++Line)
    {
        for (int32 X = 0; X < 20; ++X)
        {
            ASSERT_TRUE(Rig.Put(Layer, X, 9, MakeCell('a' + Line % 26, Red, White)));
        }
        Layer->AddOffset(FIntPoint(0, -1));
    }
    EXPECT_LE(Layer->GetNumCells(), (1 << 16) + 20 * 10) << "the scrolled-off history is bounded";
    EXPECT_GE(Layer->GetNumCells(), (1 << 15)) << "and keeps half the bound";
    // What the terminal shows is intact: the last nine lines, newest at row 8.
    ASSERT_TRUE(Rig.Buffer.Flatten());
    for (int32 Row = 0; Row < 9; ++Row)
    {
        const int32 Line = NumLines - 9 + Row;
        EXPECT_EQ(Rig.Buffer.GetTopCell(FIntPoint(Row * 2, Row), {}).Glyph, 'a' + Line % 26) << Row;
    }
    // Scrolled back by a few hundred lines, the newest history is still there.
    Layer->AddOffset(FIntPoint(0, 300));
    ASSERT_TRUE(Rig.Buffer.Flatten());
    EXPECT_EQ(Rig.Buffer.GetTopCell(FIntPoint(0, 8), {}).Glyph, 'a' + (NumLines - 301) % 26);
}

TEST(CellStore, ResizeWithCellsOutsideTheNewSize)
{
    FQVCellBufferRig Rig(12, 6);
    FQVCellBufMultiLayer* Layer = Rig.Multi(Chain({{1, 0}}));
    for (int32 Y = 0; Y < 6; ++Y)
    {
        for (int32 X = 0; X < 12; ++X)
        {
            Rig.Put(Layer, X, Y, MakeCell('#', Red, White));
        }
    }
    Rig.Buffer.Flatten();
    // The layer alone takes the smaller size: its cells outside it are kept.
    Layer->SetSize(4, 3);
    EXPECT_EQ(Layer->GetNumCells(), 72);
    EXPECT_EQ(Layer->GetCell(FIntPoint(11, 5), false)->Glyph, '#');
    Layer->SetSize(12, 6);
    EXPECT_EQ(Layer->GetCell(FIntPoint(11, 5), false)->Glyph, '#');

    // The buffer's resize empties the layers and gives clear pixel buffers of the new size.
    ASSERT_TRUE(Rig.Buffer.Resize(4, 3));
    EXPECT_EQ(Rig.Buffer.GetNumCells(), 0);
    EXPECT_EQ(Rig.Buffer.GetCellGlyphs().Num(), 0);
    EXPECT_TRUE(Rig.Buffer.BackgroundColors->IsClear());
    Rig.Buffer.MarkCellDirty(FIntPoint(11, 5));
    EXPECT_FALSE(Rig.Buffer.DirtyCells.Contains(FIntPoint(11, 5)));
    EXPECT_TRUE(Rig.Buffer.Flatten()) << "a mark outside the terminal is a change, with nothing to composite";
    FQVCellBufMultiLayer* Again = Rig.Multi(Chain({{1, 0}}));
    Rig.Put(Again, 3, 2, MakeCell('#', Blue, White));
    Rig.Put(Again, 7, 2, MakeCell('#', Blue, White));
    ASSERT_TRUE(Rig.Buffer.Flatten());
    EXPECT_EQ(ColorAt(*Rig.Buffer.BackgroundColors, 3, 2), FColor(0, 0, 255, 255));
    EXPECT_EQ(Rig.Buffer.GetNumCells(), 1);
}

/*
 * Tests two quadtrees over integer rectangles. FQVIntRectQuadTree stores occluders and reports how
 * much of an asked rectangle they cover and what is left; FQVRectQuadTree stores coloured
 * FQVFastRect entries and returns those that contain a point. Both build a power-of-two root
 * square at the bounds' origin and refuse rectangles that do not fit in it. The randomised tests
 * use fixed seeds and compare against brute-force cell sets from the QVRectGrid helpers, so any
 * failure repeats.
 */
#include "QuadTree/QVIntRectQuadTree.h"
#include "QuadTree/QVRectQuadTree.h"
#include "Support/QVRectGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace
{
// The number of random trees each randomised test builds.
constexpr int RandomCases = 300;

// Whether a tree over Bounds takes R: non-empty, both corners inside its square.
bool BruteAccepts(const FQVIntRect& QuadRect, const FQVIntRect& R)
{
    // Contains is half-open, so the exclusive corner X1, Y1 must itself lie inside the square. A
    // rectangle therefore never touches the square's right or bottom edge: in a 64-wide square,
    // (0, 0, 63, 10) is accepted and (0, 0, 64, 10) is refused.
    return R.Area64() > 0 && QuadRect.Contains(FIntPoint(R.X0, R.Y0)) && QuadRect.Contains(FIntPoint(R.X1, R.Y1));
}

FQVFastRect MakeFastRect(const FQVIntRect& Rect, int32 ZIndex, float Shade)
{
    // The border is fixed at 7. The foreground red and background green both carry Shade, so a
    // found entry shows which insert it came from.
    return FQVFastRect(Rect, 7, FLinearColor(Shade, 0.0f, 0.0f, 1.0f), FLinearColor(0.0f, Shade, 0.0f, 1.0f), ZIndex);
}
} // namespace

TEST(QVQuadTreeTest, RootSquareIsTheNextPowerOfTwo)
{
    struct FCase
    {
        FQVIntRect Bounds;
        FQVIntRect Expected;
    };
    const FCase Cases[] = {
        {FQVIntRect(0, 0, 80, 25), FQVIntRect(0, 0, 128, 128)},
        {FQVIntRect(0, 0, 64, 32), FQVIntRect(0, 0, 64, 64)},
        {FQVIntRect(3, 4, 4, 5), FQVIntRect(3, 4, 4, 5)},
        {FQVIntRect(1, 1, 3, 2), FQVIntRect(1, 1, 3, 3)},
        {FQVIntRect(0, 0, 3, 1), FQVIntRect(0, 0, 4, 4)},
        {FQVIntRect(0, 0, 5, 5), FQVIntRect(0, 0, 8, 8)},
        {FQVIntRect(-1, 0, 5, 5), FQVIntRect()},
        {FQVIntRect(2, 2, 2, 5), FQVIntRect()},
        {FQVIntRect(2100000000, 0, 2147483647, 1), FQVIntRect()}, // its square would pass the int32 range
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(FQVIntRectQuadTree(Case.Bounds).GetQuadRect(), Case.Expected) << ToText(Case.Bounds);
        EXPECT_EQ(FQVRectQuadTree(Case.Bounds).GetQuadRect(), Case.Expected) << ToText(Case.Bounds);
    }
}

TEST(QVQuadTreeTest, ExclusiveCornerMustLieInside)
{
    FQVIntRectQuadTree Tree(FQVIntRect(0, 0, 64, 32));
    EXPECT_FALSE(Tree.Insert(FQVIntRect(0, 0, 64, 10)));
    EXPECT_TRUE(Tree.Insert(FQVIntRect(0, 0, 63, 10)));
    // A rectangle of zero width has no area and is refused.
    EXPECT_FALSE(Tree.Insert(FQVIntRect(5, 5, 5, 9)));

    // A negative origin leaves the root square empty, so every insert is refused.
    FQVIntRectQuadTree Unusable(FQVIntRect(-2, 0, 10, 10));
    EXPECT_FALSE(Unusable.Insert(FQVIntRect(0, 0, 1, 1)));
}

TEST(QVQuadTreeTest, SubdivisionStopsAtSideOne)
{
    FQVIntRectQuadTree Single(FQVIntRect(0, 0, 1, 1));
    Single.Subdivide();
    EXPECT_EQ(Single.GetChildren().Num(), 0);

    FQVIntRectQuadTree Pair(FQVIntRect(4, 6, 6, 8));
    Pair.Subdivide();
    ASSERT_EQ(Pair.GetChildren().Num(), 4);
    // A side-2 square splits into four side-1 children in the order top-left, top-right,
    // bottom-left, bottom-right.
    const FQVIntRect Expected[] = {FQVIntRect(4, 6, 5, 7), FQVIntRect(5, 6, 6, 7), FQVIntRect(4, 7, 5, 8),
                                   FQVIntRect(5, 7, 6, 8)};
    for (int32 Index = 0; Index < 4; ++Index)
    {
        EXPECT_EQ(Pair.GetChildren()[Index]->GetQuadRect(), Expected[Index]);
    }
}

TEST(QVQuadTreeTest, OcclusionExample)
{
    const FQVIntRect Asked(10, 10, 20, 20);
    // Bounds of 80 x 40 give a 128 square, so both occluders fit.
    FQVIntRectQuadTree Tree(FQVIntRect(0, 0, 80, 40));
    ASSERT_TRUE(Tree.Insert(FQVIntRect(0, 0, 15, 40)));

    uint64 Occluded = 0;
    TArray<FQVIntRect> Remaining = {Asked};
    // The asked area is 10 x 10 = 100. The occluder covers x 10..15 of it, 5 * 10 = 50, so the
    // call returns false and Remaining shrinks to the uncovered strip.
    EXPECT_FALSE(Tree.GetOccludedArea(Asked, Asked.AreaUnsigned(), Occluded, Remaining));
    EXPECT_EQ(Occluded, 50u);
    EXPECT_EQ(Remaining, TArray<FQVIntRect>({FQVIntRect(15, 10, 20, 20)}));

    ASSERT_TRUE(Tree.Insert(FQVIntRect(15, 0, 40, 40)));
    Occluded = 0;
    Remaining = {Asked};
    // Once the second occluder covers x 15..20, all 100 cells are hidden and the call returns
    // true.
    EXPECT_TRUE(Tree.GetOccludedArea(Asked, Asked.AreaUnsigned(), Occluded, Remaining));
    EXPECT_EQ(Occluded, 100u);
}

TEST(QVQuadTreeTest, OcclusionMatchesCellGrid)
{
    std::mt19937 Random(1112);
    std::uniform_int_distribution<int32> Count(0, 6);
    for (int Case = 0; Case < RandomCases; ++Case)
    {
        const FQVIntRect Bounds = RandomNonEmptyRect(Random, 0, 12);
        FQVIntRectQuadTree Tree(Bounds);
        FCellSet Covered;
        for (int32 Index = Count(Random); Index > 0; --Index)
        {
            // Occluders are drawn from 0..16 while bounds stop at 12, so some fall outside the
            // square and refusal is exercised too.
            const FQVIntRect Occluder = RandomRect(Random, 0, 16);
            const bool bAccepted = Tree.Insert(Occluder);
            EXPECT_EQ(bAccepted, BruteAccepts(Tree.GetQuadRect(), Occluder)) << ToText(Occluder);
            if (bAccepted)
            {
                const FCellSet Cells = CellsOf(Occluder);
                Covered.insert(Cells.begin(), Cells.end());
            }
        }

        const FQVIntRect Asked = RandomNonEmptyRect(Random, 0, 16);
        const FCellSet AskedCells = CellsOf(Asked);
        const FCellSet ExpectedCovered = Intersection(AskedCells, Covered);
        uint64 Occluded = 0;
        TArray<FQVIntRect> Remaining = {Asked};
        const bool bFull = Tree.GetOccludedArea(Asked, Asked.AreaUnsigned(), Occluded, Remaining);
        EXPECT_EQ(bFull, ExpectedCovered.size() == AskedCells.size()) << ToText(Asked);
        // Occluded and Remaining are only compared when the area is not fully hidden.
        if (!bFull)
        {
            EXPECT_EQ(Occluded, ExpectedCovered.size()) << ToText(Asked);
            // Each uncovered cell must appear in exactly one remaining piece, and the pieces
            // together must be exactly the asked cells that no occluder covers.
            for (const auto& [Cell, Times] : CoverCounts(Remaining))
            {
                EXPECT_EQ(Times, 1) << "remaining pieces overlap for " << ToText(Asked);
            }
            EXPECT_EQ(CellsOf(Remaining), Difference(AskedCells, Covered)) << ToText(Asked);
        }
    }
}

TEST(QVQuadTreeTest, SameRectangleAndZIndexTakesTheNewerColours)
{
    FQVRectQuadTree Tree(FQVIntRect(0, 0, 11, 11));
    ASSERT_TRUE(Tree.Insert(MakeFastRect(FQVIntRect(2, 2, 5, 5), 1, 0.25f)));
    // The same rectangle with the same z-index replaces the stored colours, so only one entry with
    // shade 0.75 is found.
    ASSERT_TRUE(Tree.Insert(MakeFastRect(FQVIntRect(2, 2, 5, 5), 1, 0.75f)));
    TArray<FQVFastRect*> Found;
    Tree.GetRectsAt(FIntPoint(3, 3), Found);
    ASSERT_EQ(Found.Num(), 1);
    EXPECT_EQ(Found[0]->FGColor.R, 0.75f);
    EXPECT_EQ(Found[0]->BGColor.G, 0.75f);

    // A different z-index is stored as a separate entry.
    ASSERT_TRUE(Tree.Insert(MakeFastRect(FQVIntRect(2, 2, 5, 5), 2, 0.5f)));
    Found.Reset();
    Tree.GetRectsAt(FIntPoint(4, 4), Found);
    EXPECT_EQ(Found.Num(), 2);
}

TEST(QVQuadTreeTest, PointOutsideTheRootFindsNothing)
{
    FQVRectQuadTree Tree(FQVIntRect(4, 4, 6, 6));
    ASSERT_TRUE(Tree.Insert(MakeFastRect(FQVIntRect(4, 4, 5, 5), 0, 1.0f)));
    TArray<FQVFastRect*> Found;
    Tree.GetRectsAt(FIntPoint(3, 3), Found);
    // The root is (4, 4, 6, 6), and a half-open x of 6 lies outside it, as does (3, 3).
    Tree.GetRectsAt(FIntPoint(6, 4), Found);
    EXPECT_EQ(Found.Num(), 0);
    Tree.GetRectsAt(FIntPoint(4, 4), Found);
    EXPECT_EQ(Found.Num(), 1);
}

TEST(QVQuadTreeTest, RectsAtMatchBruteForce)
{
    std::mt19937 Random(1113);
    std::uniform_int_distribution<int32> Count(0, 8);
    std::uniform_int_distribution<int32> ZIndex(0, 2);
    for (int Case = 0; Case < RandomCases; ++Case)
    {
        const FQVIntRect Bounds = RandomNonEmptyRect(Random, 0, 10);
        FQVRectQuadTree Tree(Bounds);
        // Brute-force store: one entry per (rect, z-index), newest colours.
        std::vector<FQVFastRect> Stored;
        const int32 Inserts = Count(Random);
        for (int32 Index = 0; Index < Inserts; ++Index)
        {
            const FQVFastRect Item = MakeFastRect(RandomRect(Random, 0, 12), ZIndex(Random), static_cast<float>(Index));
            const bool bAccepted = Tree.Insert(Item);
            EXPECT_EQ(bAccepted, BruteAccepts(Tree.GetQuadRect(), Item.Rect));
            if (!bAccepted)
            {
                continue;
            }
            auto Same = std::find_if(Stored.begin(), Stored.end(), [&](const FQVFastRect& Other)
                                     { return Other.Rect == Item.Rect && Other.ZIndex == Item.ZIndex; });
            if (Same != Stored.end())
            {
                // Only FGColor is updated, because KeyOf compares FGColor.R, which holds the
                // insert index, so the newest entry's colour must win.
                Same->FGColor = Item.FGColor;
            }
            else
            {
                Stored.push_back(Item);
            }
        }
        // Points from -1 to 12 include some outside the root square, where nothing may be found.
        for (int32 Y = -1; Y <= 12; ++Y)
        {
            for (int32 X = -1; X <= 12; ++X)
            {
                using FKey3 = std::tuple<int32, int32, int32, int32, int32, float>;
                auto KeyOf = [](const FQVFastRect& R)
                { return FKey3(R.Rect.X0, R.Rect.Y0, R.Rect.X1, R.Rect.Y1, R.ZIndex, R.FGColor.R); };
                std::vector<FKey3> Expected;
                for (const FQVFastRect& R : Stored)
                {
                    if (R.Rect.Contains(FIntPoint(X, Y)))
                    {
                        Expected.push_back(KeyOf(R));
                    }
                }
                TArray<FQVFastRect*> Found;
                Tree.GetRectsAt(FIntPoint(X, Y), Found);
                std::vector<FKey3> Actual;
                for (const FQVFastRect* R : Found)
                {
                    Actual.push_back(KeyOf(*R));
                }
                // Both lists are sorted, so the order in which GetRectsAt returns entries does not
                // matter.
                std::sort(Expected.begin(), Expected.end());
                std::sort(Actual.begin(), Actual.end());
                EXPECT_EQ(Actual, Expected) << "at " << X << ", " << Y;
            }
        }
    }
}

/*
 * Tests the integer rectangle, coordinate, margin and key event structs. The rectangle tests pair
 * fixed cases, including the ends of int32, with seeded random cases. Those cases check each
 * operation against cell sets built by the grid helpers or against BruteWrap's search, and fixed
 * seeds make any failure repeat. The key event tests build events from the direct constructors and
 * from engine key and character events, and each table row is checked through ExpectModifiers.
 */
#include "Structs/QVCoord.h"
#include "Structs/QVIntMargin.h"
#include "Structs/QVIntRect.h"
#include "Structs/QVKeyEvent.h"
#include "Support/QVRectGrid.h"

#include "Logging/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The int32 ends drive the overflow cases: a rectangle from MinInt to MaxInt spans 4294967295
// cells per axis, which does not fit in int32.
constexpr int32 MaxInt = std::numeric_limits<int32>::max();
constexpr int32 MinInt = std::numeric_limits<int32>::min();
// The number of seeded random trials in each property test.
constexpr int RandomCases = 400;

// The one cell of Container that is congruent to P on both axes, found by search.
FIntPoint BruteWrap(const FQVIntRect& Container, const FIntPoint& P)
{
    // The loops scan rows, then columns. An empty or inverted container runs no step and falls
    // through to (0,0), which is also what WrapCoord gives for such containers.
    for (int32 Y = Container.Y0; Y < Container.Y1; ++Y)
    {
        for (int32 X = Container.X0; X < Container.X1; ++X)
        {
            // Differences are taken in 64 bits so that P near the int32 ends cannot overflow. A
            // negative remainder is still zero exactly when the difference is a multiple, so the
            // sign of % does not matter.
            if ((static_cast<int64>(X) - P.X) % Container.Width() == 0 &&
                (static_cast<int64>(Y) - P.Y) % Container.Height() == 0)
            {
                return FIntPoint(X, Y);
            }
        }
    }
    return FIntPoint(0, 0);
}
} // namespace

TEST(QVIntRectTest, SizesOfNormalAndInvertedRectangles)
{
    // A rectangle is (X0, Y0, X1, Y1) with X1 and Y1 exclusive, so (0,0,3,2) is 3 by 2.
    const FQVIntRect Normal(0, 0, 3, 2);
    EXPECT_EQ(Normal.Width(), 3);
    EXPECT_EQ(Normal.Height(), 2);
    EXPECT_EQ(Normal.Area64(), 6);

    // X1 is below X0, so the width clamps to 0 rather than going negative. The height stays 9-5=4,
    // and the area is 0.
    const FQVIntRect Inverted(5, 5, 2, 9);
    EXPECT_EQ(Inverted.Width(), 0);
    EXPECT_EQ(Inverted.Height(), 4);
    EXPECT_EQ(Inverted.Area64(), 0);

    const FQVIntRect Widest(MinInt, MinInt, MaxInt, MaxInt);
    // MaxInt-MinInt = 4294967295, so Width returns a 64-bit value.
    EXPECT_EQ(Widest.Width(), 4294967295LL);
    // (2^32-1)^2 = 2^64-2^33+1 still fits in uint64.
    EXPECT_EQ(Widest.AreaUnsigned(), 4294967295ULL * 4294967295ULL);
    // The same product exceeds int64, so Area64 saturates at its maximum.
    EXPECT_EQ(Widest.Area64(), std::numeric_limits<int64>::max());
}

TEST(QVIntRectTest, ContainsIsHalfOpen)
{
    const FQVIntRect Rect(2, 3, 6, 8);
    EXPECT_TRUE(Rect.Contains(FIntPoint(2, 3)));
    EXPECT_TRUE(Rect.Contains(FIntPoint(5, 7)));
    // X1 = 6 and Y1 = 8 are outside: Contains holds for X0<=x<X1 and Y0<=y<Y1 only.
    EXPECT_FALSE(Rect.Contains(FIntPoint(6, 3)));
    EXPECT_FALSE(Rect.Contains(FIntPoint(2, 8)));
}

TEST(QVIntRectTest, ClipAndIntersectOfDisjointRectangles)
{
    const FQVIntRect A(0, 0, 4, 4);
    const FQVIntRect B(6, 6, 8, 8);
    // A.Clip(B) of disjoint rectangles gives the zero-size rectangle at B's corner (6,6), never an
    // inverted one.
    EXPECT_EQ(A.Clip(B), FQVIntRect(6, 6, 6, 6));
    FQVIntRect Out(1, 1, 2, 2);
    // Out starts non-default to show that Intersect overwrites it with the default rectangle when
    // nothing meets.
    FQVIntRect::Intersect(A, B, Out);
    EXPECT_EQ(Out, FQVIntRect());

    // Rectangles that only touch meet: an empty overlap on the shared edge.
    FQVIntRect::Intersect(A, FQVIntRect(4, 0, 8, 4), Out);
    // Here the shared edge is x = 4: the result spans (4,0)-(4,4), zero wide.
    EXPECT_EQ(Out, FQVIntRect(4, 0, 4, 4));
}

TEST(QVIntRectTest, ClipAndIntersectMatchCellGrid)
{
    std::mt19937 Random(1101);
    for (int Case = 0; Case < RandomCases; ++Case)
    {
        const FQVIntRect A = RandomRect(Random, -6, 6);
        const FQVIntRect B = RandomRect(Random, -6, 6);
        // The expected cells are the set intersection of the two rectangles' cells, so the result
        // does not depend on how either call is written.
        const FCellSet Expected = Intersection(CellsOf(A), CellsOf(B));

        const FQVIntRect Clipped = A.Clip(B);
        EXPECT_EQ(CellsOf(Clipped), Expected) << ToText(A) << " clip " << ToText(B);
        // Clip must never return an inverted rectangle, even for disjoint inputs.
        EXPECT_GE(Clipped.X1, Clipped.X0);
        EXPECT_GE(Clipped.Y1, Clipped.Y0);

        FQVIntRect Out;
        FQVIntRect::Intersect(A, B, Out);
        EXPECT_EQ(CellsOf(Out), Expected) << ToText(A) << " intersect " << ToText(B);
        // Meeting counts touching edges (closed comparisons), so meeting rectangles may still give
        // a zero-area Out. Only rectangles that do not meet must produce exactly the default
        // rectangle.
        const bool bMeet = A.Area64() > 0 && B.Area64() > 0 && B.X0 <= A.X1 && B.Y0 <= A.Y1 && B.X1 >= A.X0 &&
                           B.Y1 >= A.Y0;
        if (!bMeet)
        {
            EXPECT_EQ(Out, FQVIntRect());
        }
    }
}

TEST(QVIntRectTest, WrapCoordCases)
{
    const FQVIntRect Container(0, 0, 10, 5);
    // Each axis wraps modulo the size: 12 mod 10 = 2 and -1 mod 5 = 4, giving (2,4).
    EXPECT_EQ(Container.WrapCoord(FIntPoint(12, -1)), FIntPoint(2, 4));
    EXPECT_EQ(Container.WrapCoord(FIntPoint(-10, 5)), FIntPoint(0, 0));
    EXPECT_EQ(Container.WrapCoord(FIntPoint(-1, 0)), FIntPoint(9, 0));
    // Zero-width and inverted containers have nothing to wrap into and yield (0,0).
    EXPECT_EQ(FQVIntRect(3, 3, 3, 9).WrapCoord(FIntPoint(7, 7)), FIntPoint(0, 0));
    EXPECT_EQ(FQVIntRect(4, 4, 1, 1).WrapCoord(FIntPoint(7, 7)), FIntPoint(0, 0));

    // Differences from the origin are taken in 64 bits: no overflow at the ends of int32.
    EXPECT_EQ(FQVIntRect(5, 0, 15, 5).WrapCoord(FIntPoint(MinInt, MaxInt)), FIntPoint(12, 2));
    const FQVIntRect Widest(MinInt, 0, MaxInt, 1);
    // The offset from MinInt is 4294967295 = 2*2147483647 + 1, so modulo MaxInt it leaves 1,
    // giving MinInt+1.
    EXPECT_EQ(Widest.WrapCoord(FIntPoint(MaxInt, 0)), FIntPoint(MinInt + 1, 0)); // the width is capped at MaxInt
}

TEST(QVIntRectTest, WrapCoordMatchesCellSearch)
{
    std::mt19937 Random(1102);
    // Points reach several container sizes away on either side, so negative and multi-period wraps
    // are covered.
    std::uniform_int_distribution<int32> Point(-30, 30);
    for (int Case = 0; Case < RandomCases; ++Case)
    {
        const FQVIntRect Container = RandomNonEmptyRect(Random, -6, 6);
        const FIntPoint P(Point(Random), Point(Random));
        EXPECT_EQ(Container.WrapCoord(P), BruteWrap(Container, P)) << ToText(Container);
    }
}

TEST(QVIntRectTest, WrapKeepsSizeAndMovesCorner)
{
    const FQVIntRect Container(0, 0, 10, 10);
    // The corner (12,-3) wraps to (2,7), and the 3-by-4 size is kept, so the result reaches past
    // the container to (5,11).
    EXPECT_EQ(Container.Wrap(FQVIntRect(12, -3, 15, 1)), FQVIntRect(2, 7, 5, 11));
    // A span wider than int32 is cut at the largest coordinate instead of overflowing.
    const FQVIntRect Wrapped = Container.Wrap(FQVIntRect(MinInt, 0, MaxInt, 1));
    EXPECT_EQ(Wrapped.X1, MaxInt);
}

TEST(QVIntRectTest, ShatterCases)
{
    const FQVIntRect S(0, 0, 10, 10);
    // The hole (2,3)-(5,7) leaves four pieces in this order: a full-height strip to its left, the
    // top band to the right of that strip, the right part below the top band, and the bottom under
    // the hole.
    const TArray<FQVIntRect> Expected = {FQVIntRect(0, 0, 2, 10), FQVIntRect(2, 0, 10, 3), FQVIntRect(5, 3, 10, 10),
                                         FQVIntRect(2, 7, 5, 10)};
    EXPECT_EQ(FQVIntRect::Shatter(S, FQVIntRect(2, 3, 5, 7)), Expected);
    // No pieces when the hole is all of S, sticks out of S, is empty, or when S itself is
    // inverted.
    EXPECT_EQ(FQVIntRect::Shatter(S, S).Num(), 0);
    EXPECT_EQ(FQVIntRect::Shatter(S, FQVIntRect(8, 8, 12, 9)).Num(), 0);
    EXPECT_EQ(FQVIntRect::Shatter(S, FQVIntRect(-1, 2, 3, 4)).Num(), 0);
    EXPECT_EQ(FQVIntRect::Shatter(S, FQVIntRect(4, 4, 4, 6)).Num(), 0);
    EXPECT_EQ(FQVIntRect::Shatter(FQVIntRect(3, 3, 1, 1), FQVIntRect(0, 0, 1, 1)).Num(), 0);

    // Areas beyond int64 are still checked exactly.
    const TArray<FQVIntRect> Huge = FQVIntRect::Shatter(FQVIntRect(MinInt, MinInt, MaxInt, MaxInt), FQVIntRect(0, 0, 1, 1));
    // S has about 1.8e19 cells, beyond int64, yet the 1-cell hole still yields the four
    // surrounding pieces.
    EXPECT_EQ(Huge.Num(), 4);
}

TEST(QVIntRectTest, ShatterMatchesCellGrid)
{
    std::mt19937 Random(1103);
    for (int Case = 0; Case < RandomCases; ++Case)
    {
        const FQVIntRect S = RandomRect(Random, -5, 5);
        const FQVIntRect Hole = RandomRect(Random, -5, 5);
        const TArray<FQVIntRect> Pieces = FQVIntRect::Shatter(S, Hole);
        const FCellSet HoleCells = CellsOf(Hole);
        const FCellSet SCells = CellsOf(S);
        // Shatter cuts only when a non-empty hole lies wholly inside a non-empty S; every other
        // case must give no pieces.
        const bool bInside = !HoleCells.empty() && !SCells.empty() && Difference(HoleCells, SCells).empty();
        if (!bInside)
        {
            EXPECT_EQ(Pieces.Num(), 0) << ToText(S) << " minus " << ToText(Hole);
            continue;
        }
        EXPECT_LE(Pieces.Num(), 4);
        // Each cell covered exactly once means the pieces do not overlap. The union check below
        // then makes them cover S minus the hole exactly.
        for (const auto& [Cell, Count] : CoverCounts(Pieces))
        {
            EXPECT_EQ(Count, 1) << "pieces overlap in " << ToText(S) << " minus " << ToText(Hole);
        }
        EXPECT_EQ(CellsOf(Pieces), Difference(SCells, HoleCells)) << ToText(S) << " minus " << ToText(Hole);
    }
}

TEST(QVIntRectTest, SplitWrappedCases)
{
    const FQVIntRect Container(0, 0, 10, 10);
    struct FCase
    {
        FQVIntRect R;
        TArray<FQVIntRect> Expected;
    };
    // Container width is 10. (8..13) splits at the right edge into 8..10 and 0..3. (0..25) covers
    // the width twice plus 5, and repeated pieces are kept.
    const FCase Cases[] = {
        {FQVIntRect(8, 0, 13, 1), {FQVIntRect(8, 0, 10, 1), FQVIntRect(0, 0, 3, 1)}},
        {FQVIntRect(-2, 0, 1, 1), {FQVIntRect(0, 0, 1, 1), FQVIntRect(8, 0, 10, 1)}},
        {FQVIntRect(0, 0, 25, 1), {FQVIntRect(0, 0, 10, 1), FQVIntRect(0, 0, 10, 1), FQVIntRect(0, 0, 5, 1)}},
        {FQVIntRect(3, 3, 3, 5), {}},
    };
    for (const FCase& Case : Cases)
    {
        TArray<FQVIntRect> Out;
        Container.SplitWrapped(Case.R, Out);
        EXPECT_EQ(Out, Case.Expected) << ToText(Case.R);
    }
    TArray<FQVIntRect> Out;
    // An empty container takes no pieces at all.
    FQVIntRect(2, 2, 2, 9).SplitWrapped(FQVIntRect(0, 0, 4, 4), Out);
    EXPECT_EQ(Out.Num(), 0);
}

TEST(QVIntRectTest, SplitWrappedCoversEveryWrappedCellOfTheGrid)
{
    std::mt19937 Random(1104);
    for (int Case = 0; Case < RandomCases; ++Case)
    {
        const FQVIntRect Container = RandomNonEmptyRect(Random, -4, 4);
        const FQVIntRect R = RandomRect(Random, -12, 12);
        TArray<FQVIntRect> Out;
        Container.SplitWrapped(R, Out);

        // Each cell of R is counted at the container cell it wraps to. Pieces must cover each
        // container cell as many times as cells of R land on it, so overlaps stand for repeated
        // wraps.
        FCellCounts Expected;
        for (const FCell& Cell : CellsOf(R))
        {
            const FIntPoint Wrapped = BruteWrap(Container, FIntPoint(Cell.first, Cell.second));
            ++Expected[{Wrapped.X, Wrapped.Y}];
        }
        EXPECT_EQ(CoverCounts(Out), Expected) << ToText(R) << " in " << ToText(Container);
        for (const FQVIntRect& Piece : Out)
        {
            // Every piece must be non-empty and lie inside the container.
            EXPECT_GT(Piece.Area64(), 0);
            EXPECT_TRUE(Difference(CellsOf(Piece), CellsOf(Container)).empty()) << ToText(Piece);
        }
    }
}

TEST(QVIntRectTest, SplitWrappedStopsPastThePieceBound)
{
    FLogCapture Capture;
    TArray<FQVIntRect> Out;
    // A 1-by-1 container with a 1000-by-1000 rectangle would need 1,000,000 pieces. The output is
    // capped at MaxSplitWrappedPieces but still filled, and an error is logged.
    FQVIntRect(0, 0, 1, 1).SplitWrapped(FQVIntRect(0, 0, 1000, 1000), Out);
    EXPECT_LE(Out.Num(), FQVIntRect::MaxSplitWrappedPieces);
    EXPECT_GT(Out.Num(), 0);
    EXPECT_TRUE(Capture.Contains(TEXT("LogQuorvin: Error: ERROR :: FQVIntRect::SplitWrapped() :: Rectangle ( 0 , 0 ) _ ( 1000 , 1000 ) wraps into more than 65536 pieces")));
}

TEST(QVIntRectTest, SplitWrappedOfTheWidestSpanEnds)
{
    TArray<FQVIntRect> Out;
    const FQVIntRect Container(0, 0, MaxInt, 1);
    // The span is 4294967295 wide, more than twice the container width, yet every piece must stay
    // within 0..MaxInt.
    Container.SplitWrapped(FQVIntRect(MinInt, 0, MaxInt, 1), Out);
    ASSERT_GT(Out.Num(), 0);
    for (const FQVIntRect& Piece : Out)
    {
        EXPECT_GE(Piece.X0, 0);
        EXPECT_LE(Piece.X1, MaxInt);
        EXPECT_GT(Piece.Area64(), 0);
    }
}

TEST(QVCoordTest, OrdersRowMajorAndHashesBothFields)
{
    // Ordering compares Y before X, so (9,0) sorts before (0,1).
    EXPECT_LT(FQVCoord(9, 0), FQVCoord(0, 1));
    EXPECT_LT(FQVCoord(1, 4), FQVCoord(2, 4));
    EXPECT_FALSE(FQVCoord(2, 4) < FQVCoord(2, 4));
    EXPECT_EQ(FQVCoord(3, 7), FQVCoord(FIntPoint(3, 7)));
    // The hash combines X's hash and then Y's, and the order matters, so swapped fields hash
    // differently.
    EXPECT_EQ(GetTypeHash(FQVCoord(3, 7)), HashCombine(GetTypeHash(3), GetTypeHash(7)));
    EXPECT_NE(GetTypeHash(FQVCoord(3, 7)), GetTypeHash(FQVCoord(7, 3)));
}

TEST(QVIntMarginTest, DefaultsToZero)
{
    EXPECT_EQ(FQVIntMargin(), FQVIntMargin(0, 0, 0, 0));
    const FQVIntMargin Margin(1, 2, 3, 4);
    // Each field goes to its own decimal digit, so 4321 proves the constructor order Left, Top,
    // Right, Bottom.
    EXPECT_EQ(Margin.Left + Margin.Top * 10 + Margin.Right * 100 + Margin.Bottom * 1000, 4321);
}

TEST(QVKeyEventTest, TypedCharacter)
{
    // A typed character has no key and a key code of 0. Its CharacterCode is the code unit, 97 for
    // 'a'.
    const FQVKeyEvent Event(TEXT('a'), false, FQVModifierKeys());
    EXPECT_TRUE(Event.bIsCharacter);
    EXPECT_EQ(Event.Character, FString(TEXT("a")));
    EXPECT_EQ(Event.CharacterCode, 97);
    EXPECT_EQ(Event.KeyCode, 0);
    EXPECT_EQ(Event.Key, FKey());

    // A code unit above 0x7FFF is zero-extended.
    EXPECT_EQ(FQVKeyEvent(static_cast<TCHAR>(0xE000), false, FQVModifierKeys()).CharacterCode, 0xE000);
}

TEST(QVKeyEventTest, KeyWithModifiersSetsTheAnyFlags)
{
    FQVModifierKeys Modifiers;
    Modifiers.bRightCtrl = true;
    Modifiers.bLeftShift = true;
    // Key, character 0, key code 113, repeat, modifiers. One side of a pair is enough to set the
    // matching Any flag, and the other side stays false.
    const FQVKeyEvent Event(EKeys::F2, 0, 113, true, Modifiers);
    EXPECT_FALSE(Event.bIsCharacter);
    EXPECT_TRUE(Event.Character.IsEmpty());
    EXPECT_EQ(Event.Key, EKeys::F2);
    EXPECT_EQ(Event.KeyCode, 113);
    EXPECT_TRUE(Event.bIsRepeat);
    EXPECT_TRUE(Event.bAnyCtrl);
    EXPECT_TRUE(Event.bAnyShift);
    EXPECT_FALSE(Event.bAnyAlt);
    EXPECT_FALSE(Event.bLeftCtrl);
    EXPECT_TRUE(Event.bRightCtrl);
}

namespace
{
// Which modifiers an engine event carries, in FModifierKeysState's order, plus what the
// key event must make of them (bLeftCtrl, bLeftAlt, bLeftShift, bRightCtrl, bRightAlt, bRightShift).
struct FQVModifierCase
{
    // C++ designated initializers must name fields in declaration order, so the table rows below
    // follow this order.
    bool LShift, RShift, LCtrl, RCtrl, LAlt, RAlt, LCmd, RCmd, Caps;

    FModifierKeysState State() const { return FModifierKeysState(LShift, RShift, LCtrl, RCtrl, LAlt, RAlt, LCmd, RCmd, Caps); }
};

void ExpectModifiers(const FQVKeyEvent& Event, const FQVModifierCase& M, int32 Row)
{
    // Row is streamed into every check so that a failure names its table row.
    EXPECT_EQ(Event.bLeftCtrl, M.LCtrl) << Row;
    EXPECT_EQ(Event.bLeftAlt, M.LAlt) << Row;
    EXPECT_EQ(Event.bLeftShift, M.LShift) << Row;
    EXPECT_EQ(Event.bRightCtrl, M.RCtrl) << Row;
    EXPECT_EQ(Event.bRightAlt, M.RAlt) << Row;
    EXPECT_EQ(Event.bRightShift, M.RShift) << Row;
    EXPECT_EQ(Event.bAnyCtrl, M.LCtrl || M.RCtrl) << Row;
    EXPECT_EQ(Event.bAnyAlt, M.LAlt || M.RAlt) << Row;
    EXPECT_EQ(Event.bAnyShift, M.LShift || M.RShift) << Row;
}
} // namespace

TEST(QVKeyEventTest, FromEngineKeyEvents)
{
    struct FCase
    {
        FKey Key;
        uint32 Character;
        uint32 KeyCode;
        bool bRepeat;
        FQVModifierCase Modifiers;
    };
    const FCase Cases[] = {
        {EKeys::A, 'a', 65, false, {}},
        {EKeys::Enter, 13, 36, true, {.RShift = true, .LCtrl = true}},
        // Command and caps lock have no field of their own and change nothing.
        {EKeys::F2, 0, 113, false, {.LAlt = true, .RAlt = true, .LCmd = true, .Caps = true}},
        {EKeys::LeftShift, 0, 50, false, {.LShift = true}},
        {EKeys::Z, 'Z', 90, true, {.LShift = true, .RShift = true, .LCtrl = true, .RCtrl = true, .LAlt = true, .RAlt = true}},
    };
    for (int32 Row = 0; Row < static_cast<int32>(std::size(Cases)); ++Row)
    {
        const FCase& Case = Cases[Row];
        // The arguments are the key, the modifier state, user index 0, repeat, character and key
        // code.
        const FKeyEvent Engine(Case.Key, Case.Modifiers.State(), 0, Case.bRepeat, Case.Character, Case.KeyCode);
        const FQVKeyEvent Event(Engine);
        EXPECT_EQ(Event.Key, Case.Key) << Row;
        EXPECT_EQ(Event.CharacterCode, static_cast<int32>(Case.Character)) << Row;
        EXPECT_EQ(Event.KeyCode, static_cast<int32>(Case.KeyCode)) << Row;
        EXPECT_EQ(Event.bIsRepeat, Case.bRepeat) << Row;
        // A key event that carries a character ('a', 'Z') still is not a character event: the code
        // is copied, but Character stays empty.
        EXPECT_FALSE(Event.bIsCharacter) << Row;
        EXPECT_TRUE(Event.Character.IsEmpty()) << Row;
        ExpectModifiers(Event, Case.Modifiers, Row);
    }
}

TEST(QVKeyEventTest, FromEngineCharacterEvents)
{
    struct FCase
    {
        TCHAR Character;
        bool bRepeat;
        FQVModifierCase Modifiers;
    };
    const FCase Cases[] = {
        {TEXT('a'), false, {}},
        {static_cast<TCHAR>(0x00E9), true, {.RCtrl = true}},
        // A lone surrogate unit arrives as it is, zero-extended.
        {static_cast<TCHAR>(0xD83D), false, {.LShift = true, .RAlt = true}},
    };
    for (int32 Row = 0; Row < static_cast<int32>(std::size(Cases)); ++Row)
    {
        const FCase& Case = Cases[Row];
        const FQVKeyEvent Event(FCharacterEvent(Case.Character, Case.Modifiers.State(), 0, Case.bRepeat));
        EXPECT_EQ(Event.Key, FKey()) << Row;
        // The expected code goes through uint16 so that it is zero-extended, as 0xD83D must stay
        // positive.
        EXPECT_EQ(Event.CharacterCode, static_cast<int32>(static_cast<uint16>(Case.Character))) << Row;
        EXPECT_EQ(Event.KeyCode, 0) << Row;
        EXPECT_TRUE(Event.bIsCharacter) << Row;
        // Len must be 1 before Character[0] is read; ASSERT stops this row otherwise.
        ASSERT_EQ(Event.Character.Len(), 1) << Row;
        EXPECT_EQ(Event.Character[0], Case.Character) << Row;
        EXPECT_EQ(Event.bIsRepeat, Case.bRepeat) << Row;
        ExpectModifiers(Event, Case.Modifiers, Row);
    }
}

TEST(QVKeyEventTest, DefaultIsEmpty)
{
    const FQVKeyEvent Event;
    EXPECT_EQ(Event.Key, FKey());
    EXPECT_EQ(Event.CharacterCode, 0);
    EXPECT_FALSE(Event.bIsCharacter || Event.bIsRepeat || Event.bAnyCtrl || Event.bAnyAlt || Event.bAnyShift);
    EXPECT_TRUE(Event.Character.IsEmpty());
}

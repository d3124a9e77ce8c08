// The positional and random filters: the colour sweep's wave (the worked example, positions that
// must stay on the wave), the streak, the static gradient and random colours from a gradient.

#include "FilterTestSupport.h"
#include "Filters/Payloads/QVColorStreakFilterPayload.h"
#include "Filters/Payloads/QVColorSweepFilterPayload.h"
#include "Filters/Payloads/QVRandomColorInGradientFilterPayload.h"
#include "Filters/Payloads/QVStaticGradientFilterPayload.h"
#include "Filters/QVColorSweepFilter.h"
#include "Filters/QVFilterMath.h"
#include "Filters/QVRandomColorInGradientFilter.h"
#include "UObject/UObjectGlobals.h"

#include <cstdlib>
#include <limits>

using QVFilterTest::MakeCell;
using QVFilterTest::Tick;

namespace
{
// Every expected colour is a place on the red-to-blue blend computed by Gradient. Grey and white
// start each cell, so any change shows.
const FLinearColor Red(1.0f, 0.0f, 0.0f, 1.0f);
const FLinearColor Blue(0.0f, 0.0f, 1.0f, 1.0f);
const FLinearColor Grey(0.5f, 0.5f, 0.5f, 1.0f);
const FLinearColor White(1.0f, 1.0f, 1.0f, 1.0f);

FLinearColor Gradient(float T)
{
    return QVFilterMath::GradientColor(EQuorvinColorGradient::BlendColors, Red, Blue, T);
}
} // namespace

TEST(FilterGradient, SweepOverTenCellsGivesTheWorkedPositionsColoursAndBrightness)
{
    FQVColorSweepFilterPayload Payload;
    Payload.DrawRect = FQVIntRect(3, 2, 13, 3);
    Payload.Direction = EQuorvinDirection::Right;
    Payload.Step = 0;
    Payload.StartBrightness = 0.0f;
    Payload.EndBrightness = 1.0f;
    const struct
    {
        int32 DX;
        float T;
    } Cases[] = {{0, 0.0f}, {2, 0.4f}, {5, 1.0f}, {7, 0.6f}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.DX);
        FQuorvinCell Cell = MakeCell('A', Grey, White);
        // Coordinates are offset by the rect's left edge of 3, so DX counts from the first column.
        Payload.FilterCell(nullptr, Cell, FQVCoord(3 + Case.DX, 2));
        EXPECT_COLOR(Cell.BGColor, Gradient(Case.T));
        EXPECT_COLOR(Cell.FGColor, White) << "ground plane Background";
        EXPECT_NEAR(Cell.Brightness, Case.T, 1e-5f);
    }
    FQuorvinCell First = MakeCell('A', Grey, White);
    Payload.FilterCell(nullptr, First, FQVCoord(3, 2));
    EXPECT_COLOR(First.BGColor, Red);
}

// Every T must stay within 0 to 1 for widths 1 to 7, whether the size comes from the rect or from
// CustomSize. The check covers all four directions and one out-of-range value, negative and
// extreme steps, and cells from two before the rect to past its end.
TEST(FilterGradient, SweepPositionsStayOnTheWaveForOddWidthsCustomSizesAndCellsOutside)
{
    FQVColorSweepFilterPayload Payload;
    const EQuorvinDirection Directions[] = {EQuorvinDirection::Up, EQuorvinDirection::Right, EQuorvinDirection::Down,
                                            EQuorvinDirection::Left, static_cast<EQuorvinDirection>(9)};
    for (int32 Size = 1; Size <= 7; ++Size)
    {
        for (const bool bCustom : {false, true})
        {
            Payload.bUseCustomSize = bCustom;
            Payload.CustomSize = FIntPoint(Size, Size);
            Payload.DrawRect = bCustom ? FQVIntRect(0, 0, 3 * Size, 3 * Size) : FQVIntRect(0, 0, Size, Size);
            for (const EQuorvinDirection Direction : Directions)
            {
                Payload.Direction = Direction;
                for (const int32 Step : {0, 1, 2, Size, 2 * Size + 1, -1, MAX_int32, MIN_int32})
                {
                    Payload.Step = Step;
                    // The custom-size rect is three sizes wide, so D reaches both before and
                    // beyond it.
                    for (int32 D = -2; D < 4 * Size + 3; ++D)
                    {
                        const float T = Payload.SweepPosition(FQVCoord(D, D));
                        ASSERT_TRUE(T >= 0.0f && T <= 1.0f)
                            << "size " << Size << " custom " << bCustom << " direction " << int32(Direction) << " step " << Step
                            << " at " << D << ": " << T;
                    }
                }
            }
        }
    }
    // Five cells to the right, step 0: the cell one span on (p = 5) is where the wave starts, not below it.
    Payload.bUseCustomSize = false;
    // Five cells wide at step 0: cell 0 is the start of the wave, and cell 2, the integer half of
    // 5, is its peak.
    Payload.DrawRect = FQVIntRect(0, 0, 5, 1);
    Payload.Direction = EQuorvinDirection::Right;
    Payload.Step = 0;
    EXPECT_FLOAT_EQ(Payload.SweepPosition(FQVCoord(0, 0)), 0.0f);
    EXPECT_FLOAT_EQ(Payload.SweepPosition(FQVCoord(2, 0)), 1.0f);
}

// With the foreground plane, a cell without a glyph keeps its foreground colour, yet its
// brightness is still set to 0.2. The glyph cell at x 5, the peak of a 10-wide rect, turns blue.
TEST(FilterGradient, SweepWithForegroundPlaneSkipsGlyphlessForegroundsButSetsTheirBrightness)
{
    FQVColorSweepFilterPayload Payload;
    Payload.DrawRect = FQVIntRect(0, 0, 10, 1);
    Payload.GroundPlane = EQuorvinGroundPlane::Foreground;
    Payload.StartBrightness = 0.2f;
    Payload.EndBrightness = 0.2f;
    FQuorvinCell Glyphless = MakeCell(0, Grey, White);
    FQuorvinCell WithGlyph = MakeCell('A', Grey, White);
    Payload.FilterCell(nullptr, Glyphless, FQVCoord(5, 0));
    Payload.FilterCell(nullptr, WithGlyph, FQVCoord(5, 0));
    EXPECT_COLOR(Glyphless.FGColor, White);
    EXPECT_COLOR(Glyphless.BGColor, Grey);
    EXPECT_FLOAT_EQ(Glyphless.Brightness, 0.2f);
    EXPECT_COLOR(WithGlyph.FGColor, Blue);
    EXPECT_COLOR(WithGlyph.BGColor, Grey);
}

// At 32 cells per second a 1/64 s frame is half a cell, so a change is reported on every second
// frame, and six frames reach step 3. At -64 cells per second, 0.25 s moves -16, giving 3 - 16 =
// -13. The payload carries that same step.
TEST(FilterGradient, SweepReportsAChangeOnlyWhenItMovesOnAWholeCell)
{
    UQVColorSweepFilter* Filter = NewObject<UQVColorSweepFilter>();
    Filter->CellsPerSecond = 32.0f;
    const bool Expected[] = {false, true, false, true, false, true};
    for (const bool bReport : Expected)
    {
        EXPECT_EQ(Tick(Filter, 1.0f / 64.0f), bReport);
    }
    EXPECT_EQ(Filter->GetSweepStep(), 3);
    Filter->CellsPerSecond = -64.0f;
    EXPECT_TRUE(Tick(Filter, 0.25f));
    EXPECT_EQ(Filter->GetSweepStep(), -13);
    const TSharedPtr<FQVFilterPayload> Payload = Filter->GetPayload();
    EXPECT_EQ(static_cast<FQVColorSweepFilterPayload*>(Payload.Get())->Step, -13);

    // An infinite or NaN speed moves nothing, and the sweep goes on from where it was.
    for (const float Bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    {
        // Ticks with a non-finite speed report no change and leave the step at -13, so 4 cells per
        // second over 0.25 s then moves it to -12.
        Filter->CellsPerSecond = Bad;
        EXPECT_FALSE(Tick(Filter, 0.25f));
    }
    Filter->CellsPerSecond = 4.0f;
    EXPECT_TRUE(Tick(Filter, 0.25f));
    EXPECT_EQ(Filter->GetSweepStep(), -12);
}

// The rect is four cells wide from x 10. Going right, G is dx / 4, and the strength (the alpha)
// peaks at the step. At step 2 the strength is 0.5 at dx 0, 1 at dx 2 and 0 at dx 3. Step 10 is
// two widths past step 2 and gives the same values. Brightness stays 1 throughout.
TEST(FilterGradient, StreakRampsAcrossOneWidthInItsDirection)
{
    struct FCase
    {
        EQuorvinDirection Direction;
        int32 Step;
        int32 DX;
        float G;
        float Strength;
    };
    const FCase Cases[] = {
        // Four cells wide: to the right the streak ends at the step and ramps up towards it.
        {EQuorvinDirection::Right, 0, 0, 0.0f, 1.0f},
        {EQuorvinDirection::Right, 0, 1, 0.25f, 0.0f},
        {EQuorvinDirection::Right, 2, 0, 0.0f, 0.5f},
        {EQuorvinDirection::Right, 2, 2, 0.5f, 1.0f},
        {EQuorvinDirection::Right, 2, 3, 0.75f, 0.0f},
        {EQuorvinDirection::Right, 10, 2, 0.5f, 1.0f}, // re-enters after two widths
        // To the left (and outside the enum) everything runs backwards.
        {EQuorvinDirection::Left, 0, 0, 1.0f, 0.0f},
        {EQuorvinDirection::Left, 6, 0, 1.0f, 0.5f},
        {EQuorvinDirection::Left, 6, 2, 0.5f, 0.0f},
        {static_cast<EQuorvinDirection>(9), 6, 0, 1.0f, 0.5f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << int32(Case.Direction) << " step " << Case.Step << " dx " << Case.DX);
        FQVColorStreakFilterPayload Payload;
        Payload.DrawRect = FQVIntRect(10, 0, 14, 3);
        Payload.Direction = Case.Direction;
        Payload.Step = Case.Step;
        FQuorvinCell Cell = MakeCell('A', Grey, White);
        Payload.FilterCell(nullptr, Cell, FQVCoord(10 + Case.DX, 1));
        FLinearColor Expected = Gradient(Case.G);
        Expected.A = Case.Strength;
        EXPECT_COLOR(Cell.BGColor, Expected);
        EXPECT_FLOAT_EQ(Cell.Brightness, 1.0f);
    }
    // Vertically the same rules run on rows.
    FQVColorStreakFilterPayload Down;
    // Going down, the rect is four rows high. Row 0 at step 2 matches the right-going case at step
    // 2, dx 0: G 0 with strength 0.5.
    Down.DrawRect = FQVIntRect(0, 0, 3, 4);
    Down.Direction = EQuorvinDirection::Down;
    Down.Step = 2;
    FQuorvinCell Cell = MakeCell('A', Grey, White);
    Down.FilterCell(nullptr, Cell, FQVCoord(1, 0));
    FLinearColor Expected = Gradient(0.0f);
    Expected.A = 0.5f;
    EXPECT_COLOR(Cell.BGColor, Expected);
}

// A zero-width rect, a zero-height rect and one whose far corner lies before its origin all leave
// the background grey for both filters.
TEST(FilterGradient, StreakAndStaticGradientLeaveCellsAloneOnAnEmptyDrawRect)
{
    FQVColorStreakFilterPayload Streak;
    FQVStaticGradientFilterPayload Static;
    for (const FQVIntRect& Rect : {FQVIntRect(0, 0, 0, 5), FQVIntRect(0, 0, 5, 0), FQVIntRect(4, 4, 2, 6)})
    {
        Streak.DrawRect = Rect;
        Static.DrawRect = Rect;
        FQuorvinCell A = MakeCell('A', Grey, White);
        FQuorvinCell B = MakeCell('A', Grey, White);
        Streak.FilterCell(nullptr, A, FQVCoord(0, 0));
        Static.FilterCell(nullptr, B, FQVCoord(0, 0));
        EXPECT_EQ(A.BGColor, Grey);
        EXPECT_EQ(B.BGColor, Grey);
    }
}

// The rect from (2, 1) to (6, 5) is four cells each way. Going right, x 4 is 2 / 4 = 0.5. Going
// left, x 5 is 0.25. Going up, the top row is 1, and going down, y 3 is 0.5. A cell left of the
// rect reads as 0. The out-of-range direction runs like Left.
TEST(FilterGradient, StaticGradientRunsFromTheDirectionsStart)
{
    struct FCase
    {
        EQuorvinDirection Direction;
        FQVCoord Coord;
        float T;
    };
    const FCase Cases[] = {{EQuorvinDirection::Right, {2, 1}, 0.0f}, {EQuorvinDirection::Right, {4, 1}, 0.5f},
                           {EQuorvinDirection::Left, {2, 1}, 1.0f},  {EQuorvinDirection::Left, {5, 1}, 0.25f},
                           {EQuorvinDirection::Up, {2, 1}, 1.0f},    {EQuorvinDirection::Down, {2, 3}, 0.5f},
                           {EQuorvinDirection::Right, {0, 1}, 0.0f}, // left of the rect counts as its first column
                           {static_cast<EQuorvinDirection>(9), {5, 1}, 0.25f}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << int32(Case.Direction) << " at " << Case.Coord.X << "," << Case.Coord.Y);
        FQVStaticGradientFilterPayload Payload;
        Payload.DrawRect = FQVIntRect(2, 1, 6, 5);
        Payload.Direction = Case.Direction;
        Payload.GroundPlane = EQuorvinGroundPlane::BackgroundAndForeground;
        FQuorvinCell Cell = MakeCell(0, Grey, White);
        Payload.FilterCell(nullptr, Cell, Case.Coord);
        EXPECT_COLOR(Cell.BGColor, Gradient(Case.T));
        EXPECT_COLOR(Cell.FGColor, Gradient(Case.T)) << "no glyph needed for the foreground";
    }
}

// Out of 200 cells, each must get the same colour on both grounds, opacity within 0.2 to 0.4,
// brightness within 0.5 to 0.7 and no green. Rectangles get the same ranges. More than 50 distinct
// red values show that each cell draws its own place on the gradient.
TEST(FilterGradient, RandomColoursStayInTheirRangesAndShareOneColourPerCell)
{
    std::srand(1234);
    FQVRandomColorInGradientFilterPayload Payload;
    Payload.GroundPlane = static_cast<EQuorvinGroundPlane>(7); // outside the enum: both colours
    Payload.bRandomOpacity = true;
    Payload.RandOpacityMin = 0.2f;
    Payload.RandOpacityMax = 0.4f;
    Payload.bRandomBrightness = true;
    Payload.RandBrightnessMin = 0.5f;
    Payload.RandBrightnessMax = 0.7f;
    TSet<float> Reds;
    for (int32 Index = 0; Index < 200; ++Index)
    {
        FQuorvinCell Cell = MakeCell('A', Grey, White);
        Payload.FilterCell(nullptr, Cell, FQVCoord(Index, 0));
        ASSERT_EQ(Cell.BGColor, Cell.FGColor);
        EXPECT_GE(Cell.BGColor.A, 0.2f);
        EXPECT_LE(Cell.BGColor.A, 0.4f);
        EXPECT_GE(Cell.Brightness, 0.5f);
        EXPECT_LE(Cell.Brightness, 0.7f);
        EXPECT_EQ(Cell.BGColor.G, 0.0f) << "a blend of red and blue";
        Reds.Add(Cell.BGColor.R);

        FQVIntRect Rect(0, 0, 1, 1);
        FLinearColor FG = White;
        FLinearColor BG = Grey;
        Payload.FilterRectangle(nullptr, Rect, FG, BG);
        ASSERT_EQ(FG, BG);
        EXPECT_GE(BG.A, 0.2f);
        EXPECT_LE(BG.A, 0.4f);
    }
    EXPECT_GT(Reds.Num(), 50) << "the place in the gradient is drawn anew for each cell";
}

// At a rate of 0.1 s with 0.05 s ticks, a change is reported on every second tick. A rate of 0
// reports a change on every tick. With bContinuous off, no tick reports a change, whatever the
// time step.
TEST(FilterGradient, RandomColoursRenewAtTheContinuousRateOrOnlyOnRedraws)
{
    UQVRandomColorInGradientFilter* Filter = NewObject<UQVRandomColorInGradientFilter>();
    Filter->ContinuousRate = 0.1f;
    for (const bool bReport : {false, true, false, true})
    {
        EXPECT_EQ(Tick(Filter, 0.05f), bReport);
    }
    Filter->ContinuousRate = 0.0f;
    EXPECT_TRUE(Tick(Filter, 0.001f));
    EXPECT_TRUE(Tick(Filter, 0.001f));
    Filter->bContinuous = false;
    for (int32 Frame = 0; Frame < 3; ++Frame)
    {
        EXPECT_FALSE(Tick(Filter, 1.0f));
    }
}

// The rules differ by filter. The sweep alone skips the foreground of a glyphless cell, even with
// both planes. For an out-of-range plane, the sweep, streak and static gradient write only the
// background, while the random colour writes both.
TEST(FilterGradient, GroundPlanesChooseTheColoursOfThePositionalAndRandomFilters)
{
    // Start and end green, so every filter writes green (the streak with its strength as alpha).
    const FLinearColor Green(0.0f, 1.0f, 0.0f, 1.0f);
    const EQuorvinGroundPlane OutOfRange = static_cast<EQuorvinGroundPlane>(7);
    FQVColorSweepFilterPayload Sweep;
    FQVColorStreakFilterPayload Streak;
    FQVStaticGradientFilterPayload Static;
    FQVRandomColorInGradientFilterPayload Random;
    Sweep.StartColor = Sweep.EndColor = Streak.StartColor = Streak.EndColor = Green;
    Static.StartColor = Static.EndColor = Random.StartColor = Random.EndColor = Green;
    Sweep.DrawRect = Streak.DrawRect = Static.DrawRect = FQVIntRect(0, 0, 4, 1);

    struct FCase
    {
        EQuorvinGroundPlane Plane;
        int32 Glyph;
        // Background, then foreground changed, for the sweep, the streak, the static gradient and
        // the random colour (whose rectangles follow the same rule).
        bool Sweep[2];
        bool Streak[2];
        bool Static[2];
        bool Random[2];
    };
    const FCase Cases[] = {
        {EQuorvinGroundPlane::Background, 'A', {true, false}, {true, false}, {true, false}, {true, false}},
        {EQuorvinGroundPlane::Foreground, 'A', {false, true}, {false, true}, {false, true}, {false, true}},
        {EQuorvinGroundPlane::Foreground, 0, {false, false}, {false, true}, {false, true}, {false, true}},
        {EQuorvinGroundPlane::BackgroundAndForeground, 'A', {true, true}, {true, true}, {true, true}, {true, true}},
        {EQuorvinGroundPlane::BackgroundAndForeground, 0, {true, false}, {true, true}, {true, true}, {true, true}},
        {OutOfRange, 'A', {true, false}, {true, false}, {true, false}, {true, true}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "plane " << int32(Case.Plane) << " glyph " << Case.Glyph);
        Sweep.GroundPlane = Streak.GroundPlane = Static.GroundPlane = Random.GroundPlane = Case.Plane;
        const TPair<FQVFilterPayload*, const bool*> Filters[] = {
            {&Sweep, Case.Sweep}, {&Streak, Case.Streak}, {&Static, Case.Static}, {&Random, Case.Random}};
        for (int32 Index = 0; Index < 4; ++Index)
        {
            SCOPED_TRACE(Index);
            FQuorvinCell Cell = MakeCell(Case.Glyph, Grey, White);
            // Every filter writes at (0, 0) of a 4-by-1 rect. With start and end the same green,
            // the position on the wave does not affect whether a colour changes.
            Filters[Index].Key->FilterCell(nullptr, Cell, FQVCoord(0, 0));
            EXPECT_EQ(Cell.BGColor != Grey, Filters[Index].Value[0]);
            EXPECT_EQ(Cell.FGColor != White, Filters[Index].Value[1]);
        }
        FQVIntRect Rect(0, 0, 1, 1);
        FLinearColor FG = White;
        FLinearColor BG = Grey;
        Random.FilterRectangle(nullptr, Rect, FG, BG);
        EXPECT_EQ(BG != Grey, Case.Random[0]);
        EXPECT_EQ(FG != White, Case.Random[1]);
    }
}

// The rect is 10 by 4. The offset is the span minus the step going right or down, and the step
// itself going left, up or out of range. The cell's coordinate plus that offset, taken modulo the
// span, gives p. T is p divided by the half span, rising to 1 at the half and falling after it.
// For example, right at step 3, x 0 gives p = 7, and T = (10 - 7) / 5 = 0.6.
TEST(FilterGradient, SweepRunsAlongItsDirection)
{
    struct FCase
    {
        EQuorvinDirection Direction;
        int32 Step;
        FQVCoord Coord;
        float T;
    };
    // Ten cells wide (half 5), four high (half 2).
    const FCase Cases[] = {
        {EQuorvinDirection::Right, 3, {0, 0}, 0.6f}, // sx = 10 - 3
        {EQuorvinDirection::Right, 3, {3, 0}, 0.0f},
        {EQuorvinDirection::Left, 3, {0, 0}, 0.6f},  // sx = 3
        {EQuorvinDirection::Left, 3, {2, 0}, 1.0f},
        {static_cast<EQuorvinDirection>(9), 3, {2, 3}, 1.0f}, // along X like Left
        {EQuorvinDirection::Down, 1, {5, 0}, 0.5f},  // sy = 4 - 1
        {EQuorvinDirection::Down, 1, {5, 1}, 0.0f},
        {EQuorvinDirection::Down, 1, {5, 2}, 0.5f},  // p = 5 wraps to 1
        {EQuorvinDirection::Up, 1, {5, 0}, 0.5f},    // sy = 1
        {EQuorvinDirection::Up, 1, {5, 1}, 1.0f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << int32(Case.Direction) << " step " << Case.Step << " at " << Case.Coord.X << ","
                                        << Case.Coord.Y);
        FQVColorSweepFilterPayload Payload;
        Payload.DrawRect = FQVIntRect(0, 0, 10, 4);
        Payload.Direction = Case.Direction;
        Payload.Step = Case.Step;
        FQuorvinCell Cell = MakeCell('A', Grey, White);
        Payload.FilterCell(nullptr, Cell, Case.Coord);
        EXPECT_COLOR(Cell.BGColor, Gradient(Case.T));
    }
}

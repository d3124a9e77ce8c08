// The four stock gadgets on a real screen object: timing, the bounce arithmetic, opacity fades,
// the radial fade's boxes, occlusion and loops, the common end, and pausing.

#include "FilterTestSupport.h"
#include "Filters/QVFilterMath.h"
#include "Gadgets/QVAddOffsetGadget.h"
#include "Gadgets/QVBounceGadget.h"
#include "Gadgets/QVFadeOpacityGadget.h"
#include "Gadgets/QVRadialFadeGadget.h"
#include "ScreenObjectTestFixture.h"

#include <cstdlib>
#include <limits>

using QVFilterTest::Tick;

namespace
{
// Fixture that gives each test one child "C" under the base fixture's Root, with helpers to shape
// that child, attach configured gadgets to it, and read back what was drawn from the base
// fixture's Log.
class GadgetTest : public FQVScreenObjectTest
{
protected:
    virtual void SetUp() override
    {
        // The base SetUp runs first so that Root exists before the child is attached to it.
        FQVScreenObjectTest::SetUp();
        Child = AddChild(Root, TEXT("C"));
    }

    /** Makes the child a Width x Height box at the top-left of its screen rect, moved by Offset. */
    void Box(int32 Width, int32 Height, FIntPoint Offset)
    {
        // Both axes are set to fixed sizing so that the fixed size below decides the box's width
        // and height.
        Child->SetHorizontalSizingMode(EQuorvinSizingMode::Fixed);
        Child->SetVerticalSizingMode(EQuorvinSizingMode::Fixed);
        Child->SetFixedSize(FIntPoint(Width, Height));
        // Left and top alignment anchor the box at the top-left, so the offset alone places it.
        Child->SetHorizontalAlign(EQuorvinHorizontalAlign::Left);
        Child->SetVerticalAlign(EQuorvinVerticalAlign::Top);
        Child->SetOffset(Offset);
    }

    // Creates a gadget of type T, lets the caller set its fields, then attaches it to the child
    // and returns it.
    template <typename T>
    T* Add(TFunctionRef<void(T&)> Configure)
    {
        T* Gadget = NewObject<T>();
        // Configure runs before AddGadget because adding can already draw. The occlusion test sees
        // cover payloads logged by the add itself, so fields set afterwards would come too late.
        Configure(*Gadget);
        // EXPECT_TRUE only records a failed add. The gadget is returned either way, so the test
        // keeps running and reports later mismatches too.
        EXPECT_TRUE(Child->AddGadget(Gadget));
        return Gadget;
    }

    // The tests use this to tell whether a gadget has finished, because a finished gadget is no
    // longer among the child's gadgets.
    bool Has(UQuorvinGadget* Gadget) const { return Child->GetGadgets().Contains(Gadget); }

    bool TicksWhenHidden() const { return Child->GetTicksWhenHidden(); }

    /** The background colours of the set-cells payloads dispatched since the log was cleared, by cell. */
    TMap<FQVCoord, FLinearColor> DrawnCells(int32* OutNumPayloads = nullptr)
    {
        // Keyed by cell, so a cell drawn by several payloads keeps only the colour from the last
        // of them.
        TMap<FQVCoord, FLinearColor> Result;
        int32 NumPayloads = 0;
        for (const FQVPayloadRecord& Record : Log.Payloads)
        {
            // Records of type "Operation" are skipped. Every other record is treated as a
            // set-cells payload, so the log is expected to hold only these two kinds.
            if (const FQVSetCellsPayload* Cells = Record.Type == TEXT("Operation") ? nullptr
                                                                                    : static_cast<const FQVSetCellsPayload*>(Record.Payload.Get()))
            {
                ++NumPayloads;
                for (const FQVSetCellsEntry& Entry : Cells->Cells)
                {
                    Result.Add(Entry.Location, Entry.Cell.BGColor);
                }
            }
        }
        // The payload count is optional. Callers that pass nothing get only the colour map.
        if (OutNumPayloads != nullptr)
        {
            *OutNumPayloads = NumPayloads;
        }
        // The log is emptied so that the next call sees only payloads dispatched after this one.
        Log.Payloads.Empty();
        return Result;
    }

    // Cleared to nullptr in the ownerless test so that nothing keeps the orphaned child alive
    // through garbage collection.
    UQVRecordingScreenObject* Child = nullptr;
};
} // namespace

// The box starts at offset (2,1). Each check is the start plus the moved fraction of (10,-3),
// truncated. For example, three quarters of the way gives 7.5→7 and -2.25→-2, which is (9,-1).
TEST_F(GadgetTest, AddOffsetMovesOverItsTimeAndEndsExactlyThere)
{
    Box(2, 1, FIntPoint(2, 1));
    UQVAddOffsetGadget* Gadget = Add<UQVAddOffsetGadget>([](UQVAddOffsetGadget& G) {
        G.AddOffset = FIntPoint(10, -3);
        G.MoveTime = 1.0f;
        G.StartDelay = 0.5f;
    });
    // The whole first half second is spent in the start delay. The tick reports false and the
    // offset stays put.
    EXPECT_FALSE(Tick(Gadget, 0.5f));
    EXPECT_EQ(Child->GetOffset(), FIntPoint(2, 1)) << "the move starts when the start delay has passed";
    Tick(Gadget, 0.5f);
    EXPECT_EQ(Child->GetOffset(), FIntPoint(7, 0)) << "half way, truncated toward zero (-0.5 is 0)";
    Tick(Gadget, 0.25f);
    EXPECT_EQ(Child->GetOffset(), FIntPoint(9, -1));
    Tick(Gadget, 0.25f);
    EXPECT_EQ(Child->GetOffset(), FIntPoint(12, -2));
    // At the end the offset is exactly start plus AddOffset, (12,-2), and the gadget has removed
    // itself.
    EXPECT_FALSE(Has(Gadget));

    // With a MoveTime of zero the whole (1,1) is applied on the first tick: (12,-2) becomes
    // (13,-1).
    UQVAddOffsetGadget* Instant = Add<UQVAddOffsetGadget>([](UQVAddOffsetGadget& G) {
        G.AddOffset = FIntPoint(1, 1);
        G.MoveTime = 0.0f;
    });
    Tick(Instant, 0.01f);
    EXPECT_EQ(Child->GetOffset(), FIntPoint(13, -1));
    EXPECT_FALSE(Has(Instant));

    // Moves past the int32 range stop at its ends, on the way and at the end.
    Child->SetOffset(FIntPoint(MAX_int32 - 5, MIN_int32 + 5));
    // Half of each int32 extreme, added to a start only 5 away from that extreme, already
    // overflows on the first tick, so the result saturates.
    UQVAddOffsetGadget* Far = Add<UQVAddOffsetGadget>([](UQVAddOffsetGadget& G) {
        G.AddOffset = FIntPoint(MAX_int32, MIN_int32);
        G.MoveTime = 2.0f;
    });
    Tick(Far, 1.0f);
    EXPECT_EQ(Child->GetOffset(), FIntPoint(MAX_int32, MIN_int32));
    // The offset is reset before the last tick. The end still lands on the saturated target, so
    // the end position does not come from the current offset.
    Child->SetOffset(FIntPoint(0, 0));
    Tick(Far, 1.0f);
    EXPECT_EQ(Child->GetOffset(), FIntPoint(MAX_int32, MIN_int32));
    EXPECT_FALSE(Has(Far));
}

TEST(GadgetBounce, BounceRectMirrorsOffTheEdgesAndTurnsVelocityAndRemainder)
{
    struct FCase
    {
        FQVIntRect Rect;
        FVector2D Velocity;
        FVector2D Remainder;
        float DeltaTime;
        FQVIntRect Out;
        FVector2D OutVelocity;
        FVector2D OutRemainder;
    };
    const FQVIntRect Bounds(0, 0, 10, 5);
    const FCase Cases[] = {
        {{0, 0, 2, 1}, {1, 0}, {0, 0}, 3.5f, {3, 0, 5, 1}, {1, 0}, {0.5, 0}},
        {{7, 0, 9, 1}, {2, 0}, {0, 0}, 1.0f, {7, 0, 9, 1}, {-2, 0}, {0, 0}},         // right edge: mirrored back in
        {{8, 0, 9, 1}, {1.5, 0}, {0.8, 0}, 1.0f, {8, 0, 9, 1}, {-1.5, 0}, {-0.3, 0}}, // the remainder turns too
        {{1, 0, 3, 1}, {-3, 0}, {0, 0}, 1.0f, {2, 0, 4, 1}, {3, 0}, {0, 0}},          // left edge
        {{-5, 0, -3, 1}, {-1, 0}, {0, 0}, 1.0f, {0, 0, 2, 1}, {1, 0}, {0, 0}},        // came from outside: onto the edge
        {{0, 3, 1, 5}, {0, 1}, {0, 0}, 1.0f, {0, 2, 1, 4}, {0, -1}, {0, 0}},          // bottom edge
        {{0, 0, 1, 1}, {0, -2.5}, {0, 0}, 1.0f, {0, 2, 1, 3}, {0, 2.5}, {0, 0.5}},    // top edge
        {{12, 0, 14, 1}, {1, 0}, {0, 0}, 1.0f, {8, 0, 10, 1}, {-1, 0}, {0, 0}},       // ended outside: onto the edge
    };
    for (const FCase& Case : Cases)
    {
        // Labels each case by its start corner and velocity, so a failing row can be identified.
        SCOPED_TRACE(testing::Message() << Case.Rect.X0 << "," << Case.Rect.Y0 << " v " << Case.Velocity.X << "," << Case.Velocity.Y);
        // Copies are taken because BounceRect updates the velocity and remainder in place.
        FVector2D Velocity = Case.Velocity;
        FVector2D Remainder = Case.Remainder;
        EXPECT_EQ(BounceRect(Case.Rect, Bounds, Velocity, Remainder, Case.DeltaTime), Case.Out);
        EXPECT_DOUBLE_EQ(Velocity.X, Case.OutVelocity.X);
        EXPECT_DOUBLE_EQ(Velocity.Y, Case.OutVelocity.Y);
        // A tolerance is used because fractional sums such as 0.8 + 1.5 - 2 are not exact in
        // floating point.
        EXPECT_NEAR(Remainder.X, Case.OutRemainder.X, 1e-6);
        EXPECT_NEAR(Remainder.Y, Case.OutRemainder.Y, 1e-6);
    }

    // A velocity no number holds moves nothing on its axis and leaves the remainder as it was.
    for (const double Bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()})
    {
        SCOPED_TRACE(Bad);
        // Only X carries the non-finite value. Y moves one row down, from 0..1 to 1..2, showing
        // that the other axis still works.
        FVector2D Velocity(Bad, 1.0);
        FVector2D Remainder(0.25, 0.0);
        EXPECT_EQ(BounceRect(FQVIntRect(2, 0, 4, 1), Bounds, Velocity, Remainder, 1.0f), FQVIntRect(2, 1, 4, 2));
        EXPECT_DOUBLE_EQ(Remainder.X, 0.25);
    }
}

// Seven ticks of 0.5 s at 1 cell/s make 3.5 cells: three whole cells moved and 0.5 kept as
// remainder.
TEST_F(GadgetTest, BounceMovesWholeCellsCarriesTheRestAndComesBackFromTheRightEdge)
{
    Box(2, 1, FIntPoint(0, 0));
    UQVBounceGadget* Gadget = Add<UQVBounceGadget>([](UQVBounceGadget& G) { G.InitialVelocity = FVector2D(1.0, 0.0); });
    for (int32 Index = 0; Index < 7; ++Index)
    {
        EXPECT_FALSE(Tick(Gadget, 0.5f));
    }
    EXPECT_EQ(Child->GetOffset(), FIntPoint(3, 0));
    EXPECT_DOUBLE_EQ(Gadget->GetRemainder().X, 0.5);

    Child->SetOffset(FIntPoint(17, 0));
    // The new gadget is added before the old one is removed, so the child is never left without a
    // gadget. Only Fast moves the child from here on.
    UQVBounceGadget* Fast = Add<UQVBounceGadget>([](UQVBounceGadget& G) { G.InitialVelocity = FVector2D(2.0, 0.0); });
    Child->RemoveGadget(Gadget);
    // Confirms where the box sits before the edge bounce, so a layout mismatch stops the test here
    // rather than showing up as a wrong bounce.
    ASSERT_EQ(Child->GetDrawRect(), FQVIntRect(17, 0, 19, 1));
    // Two cells right would overshoot by two. Mirroring puts the box back at 17 and turns the
    // velocity to -2. The next second then moves it two cells left, to 15.
    Tick(Fast, 1.0f);
    EXPECT_EQ(Child->GetOffset(), FIntPoint(17, 0));
    EXPECT_DOUBLE_EQ(Fast->GetVelocity().X, -2.0);
    Tick(Fast, 1.0f);
    EXPECT_EQ(Child->GetOffset(), FIntPoint(15, 0));
}

TEST_F(GadgetTest, BounceRunsForeverOrEndsAfterItsTimeOrphaningTheOwnerWhenAsked)
{
    Box(1, 1, FIntPoint(0, 0));
    ASSERT_FALSE(TicksWhenHidden());
    // Adding a bounce turns on ticking while hidden. Once its 0.5 s runs out within the one-second
    // tick, the owner's earlier setting comes back.
    UQVBounceGadget* Short = Add<UQVBounceGadget>([](UQVBounceGadget& G) { G.BounceTime = 0.5f; });
    EXPECT_TRUE(TicksWhenHidden());
    Tick(Short, 1.0f);
    EXPECT_FALSE(Has(Short));
    EXPECT_FALSE(TicksWhenHidden()) << "the owner's own setting is given back when the bounce is done";

    // A negative BounceTime never runs out, which the 50 one-second ticks below check.
    UQVBounceGadget* Forever = Add<UQVBounceGadget>([](UQVBounceGadget& G) { G.BounceTime = -1.0f; });
    EXPECT_TRUE(TicksWhenHidden()) << "the owner keeps ticking while hidden";
    for (int32 Index = 0; Index < 50; ++Index)
    {
        Tick(Forever, 1.0f);
    }
    EXPECT_TRUE(Has(Forever));
    Child->RemoveGadget(Forever);

    UQVBounceGadget* Timed = Add<UQVBounceGadget>([](UQVBounceGadget& G) {
        G.BounceTime = 2.0f;
        G.StartDelay = 1.0f;
        G.bMakeOrphanWhenDone = true;
    });
    int32 Ticks = 0;
    // The loop is capped at 20 ticks so a gadget that never ends fails the count instead of
    // hanging the test.
    while (Has(Timed) && Ticks < 20)
    {
        Tick(Timed, 0.5f);
        ++Ticks;
    }
    // 1 s of delay plus 2 s of bounce make 3 s. Seven ticks of 0.5 s reach 3.5 s, the first total
    // above 3.
    EXPECT_EQ(Ticks, 7) << "done once more than 2 s passed after the 1 s delay";
    // bMakeOrphanWhenDone detaches the child from its parent when the gadget ends.
    EXPECT_EQ(Child->GetParentScreenObject(), nullptr);
    // True is expected because the value Timed gives back is the one in force when it started,
    // after Forever had turned ticking while hidden on.
    EXPECT_TRUE(TicksWhenHidden()) << "the first bounce gadget's saved value came from the second's start";
}

TEST_F(GadgetTest, FadeOpacityFadesToTheTargetAndFinishesThere)
{
    struct FCase
    {
        float Start;
        float Target;
        float FadeTime;
        float AfterOneSecond;
        bool bDoneAfterTwo;
    };
    // Each row is checked after one and two seconds. For example, 0.2 to 0.8 over 4 s moves 0.6/4
    // = 0.15 per second, giving 0.35 after one second and leaving the fade unfinished after two.
    const FCase Cases[] = {{1.0f, 0.0f, 2.0f, 0.5f, true},
                           {0.2f, 0.8f, 4.0f, 0.35f, false},
                           {0.6f, 1.5f, 2.0f, 0.8f, true}, // the target is clamped to 1
                           {0.3f, 0.9f, 0.0f, 0.9f, true}}; // no fade time: straight to the target
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.Start << " to " << Case.Target);
        // Set before the gadget is added, so the fade starts from this opacity.
        Child->SetMasterOpacity(Case.Start);
        UQVFadeOpacityGadget* Gadget = Add<UQVFadeOpacityGadget>([&Case](UQVFadeOpacityGadget& G) {
            G.TargetOpacity = Case.Target;
            G.FadeTime = Case.FadeTime;
        });
        Tick(Gadget, 1.0f);
        EXPECT_NEAR(Child->GetMasterOpacity(), Case.AfterOneSecond, 1e-5f);
        Tick(Gadget, 1.0f);
        EXPECT_EQ(Has(Gadget), !Case.bDoneAfterTwo);
        // Clears any unfinished fade so the next case runs alone.
        Child->RemoveAllGadgets();
    }
}

TEST_F(GadgetTest, RadialFadeBoxesGrowFromTheCentreForEvenAndOddSizes)
{
    UQVRadialFadeGadget* Gadget = NewObject<UQVRadialFadeGadget>();
    Gadget->StartLocation = FIntPoint(10, 5);
    struct FCase
    {
        FIntPoint Dimensions;
        float Progress;
        FQVIntRect Box;
    };
    // Boxes are half-open around StartLocation (10,5). With even sizes the box starts empty at
    // (11,6) and reaches the full 8 by 4, 7..15 by 4..8. With odd sizes it starts as the single
    // centre cell. A 1 by 1 box stays that one cell.
    const FCase Cases[] = {{{8, 4}, 0.0f, {11, 6, 11, 6}}, // even: nothing at the start
                           {{8, 4}, 0.5f, {9, 5, 13, 7}},  {{8, 4}, 1.0f, {7, 4, 15, 8}},
                           {{5, 3}, 0.0f, {10, 5, 11, 6}}, // odd: the centre cell
                           {{5, 3}, 0.5f, {9, 5, 12, 6}},  {{5, 3}, 1.0f, {8, 4, 13, 7}},
                           {{1, 1}, 1.0f, {10, 5, 11, 6}}};
    for (const FCase& Case : Cases)
    {
        Gadget->Dimensions = Case.Dimensions;
        // GetBoxAt is called on a gadget that was never attached, so the box depends only on the
        // fields set here.
        EXPECT_EQ(Gadget->GetBoxAt(Case.Progress), Case.Box) << Case.Dimensions.X << "x" << Case.Dimensions.Y << " at " << Case.Progress;
    }
}

TEST_F(GadgetTest, RadialFadeReachesCellsOnceEachAndFadesThemOut)
{
    // The seed fixes the random cell durations drawn from CellDurationRange, so the run is
    // repeatable.
    std::srand(77);
    const FLinearColor Start(1.0f, 0.0f, 0.0f, 1.0f);
    const FLinearColor End(0.0f, 0.0f, 1.0f, 1.0f);
    UQVRadialFadeGadget* Gadget = Add<UQVRadialFadeGadget>([](UQVRadialFadeGadget& G) {
        G.StartLocation = FIntPoint(1, 1);
        G.Dimensions = FIntPoint(3, 3);
        G.ExpansionSpeed = 1.0f;
        G.CellDurationRange = FVector2D(2.0, 4.0);
    });
    // One expansion step per tick: a tick part way through returns instead of waiting for the end.
    EXPECT_TRUE(Tick(Gadget, 0.5f));
    EXPECT_FALSE(Gadget->IsExpansionDone());
    ASSERT_EQ(Gadget->GetFadeCells().Num(), 1);
    EXPECT_EQ(Gadget->GetFadeCells()[0].Coord, FQVCoord(1, 1));
    EXPECT_COLOR(Gadget->GetFadeCells()[0].Color, QVFilterMath::GradientColor(EQuorvinColorGradient::BlendColors, Start, End, 0.5f));

    EXPECT_TRUE(Tick(Gadget, 0.5f));
    EXPECT_TRUE(Gadget->IsExpansionDone());
    // Nine cells after the second step means the 3 by 3 box was covered with no cell added twice.
    ASSERT_EQ(Gadget->GetFadeCells().Num(), 9) << "the centre is not reached twice";
    for (const FQVRadialFadeCell& Cell : Gadget->GetFadeCells())
    {
        EXPECT_GE(Cell.Duration, 2.0f);
        EXPECT_LE(Cell.Duration, 4.0f);
    }
    // The last cell reached takes the End colour.
    EXPECT_COLOR(Gadget->GetFadeCells()[8].Color, End);

    // The log is emptied so that only the render's own payloads are counted.
    Log.Payloads.Empty();
    Gadget->GadgetRender();
    int32 NumPayloads = 0;
    const TMap<FQVCoord, FLinearColor> Drawn = DrawnCells(&NumPayloads);
    EXPECT_EQ(NumPayloads, 9) << "one payload per cell";
    for (const FQVRadialFadeCell& Cell : Gadget->GetFadeCells())
    {
        ASSERT_TRUE(Drawn.Contains(Cell.Coord));
        // The drawn alpha falls linearly from 1 as a cell's age approaches its duration.
        EXPECT_NEAR(Drawn[Cell.Coord].A, 1.0f - Cell.Age / Cell.Duration, 1e-5f);
    }

    // Long past every duration: each cell is drawn once more, fully faded and never below, then dropped.
    Tick(Gadget, 10.0f);
    Gadget->GadgetRender();
    const TMap<FQVCoord, FLinearColor> Last = DrawnCells();
    EXPECT_EQ(Last.Num(), 9);
    for (const TPair<FQVCoord, FLinearColor>& Pair : Last)
    {
        EXPECT_EQ(Pair.Value.A, 0.0f);
    }
    EXPECT_EQ(Gadget->GetFadeCells().Num(), 0);
    EXPECT_FALSE(Tick(Gadget, 0.1f));
    EXPECT_FALSE(Has(Gadget)) << "expanded and faded without a loop: done";
}

TEST_F(GadgetTest, RadialFadeOccludesUntilEachCellStartsFading)
{
    const FLinearColor Cover(0.1f, 0.2f, 0.3f, 1.0f);
    // The log is emptied before the gadget is added, so the payloads checked below come from the
    // add itself.
    Log.Payloads.Empty();
    UQVRadialFadeGadget* Gadget = Add<UQVRadialFadeGadget>([&Cover](UQVRadialFadeGadget& G) {
        G.StartLocation = FIntPoint(1, 0);
        G.Dimensions = FIntPoint(3, 1);
        G.ExpansionSpeed = 1.0f;
        G.CellDurationRange = FVector2D(5.0, 5.0);
        G.bOccludeBeforeFade = true;
        G.OccludeColor = Cover;
        G.ZIndex = 6;
    });
    for (const FQVPayloadRecord& Record : Log.Payloads)
    {
        ASSERT_NE(Record.Type, TEXT("Operation"));
        // Only each payload's first cell is checked for the gadget's z-index.
        EXPECT_EQ(static_cast<const FQVSetCellsPayload*>(Record.Payload.Get())->Cells[0].Cell.ZIndex, 6) << "on the gadget's z-index";
    }
    TMap<FQVCoord, FLinearColor> Drawn = DrawnCells();
    EXPECT_EQ(Drawn.Num(), 3) << "the whole box is covered when the gadget is added";
    EXPECT_EQ(Gadget->GetOccludedCells().Num(), 3);

    // One tenth of a second reaches only the centre. That cell stops being covered and starts
    // fading, while its two neighbours keep the cover colour.
    Tick(Gadget, 0.1f);
    Gadget->GadgetRender();
    Drawn = DrawnCells();
    ASSERT_EQ(Drawn.Num(), 3);
    EXPECT_NE(Drawn[FQVCoord(1, 0)], Cover) << "the centre fades";
    EXPECT_EQ(Drawn[FQVCoord(0, 0)], Cover);
    EXPECT_EQ(Drawn[FQVCoord(2, 0)], Cover);
    EXPECT_EQ(Gadget->GetOccludedCells().Num(), 2);
}

TEST_F(GadgetTest, RadialFadeLoopsAfterItsLoopDelayAndEndsOnBadDimensions)
{
    UQVRadialFadeGadget* Gadget = Add<UQVRadialFadeGadget>([](UQVRadialFadeGadget& G) {
        G.Dimensions = FIntPoint(1, 1);
        // A speed of zero is raised to 0.01 instead of stalling the expansion.
        G.ExpansionSpeed = 0.0f; // raised to the smallest speed
        G.CellDurationRange = FVector2D(0.1, 0.1);
        G.bLoop = true;
        G.LoopDelay = 0.5f;
    });
    EXPECT_TRUE(Tick(Gadget, 0.1f));
    EXPECT_TRUE(Gadget->IsExpansionDone());
    EXPECT_FLOAT_EQ(Gadget->ExpansionSpeed, 0.01f);
    // The single cell has lived its full 0.1 s duration, so rendering drops it.
    Gadget->GadgetRender();
    EXPECT_EQ(Gadget->GetFadeCells().Num(), 0);
    // Once everything has faded and bLoop is set, the gadget restarts and waits LoopDelay before
    // expanding again.
    EXPECT_FALSE(Tick(Gadget, 0.1f)) << "the loop restarts";
    EXPECT_FALSE(Tick(Gadget, 0.25f));
    EXPECT_EQ(Gadget->GetFadeCells().Num(), 0) << "waiting for the loop delay";
    // Two quarter-second ticks together reach the 0.5 s delay, and the centre cell comes back.
    EXPECT_TRUE(Tick(Gadget, 0.25f));
    EXPECT_EQ(Gadget->GetFadeCells().Num(), 1);
    EXPECT_TRUE(Has(Gadget));

    // A zero width makes the next tick end the gadget and remove it.
    Gadget->Dimensions = FIntPoint(0, 4);
    EXPECT_FALSE(Tick(Gadget, 0.1f));
    EXPECT_FALSE(Has(Gadget));
}

TEST_F(GadgetTest, PausedGadgetsKeepTheirTimersAndResumeWhereTheyStopped)
{
    Box(2, 1, FIntPoint(0, 0));
    UQVAddOffsetGadget* Offset = Add<UQVAddOffsetGadget>([](UQVAddOffsetGadget& G) {
        G.AddOffset = FIntPoint(10, 0);
        G.MoveTime = 2.0f;
    });
    UQVFadeOpacityGadget* Fade = Add<UQVFadeOpacityGadget>([](UQVFadeOpacityGadget& G) { G.FadeTime = 2.0f; });
    UQVBounceGadget* Bounce = Add<UQVBounceGadget>([](UQVBounceGadget& G) { G.InitialVelocity = FVector2D(0.0, 1.0); });
    UQVRadialFadeGadget* Radial = Add<UQVRadialFadeGadget>([](UQVRadialFadeGadget& G) {
        G.StartLocation = FIntPoint(5, 5);
        G.Dimensions = FIntPoint(3, 3);
        G.ExpansionSpeed = 1.0f;
        G.CellDurationRange = FVector2D(9.0, 9.0);
    });
    UQuorvinGadget* const All[] = {Offset, Fade, Bounce, Radial};
    // Each round advances GFrameCounter once, so each round counts as a new frame, then ticks
    // every gadget with the same time step.
    auto TickAll = [&All](float DeltaTime) {
        GFrameCounter.fetch_add(1);
        for (UQuorvinGadget* Gadget : All)
        {
            Gadget->GadgetTick(DeltaTime);
        }
    };

    // After half a second: the offset has moved 10 × 0.25 = 2.5, truncated to 2; the bounce has
    // carried 0.5 of a cell; and the radial fade has reached only its centre.
    TickAll(0.5f);
    EXPECT_EQ(Child->GetOffset(), FIntPoint(2, 0));
    EXPECT_FLOAT_EQ(Child->GetMasterOpacity(), 0.75f);
    EXPECT_DOUBLE_EQ(Bounce->GetRemainder().Y, 0.5);
    EXPECT_EQ(Radial->GetFadeCells().Num(), 1);

    for (UQuorvinGadget* Gadget : All)
    {
        Gadget->Pause();
    }
    // Five paused seconds change nothing. The centre cell's age stays 0.5 s, and the paused radial
    // fade draws nothing.
    TickAll(5.0f);
    Log.Payloads.Empty();
    Radial->GadgetRender();
    EXPECT_EQ(Log.Payloads.Num(), 0) << "a paused gadget does not render";
    EXPECT_EQ(Child->GetOffset(), FIntPoint(2, 0));
    EXPECT_FLOAT_EQ(Child->GetMasterOpacity(), 0.75f);
    EXPECT_DOUBLE_EQ(Bounce->GetRemainder().Y, 0.5);
    EXPECT_EQ(Radial->GetFadeCells().Num(), 1);
    EXPECT_FLOAT_EQ(Radial->GetFadeCells()[0].Age, 0.5f);

    for (UQuorvinGadget* Gadget : All)
    {
        Gadget->Unpause();
    }
    // The second half second continues from where each gadget stopped: the offset reaches 10 × 0.5
    // = 5, the bounce remainder reaches a whole cell, and the radial fade covers its full 3 by 3
    // box.
    TickAll(0.5f);
    EXPECT_EQ(Child->GetOffset(), FIntPoint(5, 1)) << "offset half way, one cell down from the bounce";
    EXPECT_FLOAT_EQ(Child->GetMasterOpacity(), 0.5f);
    EXPECT_EQ(Radial->GetFadeCells().Num(), 9);
}

TEST_F(GadgetTest, GadgetsWhoseOwnerIsGoneNeitherTickNorDraw)
{
    Box(3, 3, FIntPoint(0, 0));
    UQVRadialFadeGadget* Radial = NewObject<UQVRadialFadeGadget>();
    Radial->Dimensions = FIntPoint(3, 3);
    Radial->StartLocation = FIntPoint(1, 1);
    Radial->CellDurationRange = FVector2D(9.0, 9.0);
    UQuorvinGadget* const All[] = {NewObject<UQVAddOffsetGadget>(), NewObject<UQVBounceGadget>(),
                                   NewObject<UQVFadeOpacityGadget>(), Radial};
    for (UQuorvinGadget* Gadget : All)
    {
        // Rooting keeps the gadgets alive through garbage collection after their owner is freed.
        // Rooted records them for the fixture.
        Gadget->AddToRoot();
        Rooted.Add(Gadget);
        Child->AddGadget(Gadget);
        Gadget->bMakeOrphanWhenDone = true;
        // Each gadget is ticked once so it has started before its owner goes away.
        Tick(Gadget, 0.25f);
    }
    TWeakObjectPtr<UQVRecordingScreenObject> Owner = Child;
    // The child is orphaned and the test's pointer is cleared, so garbage collection can free it.
    // The weak pointer then confirms it is gone.
    Child->MakeOrphan();
    Child = nullptr;
    CollectGarbage();
    ASSERT_FALSE(Owner.IsValid());

    Log.Clear();
    for (UQuorvinGadget* Gadget : All)
    {
        // Ten seconds would finish any of these gadgets. With the owner gone, each tick instead
        // reports false, no draw is logged, and the parent pointers read null.
        EXPECT_FALSE(Tick(Gadget, 10.0f)) << TCHAR_TO_UTF8(*Gadget->GetName());
        Gadget->GadgetRender();
        EXPECT_EQ(Gadget->GetParentScreenObject(), nullptr);
        EXPECT_EQ(Gadget->GetParentWidget_(), nullptr);
    }
    EXPECT_TRUE(Log.Payloads.IsEmpty());
    EXPECT_TRUE(Log.Events.IsEmpty());
}

// The frame budget that keeps a new image's drawing within a frame's period: how long the
// renderer may still wait for the worker, and when a frame leaves its image to the next one.

#include "Rendering/QVFrameDrawBudget.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double Period = 1.0 / 60.0;
constexpr double Ms = 0.001;

// A budget whose frame began at 0 with Period, expecting drawings of DrawingSeconds.
FQVFrameDrawBudget MakeBudget(double DrawingSeconds)
{
    FQVFrameDrawBudget Budget;
    Budget.NoteDrawing(DrawingSeconds);
    Budget.BeginFrame(Period, 0.0);
    return Budget;
}

TEST(RenderFrameDrawBudgetTest, WaitIsShortenedToLeaveRoomForTheDrawing)
{
    const double Deadline = Period * FQVFrameDrawBudget::DeadlineShare;
    struct FCase
    {
        const char* Name;
        double Drawing;
        double Now;
        double Wait;
        double Expected;
    };
    const FCase Cases[] = {
        {"room for all of the wait", 2 * Ms, 2 * Ms, 8 * Ms, 8 * Ms},
        {"wait cut to the room left", 3 * Ms, 7 * Ms, 8 * Ms, Deadline - 10 * Ms},
        {"no room left: no wait", 7 * Ms, 10 * Ms, 8 * Ms, 0.0},
        {"past the deadline: no wait", 1 * Ms, Deadline + 1 * Ms, 8 * Ms, 0.0},
        // A frame that did nothing else yet waits in full: the next frame would be no better off.
        {"a fresh frame waits whatever the drawing costs", 20 * Ms, 0.5 * Ms, 8 * Ms, 8 * Ms},
        {"a frame that spent little waits in full", 7 * Ms, Period / 5, 8 * Ms, 8 * Ms},
        {"a negative wait stays none", 0.0, 0.0, -1 * Ms, 0.0},
    };
    FQVFrameDrawBudget Later = MakeBudget(0.0);
    Later.BeginFrame(Period, 5.0);
    EXPECT_DOUBLE_EQ(Later.GetDeadlineSeconds(), 5.0 + Deadline);
    for (const FCase& Case : Cases)
    {
        const FQVFrameDrawBudget Budget = MakeBudget(Case.Drawing);
        EXPECT_NEAR(Budget.LimitWait(Case.Wait, Case.Now), Case.Expected, 1e-9) << Case.Name;
    }
}

TEST(RenderFrameDrawBudgetTest, WithoutAPeriodNothingIsCutOrLeft)
{
    FQVFrameDrawBudget Unstarted;
    Unstarted.NoteDrawing(50 * Ms);
    EXPECT_DOUBLE_EQ(Unstarted.LimitWait(8 * Ms, 100.0), 8 * Ms);
    EXPECT_FALSE(Unstarted.ShouldLeaveToNextFrame(100.0));

    FQVFrameDrawBudget Uncapped;
    Uncapped.NoteDrawing(50 * Ms);
    Uncapped.BeginFrame(0.0, 0.0);
    EXPECT_TRUE(std::isinf(Uncapped.GetSecondsLeft(1.0)));
    EXPECT_EQ(Uncapped.GetDeadlineSeconds(), 0.0) << "no pause time for the chains";
    EXPECT_DOUBLE_EQ(Uncapped.LimitWait(8 * Ms, 1.0), 8 * Ms);
    EXPECT_FALSE(Uncapped.ShouldLeaveToNextFrame(1.0));
}

TEST(RenderFrameDrawBudgetTest, AFrameLeavesItsImageOnlyWhenItsOwnWorkCrowdsTheDrawingOut)
{
    struct FCase
    {
        const char* Name;
        double Drawing;
        double Now;
        bool bLeaves;
    };
    const FCase Cases[] = {
        {"the drawing fits after the tick's work", 5 * Ms, 6 * Ms, false},
        {"the tick's work leaves no room", 7 * Ms, 10 * Ms, true},
        // A drawing longer than the deadline gains nothing from a frame that starts as empty.
        {"a fresh frame draws whatever it costs", 20 * Ms, 0.5 * Ms, false},
        {"a frame that spent a share defers even a long drawing", 20 * Ms, 7 * Ms, true},
        // An idle frame whose own work is little gains nothing from leaving its image.
        {"a frame that spent little draws", 20 * Ms, Period / 5, false},
    };
    for (const FCase& Case : Cases)
    {
        FQVFrameDrawBudget Budget = MakeBudget(Case.Drawing);
        EXPECT_EQ(Budget.ShouldLeaveToNextFrame(Case.Now), Case.bLeaves) << Case.Name;
    }
}

TEST(RenderFrameDrawBudgetTest, NeverTwoFramesInARowLeaveTheirImage)
{
    FQVFrameDrawBudget Budget = MakeBudget(10 * Ms);
    ASSERT_TRUE(Budget.ShouldLeaveToNextFrame(8 * Ms));
    // The next frame is as crowded, but draws: images keep coming.
    Budget.BeginFrame(Period, Period);
    EXPECT_FALSE(Budget.ShouldLeaveToNextFrame(Period + 8 * Ms));
    // The one after may leave its image again.
    Budget.BeginFrame(Period, 2 * Period);
    EXPECT_TRUE(Budget.ShouldLeaveToNextFrame(2 * Period + 8 * Ms));
}

TEST(RenderFrameDrawBudgetTest, ExpectedDrawingIsTheMedianOfTheRecentOnes)
{
    FQVFrameDrawBudget Budget;
    Budget.NoteDrawing(10 * Ms);
    EXPECT_DOUBLE_EQ(Budget.GetExpectedDrawingSeconds(), 10 * Ms);
    // Of two the cheaper: a single slow drawing is not expected again.
    Budget.NoteDrawing(2 * Ms);
    EXPECT_DOUBLE_EQ(Budget.GetExpectedDrawingSeconds(), 2 * Ms);
    Budget.NoteDrawing(40 * Ms);
    EXPECT_DOUBLE_EQ(Budget.GetExpectedDrawingSeconds(), 10 * Ms);
    // Drawings that keep costing more are expected once they are most of the recent ones.
    Budget.NoteDrawing(30 * Ms);
    Budget.NoteDrawing(30 * Ms);
    EXPECT_DOUBLE_EQ(Budget.GetExpectedDrawingSeconds(), 30 * Ms);
    // Only the latest few count: the old costly ones drop out.
    for (int32 Drawing = 0; Drawing < FQVFrameDrawBudget::NumCostSamples / 2 + 1; ++Drawing)
    {
        Budget.NoteDrawing(3 * Ms);
    }
    EXPECT_DOUBLE_EQ(Budget.GetExpectedDrawingSeconds(), 3 * Ms);
}

TEST(RenderFrameDrawBudgetTest, AFrameThatWaitedJudgesItsShareAsBeforeTheWait)
{
    // Fresh before its wait for the worker, past its share after it: it draws what it waited for.
    FQVFrameDrawBudget Budget = MakeBudget(10 * Ms);
    EXPECT_FALSE(Budget.ShouldLeaveToNextFrame(9 * Ms, Budget.HasSpentShare(1 * Ms)));
    EXPECT_TRUE(Budget.ShouldLeaveToNextFrame(9 * Ms, Budget.HasSpentShare(8 * Ms)));
}

TEST(RenderFrameDrawBudgetTest, APausedDrawingMakesTheNextFrameDraw)
{
    FQVFrameDrawBudget Budget = MakeBudget(10 * Ms);
    EXPECT_FALSE(Budget.MustDraw());
    Budget.NotePause();
    Budget.BeginFrame(Period, Period);
    EXPECT_TRUE(Budget.MustDraw());
    EXPECT_FALSE(Budget.ShouldLeaveToNextFrame(Period + 8 * Ms)) << "a frame after a pause does not also leave its image";
    Budget.BeginFrame(Period, 2 * Period);
    EXPECT_FALSE(Budget.MustDraw());
    EXPECT_TRUE(Budget.ShouldLeaveToNextFrame(2 * Period + 8 * Ms));
    // Leaving an image makes the next frame draw as well.
    Budget.BeginFrame(Period, 3 * Period);
    EXPECT_TRUE(Budget.MustDraw());
}
} // namespace

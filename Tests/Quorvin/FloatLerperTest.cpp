/*
 * Checks FQVFloatLerper through the static functions of its blueprint interface. Tick advances
 * Counter toward the end chosen by bLerpToA and returns whether that end has been reached. GetVal
 * and GetAlpha read the position, and the setters move the counter, the ends or the direction.
 * Counter is seconds into a leg of LerpTime and is held within 0 to LerpTime, with the value
 * running from LerpA at 0 to LerpB at LerpTime.
 */
#include "FloatLerper/QVFloatLerperBlueprintInterface.h"

#include <gtest/gtest.h>

using FLerperLib = UQVFloatLerperBlueprintInterface;

TEST(QVFloatLerperTest, ZeroTimeGivesZero)
{
    FQVFloatLerper Lerper;
    Lerper.LerpTime = 0.0f;
    Lerper.LerpA = 3.0f;
    Lerper.LerpB = 9.0f;
    // A zero leg time yields 0 for both value and alpha whatever the ends are, rather than LerpA
    // or LerpB, and the first tick already reports the leg done.
    EXPECT_EQ(FLerperLib::GetVal(Lerper), 0.0f);
    EXPECT_EQ(FLerperLib::GetAlpha(Lerper), 0.0f);
    EXPECT_TRUE(FLerperLib::Tick(Lerper, 0.1f));
}

// The defaults must be ends 0 and 1 with a 1 s leg for three 0.25 s ticks to reach 0.75 and the
// fourth to reach 1.0 and report done. A tick past the end keeps Counter at 1 and still reports
// done.
TEST(QVFloatLerperTest, DefaultLerperReachesBInFourQuarterTicks)
{
    FQVFloatLerper Lerper;
    for (int32 Tick = 1; Tick <= 3; ++Tick)
    {
        EXPECT_FALSE(FLerperLib::Tick(Lerper, 0.25f));
    }
    EXPECT_EQ(FLerperLib::GetVal(Lerper), 0.75f);
    EXPECT_TRUE(FLerperLib::Tick(Lerper, 0.25f));
    EXPECT_EQ(FLerperLib::GetVal(Lerper), 1.0f);
    EXPECT_TRUE(FLerperLib::Tick(Lerper, 0.25f));
    EXPECT_EQ(Lerper.Counter, 1.0f);
}

TEST(QVFloatLerperTest, DilationLooksAheadOrBehindWithoutClamping)
{
    FQVFloatLerper Lerper;
    Lerper.LerpA = 10.0f;
    Lerper.LerpB = 20.0f;
    Lerper.LerpTime = 2.0f;
    FLerperLib::SetCounter(Lerper, 1.5f);
    // With Counter at 1.5 of a 2 s leg the alpha is 0.75, giving 10 + 0.75 * 10 = 17.5. Dilation 2
    // scales the alpha to 1.5 (25, past B), dilation 0.5 scales it to 0.375 (13.75), and dilation
    // -1 gives A.
    EXPECT_EQ(FLerperLib::GetVal(Lerper), 17.5f);
    EXPECT_EQ(FLerperLib::GetVal(Lerper, 2.0f), 25.0f);
    EXPECT_EQ(FLerperLib::GetVal(Lerper, 0.5f), 13.75f);
    EXPECT_EQ(FLerperLib::GetVal(Lerper, -1.0f), 10.0f);
}

TEST(QVFloatLerperTest, SetCounterIsLimitedToTheLeg)
{
    FQVFloatLerper Lerper;
    Lerper.LerpTime = 2.0f;
    // SetCounter clamps to the leg: 5 s on a 2 s leg becomes 2 and -1 becomes 0. SetCounterToB and
    // SetCounterToA jump to those same bounds.
    FLerperLib::SetCounter(Lerper, 5.0f);
    EXPECT_EQ(Lerper.Counter, 2.0f);
    FLerperLib::SetCounter(Lerper, -1.0f);
    EXPECT_EQ(Lerper.Counter, 0.0f);
    FLerperLib::SetCounterToB(Lerper);
    EXPECT_EQ(Lerper.Counter, 2.0f);
    FLerperLib::SetCounterToA(Lerper);
    EXPECT_EQ(Lerper.Counter, 0.0f);
}

TEST(QVFloatLerperTest, DirectionSwitches)
{
    FQVFloatLerper Lerper;
    FLerperLib::LerpToA(Lerper);
    EXPECT_TRUE(Lerper.bLerpToA);
    // A default lerper starts with Counter at 0, which is A, so turning it toward A finishes it at
    // once; reversing it back toward B makes it unfinished again.
    EXPECT_TRUE(FLerperLib::IsDone(Lerper)); // at A already
    FLerperLib::ReverseDirection(Lerper);
    EXPECT_FALSE(Lerper.bLerpToA);
    EXPECT_FALSE(FLerperLib::IsDone(Lerper));
    FLerperLib::LerpToB(Lerper);
    EXPECT_FALSE(Lerper.bLerpToA);
    FLerperLib::SetA(Lerper, -4.0f);
    FLerperLib::SetB(Lerper, 4.0f);
    FLerperLib::SetCounter(Lerper, 0.5f);
    // With ends -4 and 4, a counter of 0.5 on the default 1 s leg is the midpoint, 0.
    EXPECT_EQ(FLerperLib::GetVal(Lerper), 0.0f);
}

TEST(QVFloatLerperTest, FinishedLegsResetAndReverse)
{
    struct FCase
    {
        bool bReset;
        bool bReverse;
        // Counter and direction after each of four ticks of 0.5 s on a 1 s leg, starting at A.
        float Counters[4];
        bool ToA[4];
        bool Done[4];
    };
    // Tracing row four: tick 2 reaches B, the counter goes back to the start of that leg (0) and
    // the direction flips to A. Tick 3 finds A already reached, so it is done again, returns to
    // the start of the A leg (1) and flips back to B. All four rows fit reset acting before
    // reverse.
    const FCase Cases[] = {
        {false, false, {0.5f, 1.0f, 1.0f, 1.0f}, {false, false, false, false}, {false, true, true, true}},
        {false, true, {0.5f, 1.0f, 0.5f, 0.0f}, {false, true, true, false}, {false, true, false, true}},
        {true, false, {0.5f, 0.0f, 0.5f, 0.0f}, {false, false, false, false}, {false, true, false, true}},
        {true, true, {0.5f, 0.0f, 1.0f, 0.0f}, {false, true, false, true}, {false, true, true, true}},
    };
    for (const FCase& Case : Cases)
    {
        FQVFloatLerper Lerper;
        for (int32 Tick = 0; Tick < 4; ++Tick)
        {
            EXPECT_EQ(FLerperLib::Tick(Lerper, 0.5f, Case.bReset, Case.bReverse), Case.Done[Tick]);
            EXPECT_EQ(Lerper.Counter, Case.Counters[Tick]) << "tick " << Tick;
            EXPECT_EQ(Lerper.bLerpToA, Case.ToA[Tick]) << "tick " << Tick;
        }
    }
}

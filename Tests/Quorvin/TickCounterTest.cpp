/*
 * Exercises the tick counter's free functions on FQVTickCounter: SetTime gives the budget, Tick
 * advances Counter and reports done, and GetCounter and GetAlpha clamp what they report while the
 * stored Counter keeps any value.
 */
#include "TickCounter/QVTickCounterBlueprintInterface.h"

#include <gtest/gtest.h>

using FTickCounterLib = UQVTickCounterBlueprintInterface;

TEST(QVTickCounterTest, ZeroBudgetIsDoneFromTheStart)
{
    FQVTickCounter Counter;
    // With a zero budget the counter counts as done from the start, and its alpha reads 0.
    FTickCounterLib::SetTime(Counter, 0.0f);
    EXPECT_EQ(FTickCounterLib::GetAlpha(Counter), 0.0f);
    EXPECT_TRUE(FTickCounterLib::IsDone(Counter));
    EXPECT_EQ(FTickCounterLib::GetTime(Counter), 0.0f);
}

TEST(QVTickCounterTest, TickReportsDoneAndResetsOnRequest)
{
    struct FCase
    {
        bool bResetIfDone;
        float ExpectedCounter;
    };
    // Starting at 0.75, a tick of 0.5 passes the end: 1.25 stays stored unless reset-if-done puts
    // it back to 0.
    for (const FCase& Case : {FCase{false, 1.25f}, FCase{true, 0.0f}})
    {
        FQVTickCounter Counter;
        FTickCounterLib::SetCounter(Counter, 0.75f);
        EXPECT_TRUE(FTickCounterLib::Tick(Counter, 0.5f, Case.bResetIfDone));
        EXPECT_EQ(Counter.Counter, Case.ExpectedCounter);
    }

    FQVTickCounter Counter;
    EXPECT_FALSE(FTickCounterLib::Tick(Counter, 0.5f));
    EXPECT_FALSE(FTickCounterLib::IsDone(Counter));
    // On a fresh counter one tick of 0.5 gives alpha 0.5, and a second 0.5 reaches done.
    EXPECT_EQ(FTickCounterLib::GetAlpha(Counter), 0.5f);
    EXPECT_TRUE(FTickCounterLib::Tick(Counter, 0.5f));
    EXPECT_TRUE(FTickCounterLib::IsDone(Counter));
}

TEST(QVTickCounterTest, ReadersClampWhileTheCounterItselfIsUnclamped)
{
    FQVTickCounter Counter;
    FTickCounterLib::SetCounter(Counter, 3.0f);
    EXPECT_EQ(Counter.Counter, 3.0f);
    EXPECT_EQ(FTickCounterLib::GetCounter(Counter), 1.0f);
    EXPECT_EQ(FTickCounterLib::GetAlpha(Counter), 1.0f);

    FTickCounterLib::SetCounter(Counter, -2.0f);
    EXPECT_EQ(FTickCounterLib::GetCounter(Counter), 0.0f);
    EXPECT_EQ(FTickCounterLib::GetAlpha(Counter), 0.0f);

    FTickCounterLib::SetTime(Counter, 4.0f);
    // SetCounterToEnd stores the budget itself, 4, not a clamped 1.
    FTickCounterLib::SetCounterToEnd(Counter);
    EXPECT_EQ(Counter.Counter, 4.0f);
    FTickCounterLib::Reset(Counter);
    EXPECT_EQ(Counter.Counter, 0.0f);
}

/*
 * Tests the logging helpers, on-screen debug messages, value formatting, min/max tracking, keyed
 * timers and the limiter for floods of reports. The fixture builds on the engine fixture and
 * captures log output. Because the logging and on-screen switches are process-wide, TearDown sets
 * all three back to true, so a test that turns one off cannot affect the next. The timer test
 * drives time through a scoped test clock, so every measured interval is exact.
 */
#include "Debug/QVLogUtils.h"
#include "Debug/QVReportFlood.h"

#include "Support/QVEngineFixture.h"

#include "Engine/Engine.h"
#include "HAL/PlatformTime.h"
#include "Logging/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Restores the process-wide switches that a test changes.
class FQVLogUtilsTest : public FQVEngineFixture
{
protected:
    // Runs the engine fixture's teardown first, then resets the switches.
    void TearDown() override
    {
        FQVEngineFixture::TearDown();
        QVLogUtils::bLoggingEnabled = true;
        QVLogUtils::bLogOnScreenMessages = true;
        QVLogUtils::bShowOnScreenMessages = true;
    }

    FLogCapture Capture;
};
} // namespace

TEST_F(FQVLogUtilsTest, ErrorsAndWarningsFollowTheLoggingSwitch)
{
    QVLogUtils::Error(TEXT("ERROR :: FQVThing::Do() :: Broken."));
    QVLogUtils::Warning(TEXT("WARNING :: FQVThing::Do() :: Odd."));
    EXPECT_TRUE(Capture.Contains(TEXT("LogQuorvin: Error: ERROR :: FQVThing::Do() :: Broken.")));
    EXPECT_TRUE(Capture.Contains(TEXT("LogQuorvin: Warning: WARNING :: FQVThing::Do() :: Odd.")));

    QVLogUtils::DisableLogging();
    EXPECT_TRUE(Capture.Contains(TEXT("LogQuorvin: Log: Quorvin logging disabled.")));
    // Clearing after the "disabled" notice means the count below sees only output made while
    // logging is off.
    Capture.Clear();
    QVLogUtils::Error(TEXT("ERROR :: silent"));
    QVLogUtils::Warning(TEXT("WARNING :: silent"));
    EXPECT_EQ(Capture.Count(TEXT("silent")), 0);

    // The on-screen echo does not consult the logging switch.
    QVLogUtils::AddOnScreenDebugMessage(TEXT("still echoed"), -1, 5.0f);
    EXPECT_TRUE(Capture.Contains(TEXT("LogQuorvin: Warning: still echoed")));

    QVLogUtils::EnableLogging();
    EXPECT_TRUE(Capture.Contains(TEXT("LogQuorvin: Log: Quorvin logging enabled.")));
    EXPECT_TRUE(QVLogUtils::bLoggingEnabled);
}

TEST_F(FQVLogUtilsTest, OnScreenMessagesAreShownInYellowAndKeyedOnesReplaceTheirLine)
{
    // Key -1 adds a new line each time, while key 42 replaces its earlier line. The list reads
    // newest first, so the replaced keyed line leads.
    QVLogUtils::AddOnScreenDebugMessage(TEXT("bFoo TRUE"), -1, 5.0f);
    QVLogUtils::AddOnScreenDebugMessage(TEXT("bFoo FALSE"), -1, 5.0f);
    QVLogUtils::AddOnScreenDebugMessage(TEXT("keyed line"), 42, 5.0f);
    QVLogUtils::AddOnScreenDebugMessage(TEXT("keyed line again"), 42, 5.0f);
    EXPECT_EQ(ScreenMessageTexts(),
              TArray<FString>({TEXT("keyed line again"), TEXT("bFoo FALSE"), TEXT("bFoo TRUE")}));
    // Index 0 is the newest message, shown in yellow for the duration that was passed in.
    EXPECT_EQ(GEngine->GetOnScreenDebugMessages()[0].DisplayColor, FColor::Yellow);
    EXPECT_EQ(GEngine->GetOnScreenDebugMessages()[0].TimeToDisplay, 5.0f);
}

// A keyed message is never echoed. A key -1 message is echoed even when showing on screen is off,
// and only bLogOnScreenMessages stops that echo.
TEST_F(FQVLogUtilsTest, OnlyKeyMinusOneMessagesAreEchoedToTheLog)
{
    QVLogUtils::AddOnScreenDebugMessage(TEXT("keyed line"), 42, 5.0f);
    EXPECT_EQ(Capture.Count(TEXT("keyed line")), 0);

    GEngine->ClearOnScreenDebugMessages();
    QVLogUtils::bShowOnScreenMessages = false;
    QVLogUtils::AddOnScreenDebugMessage(TEXT("DEBUG PRINT DISABLED [THIS SHOULD NOT PRINT TO THE SCREEN!]"), -1, 5.0f);
    EXPECT_TRUE(Capture.Contains(TEXT("LogQuorvin: Warning: DEBUG PRINT DISABLED [THIS SHOULD NOT PRINT TO THE SCREEN!]")));
    EXPECT_EQ(ScreenMessageTexts().Num(), 0);

    QVLogUtils::bLogOnScreenMessages = false;
    QVLogUtils::AddOnScreenDebugMessage(TEXT("not echoed"), -1, 5.0f);
    EXPECT_EQ(Capture.Count(TEXT("not echoed")), 0);
}

TEST(QVFormatVarTest, LabelledValues)
{
    struct FCase
    {
        FString Actual;
        const TCHAR* Expected;
    };
    // Unsigned 64-bit values print in full, but 0xFFFFFFFF as uint32 prints -1. Floats and doubles
    // keep a decimal place, so 3.0 stays "3.0", and a null object prints an empty string even with
    // a label.
    const FCase Cases[] = {
        {QVLogUtils::FormatVar(static_cast<uint64>(42), TEXT("Frame")), TEXT("Frame: 42")},
        {QVLogUtils::FormatVar(static_cast<uint64>(42)), TEXT("42")},
        {QVLogUtils::FormatVar(static_cast<uint64>(18446744073709551615ULL)), TEXT("18446744073709551615")},
        {QVLogUtils::FormatVar(static_cast<int64>(-9000000000LL), TEXT("Big")), TEXT("Big: -9000000000")},
        {QVLogUtils::FormatVar(static_cast<uint32>(0xFFFFFFFFu)), TEXT("-1")},
        {QVLogUtils::FormatVar(-7, TEXT("N")), TEXT("N: -7")},
        {QVLogUtils::FormatVar(2.5f), TEXT("2.5")},
        {QVLogUtils::FormatVar(3.0, TEXT("D")), TEXT("D: 3.0")},
        {QVLogUtils::FormatVar(FQVIntRect(1, 2, 3, 4), TEXT("R")), TEXT("R: ( 1 , 2 ) _ ( 3 , 4 )")},
        {QVLogUtils::FormatVar(FIntRect(1, 2, 3, 4)), TEXT("( 1 , 2 ) _ ( 3 , 4 )")},
        {QVLogUtils::FormatVar(FQVCoord(5, 6)), TEXT("5 x 6")},
        {QVLogUtils::FormatVar(FIntPoint(7, 8)), TEXT("7 x 8")},
        {QVLogUtils::FormatVar(FIntVector(1, 2, 3)), TEXT("1 , 2 , 3")},
        {QVLogUtils::FormatVar(FVector2D(0.5, 1.0)), TEXT("0.5 , 1.0")},
        {QVLogUtils::FormatVar(FVector(1.0, 2.0, 3.5)), TEXT("1.0 , 2.0 , 3.5")},
        {QVLogUtils::FormatVar(FRotator(1.0, 2.0, 3.0)), TEXT("Pitch: 1.0 Yaw: 2.0 Roll: 3.0")},
        {QVLogUtils::FormatVar(FLinearColor(1.0f, 0.5f, 0.0f, 1.0f), TEXT("C")), TEXT("C: R: 1.0G: 0.5B: 0.0A: 1.0")},
        {QVLogUtils::FormatVar(FString(TEXT("text")), TEXT("S")), TEXT("S: text")},
        {QVLogUtils::FormatVar(FName(TEXT("Name")), TEXT("F")), TEXT("F: Name")},
        {QVLogUtils::FormatVar("ansi"), TEXT("ansi")},
        {QVLogUtils::FormatVar(TEXT('x'), TEXT("Ch")), TEXT("Ch: x")},
        {QVLogUtils::FormatVar(static_cast<const UObject*>(nullptr), TEXT("Object")), TEXT("")},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(Case.Actual, FString(Case.Expected));
    }
}

TEST(QVLogUtilsMinMaxTest, UpdatesBothEnds)
{
    struct FCase
    {
        float Value;
        float ExpectedMin;
        float ExpectedMax;
    };
    // Min and max both start at 5. A value of 7 raises only the max, 3 lowers only the min, and 5
    // changes neither.
    const FCase Cases[] = {{7.0f, 5.0f, 7.0f}, {3.0f, 3.0f, 5.0f}, {5.0f, 5.0f, 5.0f}};
    for (const FCase& Case : Cases)
    {
        float Min = 5.0f;
        float Max = 5.0f;
        QVLogUtils::UpdateMinMax(Min, Max, Case.Value);
        EXPECT_EQ(Min, Case.ExpectedMin);
        EXPECT_EQ(Max, Case.ExpectedMax);
    }
    float Min = 5.0f;
    float Max = 5.0f;
    // A NaN value ends up in Min but leaves Max at 5. This pins down how the comparisons treat
    // NaN.
    QVLogUtils::UpdateMinMax(Min, Max, std::nanf(""));
    EXPECT_TRUE(std::isnan(Min));
    EXPECT_EQ(Max, 5.0f);
}

TEST(QVLogUtilsTimerTest, TimersSumTheirIntervalsAndReportAgainstTheThreshold)
{
    double Now = 100.0;
    FScopedTestClock Clock([&Now] { return Now; });
    FLogCapture Capture;

    constexpr uint64 Key = 9001;
    QVLogUtils::StartTimer(Key);
    Now = 101.0;
    QVLogUtils::PauseTimer(Key);
    Now = 102.0;
    QVLogUtils::StartTimer(Key);
    Now = 104.5;
    QVLogUtils::PauseTimer(Key);
    QVLogUtils::StartTimer(Key);
    Now = 104.75; // still running when stopped: counted too
    // Run times are 101-100 = 1 s and 104.5-102 = 2.5 s, plus 0.25 s still running at the stop.
    // That totals 3750 ms, which is over 3000, so StopTimer returns true and logs.
    EXPECT_TRUE(QVLogUtils::StopTimer(Key, TEXT("Frame"), 3000.0f));
    EXPECT_TRUE(Capture.Contains(TEXT("LogQuorvin: Warning: Frame: 3750.0")));

    // Stopped timers are forgotten.
    EXPECT_FALSE(QVLogUtils::StopTimer(Key, TEXT("Frame"), 0.0f));

    // Restarted at 104.75 and stopped at 105.0, this gives 250 ms, under the 300 threshold, so
    // nothing is logged and StopTimer returns false.
    QVLogUtils::StartTimer(Key);
    Now = 105.0;
    EXPECT_FALSE(QVLogUtils::StopTimer(Key, TEXT("Short"), 300.0f));
    EXPECT_EQ(Capture.Count(TEXT("Short")), 0);

    // From 105.0 to 105.25 is 250 ms, over 200, so this run is reported.
    QVLogUtils::StartTimer(Key);
    Now = 105.25;
    EXPECT_TRUE(QVLogUtils::StopTimer(Key, TEXT("Long"), 200.0f));
    EXPECT_TRUE(Capture.Contains(TEXT("LogQuorvin: Warning: Long: 250.0")));

    // A negative threshold never logs.
    QVLogUtils::StartTimer(Key);
    Now = 200.0;
    EXPECT_FALSE(QVLogUtils::StopTimer(Key, TEXT("Never"), -1.0f));
    EXPECT_EQ(Capture.Count(TEXT("Never")), 0);

    // Pausing a timer that is not running does nothing.
    QVLogUtils::PauseTimer(Key + 1);
    EXPECT_FALSE(QVLogUtils::StopTimer(Key + 1, TEXT("Idle"), 0.0f));
}

TEST_F(FQVLogUtilsTest, AFloodOfReportsFromOneSourceIsShownAFewTimesThenCounted)
{
    // The expected 59992 equals 60000 minus the reports shown in full, so these strings hold only
    // while MaxReportsShown is 8.
    FQVReportFlood Flood(TEXT("UNHANDLED"));
    constexpr int32 Key = 77;
    constexpr int32 Shown = FQVReportFlood::MaxReportsShown;
    for (int32 Index = 0; Index < 60000; ++Index)
    {
        Flood.Report(FString::Printf(TEXT("event %d"), Index), Key);
    }
    // The first reports are shown and logged whole; the rest make one on-screen count.
    EXPECT_EQ(Capture.Count(TEXT("event ")), Shown);
    EXPECT_EQ(ScreenMessageTexts().Num(), Shown + 1);
    EXPECT_TRUE(GEngine->OnScreenDebugMessageExists(Key));
    // Tick with the key writes the coalesced count to the keyed on-screen line.
    Flood.Tick(Key);
    EXPECT_TRUE(ScreenMessageTexts().Contains(TEXT("UNHANDLED: 59992 more reports coalesced")));

    // Reports on the next frame belong to the same flood; its count on screen follows at once.
    Loop.Tick(1.0f / 60.0f);
    Flood.Report(TEXT("event next frame"), Key);
    EXPECT_EQ(Capture.Count(TEXT("event ")), Shown);
    EXPECT_TRUE(ScreenMessageTexts().Contains(TEXT("UNHANDLED: 59993 more reports coalesced")));
    EXPECT_EQ(ScreenMessageTexts().Num(), Shown + 1);

    // A frame without reports ends the flood: the count is logged once and reports show again.
    Loop.Tick(1.0f / 60.0f);
    Loop.Tick(1.0f / 60.0f);
    Flood.Tick(Key);
    Flood.Tick(Key);
    EXPECT_EQ(Capture.Count(TEXT("LogQuorvin: Warning: UNHANDLED: 59993 more reports coalesced")), 1);
    Flood.Report(TEXT("event after"), Key);
    EXPECT_EQ(Capture.Count(TEXT("event after")), 1);
}

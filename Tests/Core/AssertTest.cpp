/*
 * Tests the check and ensure macros and the stack dump by reading their log output through an
 * FLogCapture made at the start of each test. Passing assertions must evaluate their condition
 * exactly once and log nothing. A failed ensure returns false and logs once per call site, while
 * ensureAlways logs on every failure. Failed checks run inside death tests, which match the text
 * they print before dying. The stack-dump test raises LogCore's verbosity around one call and
 * resets it straight after, so later tests see the default.
 */
#include "Containers/StringConv.h"
#include "Logging/LogCapture.h"
#include "Logging/LogMacros.h"
#include "Misc/AssertionMacros.h"

#include <gtest/gtest.h>

namespace
{
bool FailEnsureAtOneSite()
{
    // Every call to this helper reaches the same ensure, so the test below can show that repeated
    // failures from one site log only the first time.
    return ensureMsgf(1 + 1 == 3, TEXT("arithmetic is %hs"), "broken");
}
} // namespace

TEST(AssertTest, PassingChecksAndEnsuresDoNothing)
{
    FLogCapture Capture;
    int32 Evaluations = 0;
    // The pre-increments show each condition is evaluated exactly once: if check or ensure
    // evaluated twice, or not at all, Evaluations would not be 2 below.
    check(++Evaluations == 1);
    checkf(Evaluations == 1, TEXT("unused %d"), Evaluations);
    EXPECT_TRUE(ensure(++Evaluations == 2));
    EXPECT_EQ(Evaluations, 2);
    EXPECT_EQ(Capture.Num(), 0);
}

TEST(AssertTest, FailedEnsureReturnsFalseAndLogsOncePerSite)
{
    FLogCapture Capture;
    // Three failures from one site are expected to give one log line at Error verbosity, holding
    // the expression, the file name and the formatted message.
    EXPECT_FALSE(FailEnsureAtOneSite());
    EXPECT_FALSE(FailEnsureAtOneSite());
    EXPECT_FALSE(FailEnsureAtOneSite());

    const TArray<FCapturedLogLine> Lines = Capture.Lines();
    ASSERT_EQ(Lines.Num(), 1);
    EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Error);
    EXPECT_TRUE(Capture.Contains(TEXT("Ensure condition failed: 1 + 1 == 3 [")));
    EXPECT_TRUE(Capture.Contains(TEXT("AssertTest.cpp:")));
    EXPECT_TRUE(Capture.Contains(TEXT("arithmetic is broken")));
}

TEST(AssertTest, DistinctEnsureSitesEachLog)
{
    FLogCapture Capture;
    // Two ensures on different lines are two sites, so both log even though they fail one after
    // the other.
    const bool bFirst = ensure(sizeof(int32) == 1);
    const bool bSecond = ensure(sizeof(int64) == 1);
    EXPECT_FALSE(bFirst);
    EXPECT_FALSE(bSecond);
    EXPECT_EQ(Capture.Count(TEXT("Ensure condition failed")), 2);
}

TEST(AssertTest, EnsureAlwaysLogsEveryTime)
{
    FLogCapture Capture;
    for (int32 Index = 0; Index < 3; ++Index)
    {
        EXPECT_FALSE(ensureAlways(Index < 0));
    }
    EXPECT_EQ(Capture.Count(TEXT("Index < 0")), 3);
}

TEST(AssertDeathTest, FailedCheckIsFatalAndNamesExpressionAndPlace)
{
    // EXPECT_DEATH takes a regular expression, so the plus sign and brackets are escaped; the
    // pattern requires the expression text, then the file name and a line number in brackets.
    EXPECT_DEATH(check(2 + 2 == 5), "Assertion failed: 2 \\+ 2 == 5 \\[.*AssertTest.cpp:[0-9]+\\]");
}

TEST(AssertDeathTest, FailedCheckfIncludesItsMessage)
{
    const int32 Value = 7;
    EXPECT_DEATH(checkf(Value < 0, TEXT("value was %d"), Value), "Assertion failed: Value < 0 .* value was 7");
    EXPECT_DEATH(checkNoEntry(), "Enclosing block should never be called");
}

namespace
{
// A caller of its own, so that the dump has a frame above the layer's.
[[gnu::noinline]] void DumpFromHere(ELogVerbosity::Type Verbosity)
{
    FDebug::DumpStackTraceToLog(Verbosity);
}
} // namespace

TEST(AssertTest, StackDumpLogsOneLinePerFrameAtTheGivenVerbosity)
{
    FLogCapture Capture;
    // Verbose is below LogCore's default verbosity: nothing is logged.
    DumpFromHere(ELogVerbosity::Verbose);
    EXPECT_EQ(Capture.Num(), 0);

    // Raise LogCore so the Verbose dump passes its filter, then restore it right away so later
    // tests are not affected.
    LogCore.SetVerbosity(ELogVerbosity::Verbose);
    DumpFromHere(ELogVerbosity::Verbose);
    LogCore.ResetVerbosity();

    const TArray<FCapturedLogLine> Lines = Capture.Lines();
    // The header, this helper, the test body and the test framework's frames below them.
    ASSERT_GE(Lines.Num(), 4);
    EXPECT_EQ(Lines[0].Text, FString(TEXT("Stack trace:")));
    for (int32 Index = 0; Index < Lines.Num(); ++Index)
    {
        EXPECT_EQ(Lines[Index].Category, FString(TEXT("LogCore")));
        EXPECT_EQ(Lines[Index].Verbosity, ELogVerbosity::Verbose);
        if (Index > 0)
        {
            // Frames are numbered from the caller on; the layer's own frames are left out.
            EXPECT_TRUE(Lines[Index].Text.StartsWith(FString::Printf(TEXT("    #%d "), Index - 1)))
                << TCHAR_TO_UTF8(*Lines[Index].ToString());
            EXPECT_FALSE(Lines[Index].Text.Contains(TEXT("DumpStackTraceToLog"))) << TCHAR_TO_UTF8(*Lines[Index].ToString());
            EXPECT_FALSE(Lines[Index].Text.Contains(TEXT("CollectStackFrames"))) << TCHAR_TO_UTF8(*Lines[Index].ToString());
        }
    }
}

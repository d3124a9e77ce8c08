/*
 * Tests UE_LOG and UE_CLOG through FLogCapture, which records each emitted line with its category,
 * verbosity and formatted text. The three categories differ in their starting verbosity and their
 * compile-time cap, which lets the tests separate runtime filtering from clamping. Tests that
 * change a category's verbosity hold an FVerbosityGuard, so later tests see the defaults again.
 */
#include "Logging/LogCapture.h"
#include "Logging/LogMacros.h"

#include <gtest/gtest.h>

// The arguments are the starting runtime verbosity and then the compile-time maximum.
// LogTestCapped's Display cap is what the clamping test relies on.
DEFINE_LOG_CATEGORY_STATIC(LogTestDefault, Log, All)
DEFINE_LOG_CATEGORY_STATIC(LogTestQuiet, Warning, All)
DEFINE_LOG_CATEGORY_STATIC(LogTestCapped, Log, Display)

namespace
{
// Restores a category's verbosity after a test changes it.
struct FVerbosityGuard
{
    // Held by reference, so the guard resets the shared static category itself.
    FLogCategoryBase& Category;
    // Runs at the end of the test, even when an assertion returns early.
    ~FVerbosityGuard() { Category.ResetVerbosity(); }
};
} // namespace

TEST(LogTest, CapturesCategoryVerbosityAndFormattedText)
{
    FLogCapture Capture;
    const FString Name(TEXT("widget"));
    // %s takes the TCHAR string from *Name, and %hs takes the narrow literal.
    UE_LOG(LogTestDefault, Warning, TEXT("%s has %d parts, %hs"), *Name, 3, "ok");

    const TArray<FCapturedLogLine> Lines = Capture.Lines();
    ASSERT_EQ(Lines.Num(), 1);
    EXPECT_TRUE(Lines[0].Category.Equals(TEXT("LogTestDefault")));
    EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Warning);
    EXPECT_TRUE(Lines[0].Text.Equals(TEXT("widget has 3 parts, ok")));
    // The full line has the form "Category: Verbosity: Text".
    EXPECT_TRUE(Capture.Contains(TEXT("LogTestDefault: Warning: widget has 3 parts, ok")));
}

TEST(LogTest, LogAndDisplayLinesAlsoNameTheirVerbosity)
{
    FLogCapture Capture;
    UE_LOG(LogTestDefault, Log, TEXT("plain"));
    UE_LOG(LogTestDefault, Display, TEXT("shown"));
    EXPECT_TRUE(Capture.Contains(TEXT("LogTestDefault: Log: plain")));
    EXPECT_TRUE(Capture.Contains(TEXT("LogTestDefault: Display: shown")));
}

TEST(LogTest, DefaultVerbositySuppressesMoreVerboseLines)
{
    FLogCapture Capture;
    UE_LOG(LogTestQuiet, Log, TEXT("hidden log"));
    UE_LOG(LogTestQuiet, Display, TEXT("hidden display"));
    UE_LOG(LogTestQuiet, Warning, TEXT("visible warning"));
    UE_LOG(LogTestQuiet, Error, TEXT("visible error"));
    // A Warning default lets through only Warning and Error, so 2 of the 4 lines arrive.
    EXPECT_EQ(Capture.Num(), 2);
    EXPECT_FALSE(Capture.Contains(TEXT("hidden")));
    EXPECT_EQ(Capture.Count(TEXT("visible")), 2);
}

TEST(LogTest, RuntimeVerbosityChangesFiltering)
{
    FVerbosityGuard Guard{LogTestDefault};
    FLogCapture Capture;
    // Verbose is more verbose than the default Log, so this line is dropped.
    UE_LOG(LogTestDefault, Verbose, TEXT("before"));
    LogTestDefault.SetVerbosity(ELogVerbosity::VeryVerbose);
    EXPECT_FALSE(LogTestDefault.IsSuppressed(ELogVerbosity::VeryVerbose));
    UE_LOG(LogTestDefault, Verbose, TEXT("after"));
    // NoLogging drops even Error, yet Fatal is still reported as not suppressed.
    LogTestDefault.SetVerbosity(ELogVerbosity::NoLogging);
    UE_LOG(LogTestDefault, Error, TEXT("silenced"));
    EXPECT_FALSE(LogTestDefault.IsSuppressed(ELogVerbosity::Fatal));

    EXPECT_FALSE(Capture.Contains(TEXT("before")));
    EXPECT_TRUE(Capture.Contains(TEXT("after")));
    EXPECT_FALSE(Capture.Contains(TEXT("silenced")));
}

TEST(LogTest, RuntimeVerbosityIsClampedToCompileTimeVerbosity)
{
    FVerbosityGuard Guard{LogTestCapped};
    LogTestCapped.SetVerbosity(ELogVerbosity::VeryVerbose);
    // The requested VeryVerbose is clamped down to the compile-time cap, Display.
    EXPECT_EQ(LogTestCapped.GetVerbosity(), ELogVerbosity::Display);
    FLogCapture Capture;
    // Log exceeds the Display cap, so this line is dropped whatever the runtime setting.
    UE_LOG(LogTestCapped, Log, TEXT("compiled out"));
    UE_LOG(LogTestCapped, Display, TEXT("kept"));
    EXPECT_FALSE(Capture.Contains(TEXT("compiled out")));
    EXPECT_TRUE(Capture.Contains(TEXT("kept")));
}

TEST(LogTest, ClearEmptiesOnlyThatCaptureAndEndedCapturesStopReceiving)
{
    FLogCapture Outer;
    {
        FLogCapture Inner;
        UE_LOG(LogTestDefault, Log, TEXT("first"));
        // Clear empties only Inner. Outer still holds "first".
        Inner.Clear();
        EXPECT_EQ(Inner.Num(), 0);
        UE_LOG(LogTestDefault, Log, TEXT("second"));
        EXPECT_EQ(Inner.Num(), 1);
    }
    UE_LOG(LogTestDefault, Log, TEXT("third"));
    // Outer saw all three lines, including "third", which came after Inner was destroyed and so
    // reached only Outer.
    EXPECT_EQ(Outer.Num(), 3);
}

TEST(LogTest, ConditionalLogOnlyWhenConditionHolds)
{
    FLogCapture Capture;
    UE_CLOG(false, LogTestDefault, Error, TEXT("never"));
    UE_CLOG(true, LogTestDefault, Error, TEXT("always"));
    EXPECT_FALSE(Capture.Contains(TEXT("never")));
    EXPECT_TRUE(Capture.Contains(TEXT("always")));
}

TEST(LogDeathTest, FatalLogPrintsThenAborts)
{
    // The fatal line must be printed before the abort, since the death assertion matches it in the
    // child's output.
    EXPECT_DEATH(UE_LOG(LogTestDefault, Fatal, TEXT("cannot go on: %d"), 42),
                 "LogTestDefault: Fatal: cannot go on: 42");
}

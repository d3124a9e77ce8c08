/*
 * Checks that text sent to an output device comes out with a category and verbosity, by capturing
 * the lines GLog writes and comparing them with the expected text. A device that overrides only
 * Serialize gets Log and Logf from the base class, and a fatal line is written before the process
 * stops.
 */
#include "CoreMinimal.h"
#include "Logging/LogCapture.h"
#include "Misc/OutputDevice.h"

#include <gtest/gtest.h>

TEST(OutputDevice, GLogWritesThroughTheLogWithCategoryAndVerbosity)
{
    ASSERT_NE(GLog, nullptr);
    FLogCapture Capture;
    GLog->Log(TEXT("plain line"));
    GLog->Log(FString(TEXT("string line")));
    GLog->Log(ELogVerbosity::Warning, TEXT("warned"));
    GLog->Log(FName(TEXT("LogQuorvin")), ELogVerbosity::Error, TEXT("ERROR :: A::B() :: broken"));
    // NAME_None falls back to LogTemp, as plain Log calls without a category do.
    GLog->Log(NAME_None, ELogVerbosity::Display, TEXT("no category"));
    GLog->Logf(TEXT("%d cells of %s"), 12, TEXT("text"));
    GLog->Logf(ELogVerbosity::Verbose, TEXT("%.1f"), 2.5);

    const TArray<FCapturedLogLine> Lines = Capture.Lines();
    // Only the seven lines written since Capture was made are seen.
    ASSERT_EQ(Lines.Num(), 7);
    const TCHAR* Expected[] = {
        TEXT("LogTemp: Log: plain line"),
        TEXT("LogTemp: Log: string line"),
        TEXT("LogTemp: Warning: warned"),
        TEXT("LogQuorvin: Error: ERROR :: A::B() :: broken"),
        TEXT("LogTemp: Display: no category"),
        TEXT("LogTemp: Log: 12 cells of text"),
        TEXT("LogTemp: Verbose: 2.5"),
    };
    for (int32 Index = 0; Index < Lines.Num(); ++Index)
    {
        EXPECT_TRUE(Lines[Index].ToString().Equals(Expected[Index])) << Lines[Index].ToString().ToUTF8();
    }
}

TEST(OutputDevice, ADeviceOnlyHasToSerialize)
{
    // Only Serialize is overridden; the base Log and Logf route through it with LogTemp and the
    // Log verbosity as defaults.
    struct FCollectingDevice : FOutputDevice
    {
        TArray<FString> Seen;
        void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) override
        {
            Seen.Add(FString::Printf(TEXT("%s|%s|%s"), *Category.ToString(), ToString(Verbosity), Text));
        }
    };
    FCollectingDevice Device;
    Device.Logf(ELogVerbosity::Warning, TEXT("x=%d"), 3);
    Device.Log(TEXT("y"));
    ASSERT_EQ(Device.Seen.Num(), 2);
    EXPECT_TRUE(Device.Seen[0].Equals(TEXT("LogTemp|Warning|x=3"))) << Device.Seen[0].ToUTF8();
    EXPECT_TRUE(Device.Seen[1].Equals(TEXT("LogTemp|Log|y"))) << Device.Seen[1].ToUTF8();
}

TEST(OutputDeviceDeathTest, FatalLineAbortsAfterItIsWritten)
{
    // The death message must contain the formatted line, so the line is written before the process
    // aborts.
    EXPECT_DEATH(GLog->Log(ELogVerbosity::Fatal, TEXT("the end")), "LogTemp: Fatal: the end");
}

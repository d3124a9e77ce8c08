// What --stats says: figures only where there is something to measure, and in words where not.

#include "Common/QvScopedTempDir.h"
#include "HostProcess.h"
#include "HostStats.h"

#include <gtest/gtest.h>

namespace
{
bool Says(const FString& Text, const TCHAR* Line)
{
    return Text.Contains(Line, ESearchCase::CaseSensitive);
}
} // namespace

TEST(HostStatsTest, ARunWithoutAPaintedImageOrKeysSaysSoInsteadOfAFigure)
{
    FHostFrameStats Stats;
    const FString Text = FormatHostStats(Stats);
    EXPECT_TRUE(Says(Text, TEXT("Quorvin host stats: start-up: no image of the terminal was painted"))) << Text.ToUTF8();
    EXPECT_FALSE(Says(Text, TEXT("-1000"))) << Text.ToUTF8();
    EXPECT_TRUE(Says(Text, TEXT("Quorvin host stats: last key to idle: no keys typed"))) << Text.ToUTF8();

    Stats.bKeysTyped = true;
    EXPECT_TRUE(Says(FormatHostStats(Stats), TEXT("Quorvin host stats: last key to idle: the run did not end idle after the last key")));
}

TEST(HostStatsTest, StartUpAndTheDrainAfterTheLastKeyAreGivenInMilliseconds)
{
    FHostFrameStats Stats;
    Stats.FirstFrameSeconds = 0.25;
    Stats.bKeysTyped = true;
    Stats.LastKeyToIdleSeconds = 1.5;
    Stats.LastKeyToIdleFrames = 90;
    const FString Text = FormatHostStats(Stats);
    EXPECT_TRUE(Says(Text, TEXT("start-up to first painted (offscreen) image of the terminal 250.0 ms"))) << Text.ToUTF8();
    EXPECT_TRUE(Says(Text, TEXT("Quorvin host stats: last key to the first idle frame 1500.0 ms over 90 frames (the idle frames that end the run)"))) << Text.ToUTF8();
}

TEST(HostStatsTest, TheDrainsFramesAreFiguredApartFromTheFramesAroundThem)
{
    FHostFrameStats Stats;
    Stats.bKeysTyped = true;
    // Two frames before the last key, the key's frame and three more draining, then four idle.
    Stats.FrameSeconds = {0.200, 0.100, 0.010, 0.020, 0.030, 0.040, 0.001, 0.001, 0.001, 0.300};
    Stats.TrailingIdleFrames = 4;
    Stats.LastKeyToIdleSeconds = 0.1;
    Stats.LastKeyToIdleFrames = 4;
    const FString Text = FormatHostStats(Stats);
    EXPECT_TRUE(Says(Text, TEXT("Quorvin host stats: the drain's frames: median 30.00 ms, 95th percentile 40.00 ms, worst 40.00 ms")))
        << Text.ToUTF8();

    // No drain, no such line.
    Stats.LastKeyToIdleSeconds = -1.0;
    Stats.LastKeyToIdleFrames = 0;
    EXPECT_FALSE(Says(FormatHostStats(Stats), TEXT("the drain's frames"))) << FormatHostStats(Stats).ToUTF8();
}

// A program's output drawn after the last key is part of the drain: the figure runs from the key
// to the idle frames once the program ended (its closing line drawn), not to the pause before it
// started.
TEST(HostStatsTest, TheDrainAfterTheLastKeyCoversAProgramsOutput)
{
    const std::string Log = QvTest::ProcessTempDir() + "qvstats_" + std::to_string(getpid()) + ".log";
    // The program and its drain take their own time (a second or two on a loaded machine): the
    // run's 30 s of frames at 60 a second only bound a hang, so that idle frames end it.
    ASSERT_EQ(FTestProcess::Run({QV_HOST_EXE, "--offscreen", "--plain", "--max-fps", "60", "--frames", "1800", "--keys",
                                 "run seq 1 3000{Enter}", "--stats"},
                                {}, Log, 600.0),
              0)
        << FTestProcess::ReadFile(Log);
    const std::string Output = FTestProcess::ReadFile(Log);
    std::remove(Log.c_str());
    const size_t At = Output.find("last key to the first idle frame ");
    ASSERT_NE(At, std::string::npos) << Output;
    double Milliseconds = 0.0;
    int Frames = 0;
    ASSERT_EQ(std::sscanf(Output.c_str() + At, "last key to the first idle frame %lf ms over %d frames", &Milliseconds, &Frames), 2);
    // 3000 lines take more than the one frame that types the key; at 60 frames a second each
    // frame lasts at least 1/60 s.
    EXPECT_GT(Frames, 1) << Output;
    EXPECT_GE(Milliseconds, (Frames - 1) * 1000.0 / 60.0 - 1.0) << Output;
}

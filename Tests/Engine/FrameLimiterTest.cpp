// The host's real-time frames: the frame-rate cap set by console command holds the frames apart,
// the frame time is measured on the clock, and the vertical-sync setting is recorded.

#include "Engine/World.h"
#include "EngineLoop.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "Logging/LogCapture.h"

#include <gtest/gtest.h>

TEST(FrameLimiterTest, ConsoleCommandsCapTheRealTimeLoopAndRecordVSync)
{
    double Now = 100.0;
    FScopedTestClock Clock([&Now] { return Now; });
    FEngineLoop Loop;
    ASSERT_EQ(Loop.PreInit(), 0);
    ASSERT_EQ(Loop.Init(), 0);
    UWorld* World = UWorld::CreateWorld(EWorldType::Game);
    APlayerController* Player = World->SpawnActor<APlayerController>();

    TArray<double> Waits;
    TArray<float> FrameTimes;
    Loop.FrameWait = [&Now, &Waits](double Seconds)
    {
        Waits.Add(Seconds);
        Now += Seconds;
    };
    // Each frame's own work takes 4 ms.
    Loop.OnTick.AddLambda([&Now, &FrameTimes](float DeltaSeconds)
    {
        FrameTimes.Add(DeltaSeconds);
        Now += 0.004;
    });

    FLogCapture Capture;
    Player->ConsoleCommand(TEXT("t.MaxFPS 50"));
    Player->ConsoleCommand(TEXT("r.VSync 1"));
    Loop.Tick();
    Loop.Tick();
    EXPECT_FLOAT_EQ(Loop.GetMaxFPS(), 50.0f);
    EXPECT_TRUE(Loop.IsVSyncEnabled());
    EXPECT_TRUE(Capture.Contains(TEXT("Frame rate cap: 50")));
    EXPECT_TRUE(Capture.Contains(TEXT("VSync on")));
    // The first frame waits out its 20 ms since Init; the second only what its 4 ms of work left.
    ASSERT_EQ(Waits.Num(), 2);
    EXPECT_NEAR(Waits[0], 0.020, 1e-9);
    EXPECT_NEAR(Waits[1], 0.016, 1e-9);
    ASSERT_EQ(FrameTimes.Num(), 2);
    EXPECT_NEAR(FrameTimes[0], 0.020, 1e-6);
    EXPECT_NEAR(FrameTimes[1], 0.020, 1e-6);

    // A frame slower than the cap does not wait.
    Now += 0.1;
    Loop.Tick();
    EXPECT_EQ(Waits.Num(), 2);
    EXPECT_NEAR(FrameTimes.Last(), 0.104, 1e-6);

    // Uncapped: frames follow each other at once.
    Player->ConsoleCommand(TEXT("t.MaxFPS 0"));
    Player->ConsoleCommand(TEXT("r.VSync 0"));
    Loop.Tick();
    Loop.Tick();
    EXPECT_EQ(Waits.Num(), 2);
    EXPECT_NEAR(FrameTimes.Last(), 0.004, 1e-6);
    EXPECT_FLOAT_EQ(Loop.GetMaxFPS(), 0.0f);
    EXPECT_FALSE(Loop.IsVSyncEnabled());
    EXPECT_TRUE(Capture.Contains(TEXT("VSync off")));

    World->DestroyWorld();
    Loop.Exit();
}

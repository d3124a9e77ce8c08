// The rain and stress test applets drawn through a root screen's worker: the rain's geometry from
// its worked example, its step counting and keys, payloads that outlive their applet, and the
// stress test's pattern, mode toggle and focus.

#include "AppletTestInput.h"
#include "CellBuffer/Payloads/QVCellSnapshotPayload.h"
#include "CellBuffer/QVCellSnapshot.h"
#include "GameFramework/GameUserSettings.h"
#include "HAL/IConsoleManager.h"
#include "InputCoreTypes.h"
#include "RootScreenTestFixture.h"
#include "ScreenObjects/Apps/QVRainApp.h"
#include "ScreenObjects/Apps/QVStressTestApp.h"
#include "ScreenObjects/QVFadingLineSweeper.h"
#include "Utils/QVRandom.h"

namespace
{
FQVKeyEvent Key(const FKey& InKey, bool bCtrl = false)
{
    FQVKeyEvent Event;
    Event.Key = InKey;
    Event.bAnyCtrl = bCtrl;
    Event.bLeftCtrl = bCtrl;
    return Event;
}

uint8 ForegroundAlpha(const FQVRenderData& Data, int32 X, int32 Y)
{
    return Data.ForegroundColors->GetData()[Data.ForegroundColors->ToIndex(FIntPoint(X, Y)) * 4 + 3];
}

int32 HeadRow(UQVRainApp* Rain)
{
    auto Locs = Rain->GetRainLocs();
    return Locs->Num() == 1 ? (*Locs)[0].Y : -1;
}
} // namespace

class RainStressTest : public FQVRootScreenTest
{
protected:
    /** 10 x 8 cells. */
    const FIntPoint RainSize = FIntPoint(100, 160);

    UQVRainApp* AddRain()
    {
        UQVRainApp* Rain = NewObject<UQVRainApp>();
        EXPECT_TRUE(Screen->AddScreenObject(Rain));
        return Rain;
    }
};

TEST_F(RainStressTest, ADropFallsFadesAndGoesAsTheWorkedExampleSays)
{
    UQVRainApp* Rain = AddRain();
    Rain->RainSpeed = 0.0f; // a step every frame
    Rain->MaxSpawnPerFrame = 0;
    Frame(RainSize);
    {
        auto Locs = Rain->GetRainLocs();
        Locs->Add(FQVCoord(3, 0));
    }
    // H = 8, L = 6: the head moves a row a frame.
    TArray<int32> Rows;
    bool bErasedAt13 = false;
    for (int32 Step = 0; Step < 16; ++Step)
    {
        Frame(RainSize);
        Rows.Add(HeadRow(Rain));
        const int32 Head = HeadRow(Rain);
        if (Head == 13)
        {
            auto Locs = Rain->GetRainLocs();
            auto Chars = Rain->GetRainChars();
            bErasedAt13 = !Chars->Contains(FQVCoord(3, 7));
        }
    }
    EXPECT_EQ(Rows, TArray<int32>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -1, -1}))
        << "removed at the step that would bring the head to row 15 (8 + 6)";
    EXPECT_TRUE(bErasedAt13) << "the last visible cell goes when the head reaches row 13";
    EXPECT_EQ(ForegroundAlpha(*Result(), 3, 7), 0) << "and row 7 is dark on screen";
}

TEST_F(RainStressTest, ASecondDropStartsInAColumnOnlyOnceTheFirstIsFarEnough)
{
    UQVRainApp* Rain = AddRain();
    Rain->RainSpeed = 0.0f;
    Rain->MaxSpawnPerFrame = 1;
    Rain->PercentRainDrops = 2.0f; // one column, two drops at most
    const FIntPoint OneColumn(10, 160);
    Frame(OneColumn);
    TArray<int32> FirstRows;
    for (int32 Step = 0; Step < 14; ++Step)
    {
        Frame(OneColumn);
        auto Locs = Rain->GetRainLocs();
        FirstRows.Add(Locs->Num());
    }
    // The first drop spawns at row 0 on the first step and moves; a second joins once the first head reached 12.
    // The spawn test reads the newest head before it moves: at frame i it is at row i, and a second
    // drop may start once that is 12 (12 - 6 >= 6.0).
    const int32 FirstTwo = FirstRows.IndexOfByKey(2);
    EXPECT_EQ(FirstTwo, 12) << "one drop while its head is below row 12";
}

TEST_F(RainStressTest, StepsAreCountedOnTheGameThreadAndKeysChangeTheSpeed)
{
    UQVRainApp* Rain = AddRain();
    Rain->MaxSpawnPerFrame = 0;
    // The frame that sizes the terminal runs no tick walk.
    Frame(RainSize);
    // 0.06 s at 60 frames per second: a step about every fourth frame; two pending steps still move one row.
    TickOnly(RainSize);
    TickOnly(RainSize);
    TickOnly(RainSize);
    TickOnly(RainSize);
    EXPECT_EQ(Rain->GetPendingSteps(), 1);
    for (int32 Index = 0; Index < 4; ++Index)
    {
        TickOnly(RainSize);
    }
    EXPECT_EQ(Rain->GetPendingSteps(), 2);
    {
        auto Locs = Rain->GetRainLocs();
        Locs->Add(FQVCoord(1, 2));
    }
    ASSERT_TRUE(Worker->Step());
    EXPECT_EQ(Rain->GetPendingSteps(), 0);
    EXPECT_EQ(HeadRow(Rain), 3) << "however many steps were pending, one row";

    EXPECT_TRUE(FQVHookCaller::Press(Rain, Key(EKeys::Up)));
    EXPECT_TRUE(FQVHookCaller::Press(Rain, Key(EKeys::Up)));
    EXPECT_TRUE(FQVHookCaller::Press(Rain, Key(EKeys::Up)));
    EXPECT_LT(Rain->RainSpeed, 0.0f) << "three Ups from 0.06 end just below zero";
    EXPECT_GT(Rain->RainSpeed, -1e-6f);
    EXPECT_TRUE(FQVHookCaller::Press(Rain, Key(EKeys::Down)));
    EXPECT_FALSE(FQVHookCaller::Press(Rain, Key(EKeys::Up, true))) << "other keys with Ctrl are not handled";
}

TEST_F(RainStressTest, PayloadsInFlightOutliveTheirApplets)
{
    UQVRainApp* Rain = AddRain();
    Rain->RainSpeed = 0.0f;
    UQVFadingLineSweeper* Sweeper = NewObject<UQVFadingLineSweeper>();
    ASSERT_TRUE(Screen->AddScreenObject(Sweeper));
    Sweeper->SweepSpeed_CellsPerSecond = 600.0f;
    Frames(3, RainSize);
    // Payloads queue on the worker, then their objects go and are collected before the worker applies them.
    TickOnly(RainSize);
    TickOnly(RainSize);
    Rain->MakeOrphan();
    Sweeper->MakeOrphan();
    TWeakObjectPtr<UQVRainApp> WeakRain(Rain);
    TWeakObjectPtr<UQVFadingLineSweeper> WeakSweeper(Sweeper);
    CollectGarbage();
    ASSERT_FALSE(WeakRain.IsValid());
    ASSERT_FALSE(WeakSweeper.IsValid());
    ASSERT_TRUE(Worker->Step()) << "the queued payloads are applied against state they own";
    Frames(2, RainSize);
}

TEST_F(RainStressTest, StressTestFillsItsAreaAndTogglesItsMode)
{
    UQVStressTestApp* Stress = NewObject<UQVStressTestApp>();
    ASSERT_TRUE(Screen->AddScreenObject(Stress));
    EXPECT_TRUE(Stress->MakeStatsText().EndsWith(TEXT("MODE: SingleLayer")));
    EXPECT_TRUE(Stress->MakeStatsText().StartsWith(TEXT("GAME FPS: "))) << "the terminal keeps statistics";
    Frames(3);
    const FQVRenderData* Data = Result();
    ASSERT_NE(Data, nullptr);
    for (int32 Y = 0; Y < 5; ++Y)
    {
        for (int32 X = 0; X < 20; ++X)
        {
            ASSERT_GT(QVRootScreenTest::BackgroundAt(*Data, X, Y).A, 0) << X << ", " << Y;
        }
    }
    EXPECT_FALSE(FQVHookCaller::Press(Stress, Key(EKeys::M))) << "M is reported unhandled, so ancestors see it too";
    EXPECT_EQ(Stress->GetCellBufferMode(), EQuorvinCellBufferMode::MultiLayer);
    EXPECT_TRUE(Stress->MakeStatsText().EndsWith(TEXT("MODE: MultiLayer")));
    Frames(2);
    FQVHookCaller::Press(Stress, Key(EKeys::M));
    EXPECT_EQ(Stress->GetCellBufferMode(), EQuorvinCellBufferMode::SingleLayer);
}

TEST_F(RainStressTest, AStressAreaBelowTwoCellsEitherWayDrawsNothing)
{
    UQVStressTestApp* Stress = NewObject<UQVStressTestApp>();
    ASSERT_TRUE(Screen->AddScreenObject(Stress));
    // 3 x 1 cells: HH is 0.
    Frames(3, FIntPoint(30, 20));
    const FQVRenderData* Data = Result();
    ASSERT_NE(Data, nullptr);
    // Only the statistics text (no background) may be there.
    for (int32 X = 0; X < 3; ++X)
    {
        EXPECT_EQ(QVRootScreenTest::BackgroundAt(*Data, X, 0).A, 0) << X;
    }
}

// A request for the visible cells names no layer. With the stress test focused the buffer is a
// single layer, to which every layer's key chain leads: the request must still be served (within
// the frame it was queued for, while the applet draws on every frame) and must leave that layer
// as the applet drew it.
TEST_F(RainStressTest, CellsAskedForWhileTheStressTestDrawsAreServedAndLeaveItsLayerAlone)
{
    UQVStressTestApp* Stress = NewObject<UQVStressTestApp>();
    ASSERT_TRUE(Screen->AddScreenObject(Stress));
    ASSERT_TRUE(Stress->Focus());
    // 40 x 10 cells: the statistics text covers the first six rows.
    const FIntPoint Size(400, 200);
    Frames(3, Size);

    TSharedPtr<FQVCellSnapshot> Snapshot = MakeShared<FQVCellSnapshot>();
    TSharedRef<FQVCellSnapshotPayload> Request = MakeShared<FQVCellSnapshotPayload>(Snapshot, FLinearColor::Black);
    Request->RootID = Screen->GetRootID();
    Worker->EnqueuePayload(Request);
    int32 FramesRun = 0;
    while (!Snapshot->bReady.load() && FramesRun < 3)
    {
        Frame(Size);
        ++FramesRun;
    }
    ASSERT_TRUE(Snapshot->bReady.load()) << "not served in " << FramesRun << " frames of the stress test";
    EXPECT_EQ(FramesRun, 1) << "served by the frame that carried it";
    ASSERT_EQ(Snapshot->Columns, 40);
    ASSERT_EQ(Snapshot->Rows, 10);
    // The rows below the statistics text hold stress glyphs only.
    for (int32 Index = 6 * 40; Index < 10 * 40; ++Index)
    {
        const int32 Glyph = Snapshot->Glyphs[Index];
        EXPECT_TRUE(Glyph >= 33 && Glyph <= 122) << Index << ": " << Glyph;
    }

    // The next frame result still shows the stress area drawn below the text.
    Frame(Size);
    const FQVRenderData* Data = Result();
    ASSERT_NE(Data, nullptr);
    for (int32 Y = 6; Y < 10; ++Y)
    {
        for (int32 X = 0; X < 40; ++X)
        {
            ASSERT_GT(QVRootScreenTest::BackgroundAt(*Data, X, Y).A, 0) << X << ", " << Y;
        }
    }
}

// Whether a wait for this frame's result may end with it: the screen worker is not still behind a
// frame submitted before the current one, and its last frame took no longer than the wait (what
// lets the renderer skip its wait during a flood). The worker runs one iteration at a time.

#include "CoreGlobals.h"
#include "Debug/QVDebugStats.h"
#include "HAL/PlatformTime.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "Support/ScreenWorkerTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace QVScreenWorkerTest;

namespace
{
class ScreenWorkerEarlierFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Worker = FQVScreenWorker::Create(FQuorvinID(RootID), MakeShared<FQVDebugStats>(), FQVScreenWorker::ERunMode::Stepped);
        NextFrame();
        Worker->SetTermTheme(MakeTheme(), 1.0f);
        ASSERT_TRUE(Worker->Step());
        CellSize = Worker->GetCellSize();
        ASSERT_GT(CellSize.X, 0);
    }

    void TearDown() override { Worker.Reset(); }

    /** Queues Payload in the current frame and submits the frame. */
    void Submit(TSharedRef<FQVCellBufferPayload> Payload)
    {
        Worker->EnqueuePayload(Payload);
        Worker->SubmitFrame(Metrics(CellSize));
    }

    TSharedPtr<FQVScreenWorker> Worker;
    FIntPoint CellSize;
};
} // namespace

TEST_F(ScreenWorkerEarlierFrame, BehindOnlyWhileAMarkerOfAnEarlierFrameWaitsForAnEndedIteration)
{
    const auto DrawAndSubmit = [this](int32 X) { Submit(Paint(10, X, 0)); };

    EXPECT_FALSE(Worker->IsBehindEarlierFrame()) << "nothing was submitted yet";
    // This frame's own marker waiting is no earlier frame.
    NextFrame();
    DrawAndSubmit(0);
    EXPECT_FALSE(Worker->IsBehindEarlierFrame());
    // Still waiting in the next frame, whether that frame submits or not.
    NextFrame();
    EXPECT_TRUE(Worker->IsBehindEarlierFrame());
    DrawAndSubmit(1);
    DrawAndSubmit(2);
    EXPECT_TRUE(Worker->IsBehindEarlierFrame()) << "a second submission in one frame keeps the earlier one";
    // One iteration takes the newest marker and with it every earlier one, and leaves the result
    // of the frames it drew for the renderer.
    EXPECT_FALSE(Worker->HasFrameResult());
    ASSERT_TRUE(Worker->Step());
    EXPECT_FALSE(Worker->IsBehindEarlierFrame());
    EXPECT_TRUE(Worker->HasFrameResult());
    TSharedPtr<FQVRenderData> Result;
    Worker->GetFrameResult(Result);
    EXPECT_TRUE(Result.IsValid());
    EXPECT_FALSE(Worker->HasFrameResult()) << "handed over";
    NextFrame();
    EXPECT_FALSE(Worker->IsBehindEarlierFrame()) << "the last marker was taken by an ended iteration";
    DrawAndSubmit(3);
    EXPECT_FALSE(Worker->IsBehindEarlierFrame());
}

TEST_F(ScreenWorkerEarlierFrame, AResultIsExpectedWithinAWaitOnlyWhenTheLastFrameTookNoLonger)
{
    // A clock that stands still but for a payload that stands for a long frame's drawing and
    // pushes it on: the other frames take no time at all, however slow the machine.
    std::atomic<double> Pushed{0.0};
    FScopedTestClock Clock([&Pushed]() { return 1000.0 + Pushed.load(); });
    const auto DrawFrame = [this](TSharedRef<FQVCellBufferPayload> Payload)
    {
        NextFrame();
        Submit(Payload);
    };

    DrawFrame(Paint(10, 0, 0));
    ASSERT_TRUE(Worker->Step());
    NextFrame();
    EXPECT_TRUE(Worker->ExpectsFrameResultWithin(1.0)) << "a quick frame was drawn last";

    // A frame whose drawing takes ten seconds.
    const TSharedRef<FQVHookedPayload> Long = HookedPaint(10, 1, 0);
    Long->OnApply = [&Pushed] { Pushed.store(Pushed.load() + 10.0); };
    DrawFrame(Long);
    EXPECT_TRUE(Worker->ExpectsFrameResultWithin(1.0)) << "its own frame's drawing is not known yet";
    ASSERT_TRUE(Worker->Step());
    NextFrame();
    EXPECT_FALSE(Worker->ExpectsFrameResultWithin(1.0));
    EXPECT_TRUE(Worker->ExpectsFrameResultWithin(20.0));

    // A quick frame after it restores the wait; a frame the worker has not drawn yet stops it.
    DrawFrame(Paint(10, 2, 0));
    ASSERT_TRUE(Worker->Step());
    NextFrame();
    EXPECT_TRUE(Worker->ExpectsFrameResultWithin(1.0));
    DrawFrame(Paint(10, 3, 0));
    NextFrame();
    EXPECT_FALSE(Worker->ExpectsFrameResultWithin(20.0)) << "behind the frame before";
}

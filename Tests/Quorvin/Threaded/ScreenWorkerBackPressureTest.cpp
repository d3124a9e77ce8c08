// A thread other than the game thread fills a free-running screen worker's payload queue past its
// bound while no frame marker lets the worker take payloads: the producer is never held for good,
// the queue stays bounded, and the worker recovers once frames come again.

#include "CoreGlobals.h"
#include "Debug/QVDebugStats.h"
#include "Rendering/QVRenderData.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "Support/QVTestWorkers.h"
#include "Support/ScreenWorkerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace QVScreenWorkerTest;

namespace
{
constexpr int32 Bound = FQVScreenWorker::MaxQueuedPayloadsOffGameThread;
/** Long enough for any loaded machine; only a producer held for good runs it out. */
constexpr double HangSeconds = 60.0;
/** The object whose layer the producer hides last. */
constexpr int32 HiddenObject = 12;

class ScreenWorkerBackPressure : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Worker = FQVScreenWorker::Create(FQuorvinID(RootID), MakeShared<FQVDebugStats>());
        Worker->SetTermTheme(MakeTheme(16), 1.0f, 1);
        ASSERT_TRUE(QVWaitFor([this] { return Worker->GetAppliedThemeSequence() == 1; }, 120.0));
        CellSize = Worker->GetCellSize();
        // A frame that paints the cell whose layer the producer hides.
        NextFrame();
        Worker->EnqueuePayload(Paint(HiddenObject, 0, 0));
        ASSERT_EQ(Row(*SubmitAndTake()), "#.......");
    }

    void TearDown() override
    {
        // Releases a producer that is still held, so that a failing test ends.
        Worker->Stop();
        if (Producer.joinable())
        {
            Producer.join();
        }
        Worker.Reset();
    }

    /**
     * A drawing thread that queues the bound's worth of payloads and more, then hides
     * HiddenObject's layer, while the game thread sends no marker the worker can use.
     */
    void StartProducer()
    {
        Producer = std::thread([this] {
            for (int32 Index = 0; Index < Bound + 64; ++Index)
            {
                Worker->EnqueuePayload(Paint(40, Index % Columns, Rows - 1, 'z'));
                const int64 Queued = Worker->GetNumQueuedPayloads();
                MostQueued.store(std::max(MostQueued.load(), Queued));
            }
            Worker->EnqueuePayload(LayerOp(HiddenObject, EQuorvinCellBufferOperation::HideLayer));
            bProducerDone.store(true);
        });
    }

    /**
     * Joins the producer once it reported done within HangSeconds; a producer that is still held
     * is released by stopping the worker first. True when it was done in time.
     */
    bool JoinProducer(const std::function<bool()>& Done)
    {
        const bool bDone = QVWaitFor(Done, HangSeconds);
        if (!bDone)
        {
            Worker->Stop();
        }
        Producer.join();
        return bDone;
    }

    /** Submits a frame laid out with the published cell size and waits for its result. */
    TSharedPtr<FQVRenderData> SubmitAndTake()
    {
        const uint64 Frame = GFrameCounter.load();
        Worker->SubmitFrame(Metrics(CellSize));
        TSharedPtr<FQVRenderData> Result;
        EXPECT_TRUE(QVWaitFor(
            [this, Frame, &Result] {
                Worker->GetFrameResult(Result);
                return Result.IsValid() && Result->Frame >= Frame;
            },
            120.0));
        return Result.IsValid() ? Result : MakeShared<FQVRenderData>();
    }

    /**
     * Once the producer is done: the queue stayed within the bound, the shed drawing asked for a
     * redraw, and the next frame is drawn with the producer's layer operation applied.
     */
    void ExpectRecovered()
    {
        EXPECT_LE(MostQueued.load(), Bound) << "a single producer never queues past the bound";
        EXPECT_TRUE(Worker->ConsumeRedrawRequest());
        NextFrame();
        Worker->EnqueuePayload(Paint(10, 1, 0));
        const TSharedPtr<FQVRenderData> Result = SubmitAndTake();
        ASSERT_TRUE(Result->BackgroundColors.IsValid());
        EXPECT_EQ(Row(*Result), ".#......") << "the hidden layer stays hidden, the new frame is drawn";
        EXPECT_TRUE(QVWaitFor([this] { return Worker->IsIdle(); }, 120.0)) << "the flood's payloads are all gone";
    }

    TSharedPtr<FQVScreenWorker> Worker;
    FIntPoint CellSize;
    std::thread Producer;
    std::atomic<bool> bProducerDone{false};
    std::atomic<int64> MostQueued{0};
};

TEST_F(ScreenWorkerBackPressure, ProducerFinishesWhenTheGameThreadStopsSendingFrames)
{
    // The worker paused itself when it ran out of work; no frame follows.
    StartProducer();
    ASSERT_TRUE(JoinProducer([this] { return bProducerDone.load(); })) << "the producer is held";
    ExpectRecovered();
}

TEST_F(ScreenWorkerBackPressure, ProducerFinishesWhileEveryMarkerIsRefused)
{
    struct FCase
    {
        const char* Name;
        FIntPoint CellSizeChange;
        FIntPoint TermSize;
    };
    const FCase Cases[] = {
        {"no columns", FIntPoint(0, 0), FIntPoint(0, Rows)},
        {"no rows", FIntPoint(0, 0), FIntPoint(Columns, 0)},
        {"another cell size", FIntPoint(1, 0), FIntPoint(Columns, Rows)},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        bProducerDone.store(false);
        MostQueued.store(0);
        StartProducer();
        // The game thread keeps sending frames, each with a marker the worker refuses.
        const FQVTermMetrics Refused = Metrics(CellSize + Case.CellSizeChange, Case.TermSize);
        ASSERT_TRUE(JoinProducer([this, &Refused] {
            NextFrame();
            Worker->SubmitFrame(Refused);
            return bProducerDone.load();
        })) << "the producer is held";
        ExpectRecovered();
        // The next case starts from a painted cell again.
        NextFrame();
        Worker->EnqueuePayload(Paint(HiddenObject, 0, 0));
        ASSERT_EQ(Row(*SubmitAndTake()), "##......");
    }
}

TEST_F(ScreenWorkerBackPressure, TerminalThatStopsTickingWhileAProducerWaitsReleasesItThenSleeps)
{
    // The game thread fills the queue (it never waits) and sends no marker.
    NextFrame();
    while (Worker->GetNumQueuedPayloads() < Bound)
    {
        Worker->EnqueuePayload(Paint(20, 0, Rows - 1));
    }
    Producer = std::thread([this] {
        Worker->EnqueuePayload(Paint(40, 2, 0));
        bProducerDone.store(true);
    });
    ASSERT_TRUE(QVWaitFor([this] { return Worker->GetNumWaitingProducers() == 1 || bProducerDone.load(); }));
    // Now the terminal stops ticking, as when its game pauses.
    Worker->PauseForIdleTerminal();
    ASSERT_TRUE(JoinProducer([this] { return bProducerDone.load(); })) << "the producer is held";
    EXPECT_TRUE(QVWaitFor([this] { return Worker->IsWaiting(); })) << "the idle terminal's worker keeps running";
    EXPECT_TRUE(Worker->ConsumeRedrawRequest());
    // Ticking again, the game thread's next frame is drawn.
    NextFrame();
    Worker->EnqueuePayload(Paint(10, 1, 0));
    const TSharedPtr<FQVRenderData> Result = SubmitAndTake();
    ASSERT_TRUE(Result->BackgroundColors.IsValid());
    EXPECT_EQ(Row(*Result), "##......");
}

TEST_F(ScreenWorkerBackPressure, GameThreadJoiningTheProducerIsNotHeld)
{
    // The watchdog stops the worker, which releases a held producer, when the join does not end
    // in time: a hang fails the test instead of stopping the suite.
    std::mutex Mutex;
    std::condition_variable Joined;
    bool bJoined = false;
    std::atomic<bool> bTimedOut{false};
    std::thread Watchdog([&] {
        std::unique_lock<std::mutex> Lock(Mutex);
        if (!Joined.wait_for(Lock, std::chrono::duration<double>(HangSeconds), [&bJoined] { return bJoined; }))
        {
            bTimedOut.store(true);
            Worker->Stop();
        }
    });

    StartProducer();
    // Like a game thread that joins its drawing thread at shutdown: it sends no frame meanwhile.
    Producer.join();
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        bJoined = true;
    }
    Joined.notify_all();
    Watchdog.join();
    ASSERT_FALSE(bTimedOut.load()) << "the join was held until the watchdog stopped the worker";
    EXPECT_TRUE(bProducerDone.load());
    ExpectRecovered();
}
} // namespace

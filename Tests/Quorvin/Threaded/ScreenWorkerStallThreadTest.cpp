// A producer off the game thread against a full payload queue, with the worker run one iteration at
// a time: when it gives up waiting, that the game thread's own payloads are still applied while it
// sheds, and that it waits again once the worker took payloads.

#include "CoreGlobals.h"
#include "Debug/QVDebugStats.h"
#include "Rendering/QVRenderData.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "Support/QVTestWorkers.h"
#include "Support/ScreenWorkerTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace QVScreenWorkerTest;

namespace
{
constexpr int32 Bound = FQVScreenWorker::MaxQueuedPayloadsOffGameThread;
/** The object the producer thread draws for. */
constexpr int32 ProducerObject = 40;

class ScreenWorkerStall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Worker = FQVScreenWorker::Create(FQuorvinID(RootID), MakeShared<FQVDebugStats>(),
                                         FQVScreenWorker::ERunMode::Stepped);
        NextFrame();
        Worker->SetTermTheme(MakeTheme(), 1.0f);
        ASSERT_TRUE(Worker->Step());
        CellSize = Worker->GetCellSize();
        ASSERT_GT(CellSize.X, 0);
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

    /** The game thread fills the queue to the bound in the current frame; it never waits. */
    void FillToBound()
    {
        for (int32 Index = Worker->GetNumQueuedPayloads(); Index < Bound; ++Index)
        {
            Worker->EnqueuePayload(Paint(20, Index % Columns, Rows - 1, 'g'));
        }
        ASSERT_EQ(Worker->GetNumQueuedPayloads(), Bound);
    }

    /** A thread off the game thread queues NumPayloads drawing payloads once bGo is set. */
    void StartProducer(int32 NumPayloads = 1)
    {
        bProducerDone.store(false);
        Producer = std::thread([this, NumPayloads] {
            while (!bGo.load())
            {
                std::this_thread::yield();
            }
            for (int32 Index = 0; Index < NumPayloads; ++Index)
            {
                Worker->EnqueuePayload(Paint(ProducerObject, 2, 0, 'p'));
            }
            bProducerDone.store(true);
        });
    }

    /** Waits until the producer waits for room or has returned; true when it waits. */
    bool ProducerWaits()
    {
        EXPECT_TRUE(QVWaitFor([this] { return Worker->GetNumWaitingProducers() == 1 || bProducerDone.load(); }));
        return !bProducerDone.load();
    }

    /** Ends the frame with a marker the worker accepts, runs one iteration and takes the result. */
    TSharedPtr<FQVRenderData> SubmitAndStep()
    {
        Worker->SubmitFrame(Metrics(CellSize));
        EXPECT_TRUE(Worker->Step());
        TSharedPtr<FQVRenderData> Result;
        Worker->GetFrameResult(Result);
        return Result;
    }

    TSharedPtr<FQVScreenWorker> Worker;
    FIntPoint CellSize;
    std::thread Producer;
    std::atomic<bool> bGo{false};
    std::atomic<bool> bProducerDone{false};
};

TEST_F(ScreenWorkerStall, ShedsOnlyWhileTheWorkerMakesNoRoomAndNeverTheGameThreadsPayloads)
{
    NextFrame();
    FillToBound();
    bGo.store(true);
    StartProducer();
    // Iterations without a marker make no room: the producer gives up and sheds its payload.
    ASSERT_TRUE(QVWaitFor([this] { return Worker->Step() && bProducerDone.load(); }));
    Producer.join();
    EXPECT_EQ(Worker->GetNumQueuedPayloads(), Bound) << "the shed payload is not queued";
    EXPECT_EQ(Worker->GetNumRedrawRequests(), 1) << "shedding asks for a redraw";
    // Stalled, the producer sheds at once, however much it draws, and one request stays pending:
    // a count per shed payload would run past its largest value while nobody takes requests.
    StartProducer(5000);
    ASSERT_TRUE(QVWaitFor([this] { return bProducerDone.load(); }));
    Producer.join();
    EXPECT_EQ(Worker->GetNumQueuedPayloads(), Bound);
    EXPECT_EQ(Worker->GetNumRedrawRequests(), 1);
    EXPECT_TRUE(Worker->ConsumeRedrawRequest());

    // The game thread draws past the bound while producers shed: its frame is applied whole.
    Worker->EnqueuePayload(Paint(10, 0, 0));
    const TSharedPtr<FQVRenderData> Result = SubmitAndStep();
    ASSERT_TRUE(Result.IsValid());
    EXPECT_EQ(Row(*Result), "#.......");
    EXPECT_EQ(Worker->GetNumQueuedPayloads(), 0);

    // The worker took payloads: a producer that finds the queue full waits for room again.
    NextFrame();
    FillToBound();
    StartProducer();
    EXPECT_TRUE(ProducerWaits()) << "a producer shed after the worker took payloads";
    SubmitAndStep();
    ASSERT_TRUE(QVWaitFor([this] { return bProducerDone.load(); }));
    Producer.join();
    EXPECT_EQ(Worker->GetNumQueuedPayloads(), 1) << "the waiting producer's payload is queued";
    EXPECT_FALSE(Worker->ConsumeRedrawRequest());
    const TSharedPtr<FQVRenderData> Drawn = SubmitAndStep();
    ASSERT_TRUE(Drawn.IsValid());
    EXPECT_EQ(Row(*Drawn), "#.#.....");
}

TEST_F(ScreenWorkerStall, ProducerWaitsThroughTheWholeIterationAfterTheOneRunningWhenItBegan)
{
    // Frame F: one payload whose application lets the producer begin waiting mid-iteration.
    NextFrame();
    const TSharedRef<FQVHookedPayload> Hooked = HookedPaint(10, 0, 0);
    std::atomic<bool> bWaitedMidIteration{false};
    Hooked->OnApply = [this, &bWaitedMidIteration] {
        bGo.store(true);
        bWaitedMidIteration.store(ProducerWaits());
    };
    Worker->EnqueuePayload(Hooked);
    Worker->SubmitFrame(Metrics(CellSize));
    // Frame F+1 fills the queue past the hooked payload, so taking that one makes no room, and
    // its marker is not sent yet.
    NextFrame();
    FillToBound();
    Worker->EnqueuePayload(Paint(20, 0, 1));
    StartProducer();
    ASSERT_TRUE(Worker->Step());
    ASSERT_TRUE(bWaitedMidIteration.load());

    // Iteration one began before the wait, so it does not count: the next one makes room.
    SubmitAndStep();
    ASSERT_TRUE(QVWaitFor([this] { return bProducerDone.load(); }));
    Producer.join();
    EXPECT_EQ(Worker->GetNumQueuedPayloads(), 1) << "the producer shed although no whole iteration passed";
    EXPECT_FALSE(Worker->ConsumeRedrawRequest());
}
} // namespace

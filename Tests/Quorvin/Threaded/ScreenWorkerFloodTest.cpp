// A free-running screen worker flooded with payloads by four threads that never pause, while the
// game thread runs frames: every frame's result is published, and the queue stays bounded.

#include "CoreGlobals.h"
#include "Debug/QVDebugStats.h"
#include "Rendering/QVRenderData.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "Support/QVTestWorkers.h"
#include "Support/ScreenWorkerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

using namespace QVScreenWorkerTest;

TEST(ScreenWorkerFlood, EveryFrameIsPublishedWhileFourThreadsQueuePayloadsWithoutPause)
{
    TSharedPtr<FQVScreenWorker> Worker = FQVScreenWorker::Create(FQuorvinID(RootID), MakeShared<FQVDebugStats>());
    // The cell size is read once the theme's font is applied: a frame laid out with the size the
    // worker shows before that is refused, and this test submits each frame once.
    Worker->SetTermTheme(MakeTheme(16), 1.0f, 1);
    ASSERT_TRUE(QVWaitFor([&Worker] { return Worker->GetAppliedThemeSequence() == 1; }, 120.0));
    const FIntPoint CellSize = Worker->GetCellSize();

    std::atomic<bool> bStop{false};
    std::atomic<int64> MostQueued{0};
    std::vector<std::thread> Producers;
    for (int32 Thread = 0; Thread < 4; ++Thread)
    {
        Producers.emplace_back([&, Thread] {
            for (int32 Index = 0; !bStop.load(); ++Index)
            {
                Worker->EnqueuePayload(Paint(40 + Thread, Index % Columns, Rows - 1, 'z'));
                const int64 Queued = Worker->GetNumQueuedPayloads();
                int64 Seen = MostQueued.load();
                while (Queued > Seen && !MostQueued.compare_exchange_weak(Seen, Queued))
                {
                }
            }
        });
    }

    // Each frame draws a cell of the top row and waits for the result of exactly that frame.
    constexpr int32 NumFrames = 30;
    int32 NumPublished = 0;
    for (int32 Frame = 0; Frame < NumFrames; ++Frame)
    {
        const uint64 FrameNumber = NextFrame();
        // A glyph of its own: a frame that changes nothing publishes no result, and the flood's
        // payloads, stamped with the frame before, are dropped as late.
        Worker->EnqueuePayload(Paint(10, Frame % Columns, 0, 'A' + Frame % 26));
        Worker->SubmitFrame(Metrics(CellSize));
        const bool bPublished = QVWaitFor(
            [&Worker, FrameNumber] {
                TSharedPtr<FQVRenderData> Result;
                Worker->GetFrameResult(Result);
                return Result.IsValid() && Result->Frame >= FrameNumber;
            },
            120.0);
        if (!bPublished)
        {
            break;
        }
        ++NumPublished;
    }
    bStop.store(true);
    // A producer may still wait for room, which only a later iteration or a stop makes: the worker
    // stops first, which releases every waiting producer.
    Worker->Stop();
    for (std::thread& Producer : Producers)
    {
        Producer.join();
    }
    EXPECT_EQ(NumPublished, NumFrames);
    // Producers off the game thread wait for room: the queue never holds much more than the bound
    // (each producer may pass the check at the same moment, and the game thread never waits).
    // The count is read as two counters, so a reading may include payloads taken meanwhile: the
    // check allows that much slack and still fails for a flood that is not held back.
    EXPECT_LE(MostQueued.load(), 2 * FQVScreenWorker::MaxQueuedPayloadsOffGameThread);
    Worker.Reset();
}

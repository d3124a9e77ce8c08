// A free-running screen worker fed by a game thread (frames of payloads, themes, font sizes, fonts,
// hover positions, glyph dumps) and a second payload producer, then destroyed with its queues full.

#include "CellBuffer/QVGlyphDump.h"
#include "CellBuffer/QVPixelBuffer.h"
#include "Debug/QVDebugStats.h"
#include "HAL/PlatformProcess.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "HAL/PlatformTime.h"
#include "Support/QVTestWorkers.h"
#include "Support/ScreenWorkerTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace QVScreenWorkerTest;

TEST(ScreenWorkerSoak, GameThreadFramesAgainstAFreeRunningWorkerThenShutdownWithFullQueues)
{
    FQVHookedPayload::NumAlive.store(0);
    FQVHookedPayload::NumApplied.store(0);
    const FString FontPath = FString(QV_CONTENT_DIR) + TEXT("/Fonts/DejaVuSansMono.ttf");
    const FQuorvinTheme Theme = MakeTheme(16);
    TSharedPtr<FQVDebugStats> Stats = MakeShared<FQVDebugStats>();
    TSharedPtr<FQVScreenWorker> Worker = FQVScreenWorker::Create(FQuorvinID(RootID), Stats);
    Worker->SetTermTheme(Theme, 1.0f, 1);
    ASSERT_TRUE(QVWaitFor([&Worker] { return Worker->GetAppliedThemeSequence() == 1; }));

    // Payloads from a thread that is not the game thread, stamped with whatever frame is current.
    std::atomic<bool> bStopProducer{false};
    std::thread Producer([&] {
        int32 Index = 0;
        while (!bStopProducer.load())
        {
            Worker->EnqueuePayload(Paint(40, Index++ % Columns, Rows - 1, 'z'));
            FPlatformProcess::Sleep(0.0002f);
        }
    });

    int32 NumResults = 0;
    int32 NumSubmitted = 0;
    int32 NumCommands = 0;
    // Frames go on until the worker has published enough results (sanitizer builds make font work
    // slow); each few results the next command of the round goes out, so that commands come while
    // frames are applied but never faster than the worker can serve them.
    constexpr int32 WantedResults = 60;
    const double Deadline = FPlatformTime::Seconds() + 120.0;
    for (int32 Frame = 0; (Frame < 300 || NumResults < WantedResults) && FPlatformTime::Seconds() < Deadline; ++Frame)
    {
        NextFrame();
        if (NumResults >= (NumCommands + 1) * 5)
        {
            switch (NumCommands++ % 6)
            {
            case 0: Worker->SetTermTheme(Theme, 1.0f); break;
            case 1: Worker->SetFontSize(12 + (NumCommands % 3) * 4, 1.0f); break;
            case 2: Worker->LoadFont(FName(TEXT("EXTRA")), FontPath); break;
            case 3: Worker->ResetFontAtlas(); break;
            case 4:
                Worker->SetSpecialScreenMode(NumCommands % 12 < 6 ? EQuorvinSpecialScreenMode::ReverseVideo
                                                                  : EQuorvinSpecialScreenMode::None);
                break;
            default:
            {
                TSharedPtr<FQVGlyphDump> Dump = MakeShared<FQVGlyphDump>();
                Dump->bDefaultFont = true;
                Worker->RequestGlyphDump(Dump);
                break;
            }
            }
        }
        Worker->EnqueueHoverPosition(FIntPoint(Frame % Columns, Frame % Rows));

        const FIntPoint CellSize = Worker->GetCellSize();
        if (CellSize.X > 0 && CellSize.Y > 0)
        {
            for (int32 Y = 0; Y < Rows - 1; ++Y)
            {
                Worker->EnqueuePayload(Paint(10 + Y, Frame % Columns, Y, 'A' + Frame % 26));
            }
            if (Frame % 7 == 0)
            {
                Worker->EnqueuePayload(LayerOp(10, Frame % 14 == 0 ? EQuorvinCellBufferOperation::HideLayer
                                                                   : EQuorvinCellBufferOperation::ShowLayer));
            }
            Worker->SubmitFrame(Metrics(CellSize));
            ++NumSubmitted;
        }

        Worker->ConsumeThemeChanged(true);
        Worker->ConsumeFontSizeChanged(true);
        Worker->ConsumeRedrawRequest();
        if (Worker->ConsumeHoveredCellChanged(true))
        {
            Worker->GetHoveredCell();
        }
        TSharedPtr<FQVRenderData> Result;
        Worker->GetFrameResult(Result);
        if (Result.IsValid())
        {
            ++NumResults;
            ASSERT_TRUE(Result->BackgroundColors.IsValid());
            EXPECT_EQ(Result->BackgroundColors->Width, Columns);
            EXPECT_EQ(Result->BackgroundColors->Height, Rows);
        }
        FQVDebugStats::Load(Stats->DrawPayloadsTime);
        FQVDebugStats::Load(Stats->NumWorkerThreadDroppedFrames);
        FPlatformProcess::Sleep(0.001f);
    }
    bStopProducer.store(true);
    Producer.join();
    EXPECT_GT(NumSubmitted, 0);
    EXPECT_GE(NumResults, WantedResults);
    EXPECT_GE(NumCommands, 6) << "every kind of command went out while frames were applied";

    // Shut down with every queue holding work. The first batch has a marker and may be applied
    // before the stop; the second has none and must never be applied.
    NextFrame();
    for (int32 Index = 0; Index < 500; ++Index)
    {
        Worker->EnqueuePayload(HookedPaint(20, Index % Columns, Index % Rows));
    }
    Worker->SubmitFrame(Metrics(Worker->GetCellSize()));
    std::atomic<bool> bUnmarkedApplied{false};
    NextFrame();
    for (int32 Index = 0; Index < 500; ++Index)
    {
        TSharedRef<FQVHookedPayload> Payload = HookedPaint(21, Index % Columns, Index % Rows);
        Payload->OnApply = [&bUnmarkedApplied] { bUnmarkedApplied.store(true); };
        Worker->EnqueuePayload(Payload);
    }
    Worker->SetTermTheme(Theme, 1.0f);
    Worker->SetFontSize(20, 1.0f);
    Worker->EnqueueHoverPosition(FIntPoint(1, 1));
    Worker->RequestGlyphDump(MakeShared<FQVGlyphDump>());

    // The reset returns once the thread has ended. Every queued payload is released with the
    // worker, so none is left that could be applied after the shutdown.
    Worker.Reset();
    EXPECT_FALSE(bUnmarkedApplied.load());
    EXPECT_EQ(FQVHookedPayload::NumAlive.load(), 0) << "every queued payload is released";
}

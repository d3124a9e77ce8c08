// A free-running screen worker given frames at sizes its cell buffer takes and at sizes it refuses,
// while the game thread takes the results: every result claims the size of its own pixel buffers.

#include "CellBuffer/QVPixelBuffer.h"
#include "CellBuffer/QuorvinCellBuffer.h"
#include "Debug/QVDebugStats.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "Support/QVTestWorkers.h"
#include "Support/ScreenWorkerTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>

using namespace QVScreenWorkerTest;

TEST(ScreenWorkerRefusedSize, ResultsTakenWhileSizesAreRefusedClaimTheirBuffersSize)
{
    const TSharedPtr<FQVScreenWorker> Worker = FQVScreenWorker::Create(FQuorvinID(RootID), TSharedPtr<FQVDebugStats>());
    Worker->SetTermTheme(MakeTheme(16), 1.0f, 1);
    // Waiting for the theme to be applied makes GetCellSize return the theme font's cells, so the
    // submitted metrics carry a cell size the worker takes.
    ASSERT_TRUE(QVWaitFor([&Worker] { return Worker->GetAppliedThemeSequence() == 1; }));

    // Two sizes within FQuorvinCellBuffer::MaxSize and two past it, one in each axis.
    const FIntPoint Sizes[] = {FIntPoint(Columns, Rows), FIntPoint(FQuorvinCellBuffer::MaxSize + 1, Rows),
                               FIntPoint(Columns + 2, Rows + 1), FIntPoint(Columns, FQuorvinCellBuffer::MaxSize + 3)};
    TSet<FIntPoint> Claimed;
    int32 NumResults = 0;
    const double Deadline = FPlatformTime::Seconds() + 60.0;
    // At least 200 frames and at least 20 results, but never past the 60-second deadline; too few
    // results then fail the check after the loop.
    for (int32 Frame = 0; (Frame < 200 || NumResults < 20) && FPlatformTime::Seconds() < Deadline; ++Frame)
    {
        NextFrame();
        Worker->EnqueuePayload(Paint(10, Frame % Columns, Frame % Rows, 'A' + Frame % 26));
        // (Frame / 3) % 4 keeps each size for three frames in a row: frames 0 to 2 use Sizes[0], 3
        // to 5 use Sizes[1], and frame 12 starts over.
        Worker->SubmitFrame(Metrics(Worker->GetCellSize(), Sizes[(Frame / 3) % std::size(Sizes)]));

        TSharedPtr<FQVRenderData> Result;
        // The result is taken without waiting, so it may be from an earlier frame; it is checked
        // against its own claimed size, not the one just submitted.
        Worker->GetFrameResult(Result);
        if (Result.IsValid())
        {
            ++NumResults;
            const FIntPoint Size = Result->Metrics.TermSize;
            Claimed.Add(Size);
            for (const TSharedPtr<FQVPixelBuffer>& Buffer : {Result->ForegroundColors, Result->BackgroundColors,
                                                             Result->GlyphHeaders, Result->GlyphCoords})
            {
                ASSERT_TRUE(Buffer.IsValid());
                ASSERT_EQ(FIntPoint(Buffer->Width, Buffer->Height), Size) << "frame " << Frame;
            }
        }
        FPlatformProcess::Sleep(0.001f);
    }
    EXPECT_GE(NumResults, 20);
    // Only sizes the buffer takes are ever claimed.
    for (const FIntPoint& Size : Claimed)
    {
        EXPECT_LE(Size.X, FQuorvinCellBuffer::MaxSize);
        EXPECT_LE(Size.Y, FQuorvinCellBuffer::MaxSize);
    }
}

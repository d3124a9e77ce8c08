// The screen worker, run one iteration at a time on its real thread: frame markers and the cell-size
// handshake, late and stale payloads, commands, hover, the frame-result hand-over, console lines.

#include "Async/TaskGraphInterfaces.h"
#include "CellBuffer/Payloads/QVCellSnapshotPayload.h"
#include "CellBuffer/QVCellSnapshot.h"
#include "CellBuffer/QVGlyphDump.h"
#include "CellBuffer/QVPixelBuffer.h"
#include "CoreGlobals.h"
#include "Debug/QVDebugStats.h"
#include "Logging/LogCapture.h"
#include "ScreenObjects/QVScreenWorker.h"
#include "Support/QVRecordingScreenObject.h"
#include "Support/ScreenWorkerTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace QVScreenWorkerTest;

namespace
{
using ERunMode = FQVScreenWorker::ERunMode;

class ScreenWorker : public ::testing::Test
{
protected:
    virtual void SetUp() override
    {
        Stats = MakeShared<FQVDebugStats>();
        Worker = FQVScreenWorker::Create(FQuorvinID(RootID), Stats, ERunMode::Stepped);
        NextFrame();
        Worker->SetTermTheme(MakeTheme(), 1.0f);
        ASSERT_TRUE(Worker->Step());
        CellSize = Worker->GetCellSize();
        ASSERT_GT(CellSize.X, 0);
        ASSERT_GT(CellSize.Y, 0);
        ASSERT_TRUE(Worker->ConsumeThemeChanged(true));
        ASSERT_TRUE(Worker->ConsumeFontSizeChanged(true));
        Take();
    }

    virtual void TearDown() override { Worker.Reset(); }

    /** The stored frame result, taken; null when none was stored. */
    TSharedPtr<FQVRenderData> Take()
    {
        TSharedPtr<FQVRenderData> Out;
        Worker->GetFrameResult(Out);
        return Out;
    }

    /** Starts a new frame and queues Payloads in it. */
    uint64 Draw(std::initializer_list<TSharedRef<FQVCellBufferPayload>> Payloads)
    {
        const uint64 Frame = NextFrame();
        for (const TSharedRef<FQVCellBufferPayload>& Payload : Payloads)
        {
            Worker->EnqueuePayload(Payload);
        }
        return Frame;
    }

    void Submit() { Worker->SubmitFrame(Metrics(CellSize)); }

    /** Draws Payloads in a new frame, submits it, runs one iteration and takes the result. */
    TSharedPtr<FQVRenderData> DrawFrame(std::initializer_list<TSharedRef<FQVCellBufferPayload>> Payloads)
    {
        Draw(Payloads);
        Submit();
        EXPECT_TRUE(Worker->Step());
        return Take();
    }

    int32 WorkerDroppedFrames() const { return FQVDebugStats::Load(Stats->NumWorkerThreadDroppedFrames); }

    TSharedPtr<FQVDebugStats> Stats;
    TSharedPtr<FQVScreenWorker> Worker;
    FIntPoint CellSize;
};
} // namespace

TEST_F(ScreenWorker, AppliesPayloadsUpToTheMarkerAndKeepsLaterFramesQueued)
{
    const uint64 First = Draw({Paint(10, 0, 0)});
    Submit();
    Draw({Paint(11, 1, 0)}); // no marker yet
    ASSERT_TRUE(Worker->Step());
    TSharedPtr<FQVRenderData> Result = Take();
    ASSERT_TRUE(Result.IsValid());
    EXPECT_EQ(Result->Frame, First);
    EXPECT_EQ(Result->Metrics, Metrics(CellSize));
    EXPECT_EQ(Row(*Result), "#.......");
    EXPECT_FALSE(Worker->DidLastStepPauseItself()) << "a payload is still queued";

    const uint64 Second = GFrameCounter.load();
    Submit();
    ASSERT_TRUE(Worker->Step());
    Result = Take();
    ASSERT_TRUE(Result.IsValid());
    EXPECT_EQ(Result->Frame, Second);
    EXPECT_EQ(Row(*Result), "##......");
    EXPECT_TRUE(Worker->DidLastStepPauseItself());

    // A frame without payloads sends no marker, and nothing changes.
    NextFrame();
    Submit();
    ASSERT_TRUE(Worker->Step());
    EXPECT_FALSE(Take().IsValid());
    EXPECT_FALSE(Worker->ConsumeRedrawRequest());
    EXPECT_EQ(WorkerDroppedFrames(), 0);
}

TEST_F(ScreenWorker, OvertakenFramesAreDiscardedOnceEachButTheirLayerOperationsApply)
{
    ASSERT_TRUE(DrawFrame({Paint(10, 0, 0)}).IsValid());

    Draw({LayerOp(10, EQuorvinCellBufferOperation::HideLayer), Paint(11, 1, 0), Paint(12, 2, 0)});
    Submit();
    Draw({Paint(13, 3, 0)});
    Submit();
    const uint64 Newest = Draw({Paint(14, 4, 0)});
    Submit();
    ASSERT_TRUE(Worker->Step());

    const TSharedPtr<FQVRenderData> Result = Take();
    ASSERT_TRUE(Result.IsValid());
    EXPECT_EQ(Result->Frame, Newest);
    // Cell 0 hidden by the older frame's layer operation; 1 to 3 discarded as late.
    EXPECT_EQ(Row(*Result), "....#...");
    EXPECT_EQ(WorkerDroppedFrames(), 2);
    EXPECT_TRUE(Worker->ConsumeRedrawRequest());
    EXPECT_FALSE(Worker->ConsumeRedrawRequest());
    EXPECT_TRUE(Worker->DidLastStepPauseItself());
}

TEST_F(ScreenWorker, ThemeChangeClearsTheBufferAndSkipsPayloadsOfEarlierFrames)
{
    TSharedPtr<FQVRenderData> Result = DrawFrame({Paint(9, 5, 0)});
    ASSERT_TRUE(Result.IsValid());
    EXPECT_EQ(Row(*Result), ".....#..");

    Draw({Paint(10, 0, 0)});
    Submit();
    NextFrame(); // the theme is set in the next frame, before the worker runs
    Worker->SetTermTheme(MakeTheme(), 1.0f);
    Worker->EnqueuePayload(Paint(11, 1, 0)); // drawn in the theme's own frame
    ASSERT_TRUE(Worker->Step());
    EXPECT_TRUE(Worker->ConsumeThemeChanged(true));
    EXPECT_FALSE(Worker->ConsumeThemeChanged(true));
    EXPECT_EQ(Worker->GetCellSize(), CellSize);

    Submit();
    ASSERT_TRUE(Worker->Step());
    Result = Take();
    ASSERT_TRUE(Result.IsValid());
    EXPECT_EQ(Row(*Result), ".#......");
    // Drawn for the old theme is not late: no redraw, no dropped frame.
    EXPECT_FALSE(Worker->ConsumeRedrawRequest());
    EXPECT_EQ(WorkerDroppedFrames(), 0);

    // A theme and a frame in the same iteration: the command runs first, so the frame's payloads
    // are drawn on the cleared buffer instead of being wiped by it.
    Draw({Paint(12, 2, 0)});
    Worker->SetTermTheme(MakeTheme(), 1.0f);
    Submit();
    ASSERT_TRUE(Worker->Step());
    EXPECT_TRUE(Worker->ConsumeThemeChanged(true));
    Result = Take();
    ASSERT_TRUE(Result.IsValid());
    EXPECT_EQ(Row(*Result), "..#.....");
}

TEST_F(ScreenWorker, RefusedMarkerKeepsPayloadsAndAsksForARedraw)
{
    const struct
    {
        const char* Name;
        FIntPoint CellSizeDelta;
        FIntPoint TermSize;
    } Cases[] = {
        {"other cell width", FIntPoint(1, 0), FIntPoint(Columns, Rows)},
        {"other cell height", FIntPoint(0, -1), FIntPoint(Columns, Rows)},
        {"no columns", FIntPoint(0, 0), FIntPoint(0, Rows)},
        {"no rows", FIntPoint(0, 0), FIntPoint(Columns, 0)},
        {"negative columns", FIntPoint(0, 0), FIntPoint(-Columns, Rows)},
        {"negative rows", FIntPoint(0, 0), FIntPoint(Columns, -1)},
    };
    int32 ExpectedDropped = 0;
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Draw({Paint(10, 0, 0)});
        Worker->SubmitFrame(Metrics(CellSize + Case.CellSizeDelta, Case.TermSize));
        ASSERT_TRUE(Worker->Step());
        EXPECT_FALSE(Take().IsValid());
        EXPECT_TRUE(Worker->ConsumeRedrawRequest()) << "the waiting payloads would be stranded";
        EXPECT_FALSE(Worker->DidLastStepPauseItself());

        // The redraw's frame matches: the waiting payload is late and dropped, the new one drawn.
        const TSharedPtr<FQVRenderData> Result = DrawFrame({Paint(11, 1, 0)});
        ASSERT_TRUE(Result.IsValid());
        EXPECT_EQ(Row(*Result), ".#......");
        EXPECT_EQ(WorkerDroppedFrames(), ++ExpectedDropped);
        EXPECT_TRUE(Worker->DidLastStepPauseItself());
        Worker->ConsumeRedrawRequest();
    }
}

TEST_F(ScreenWorker, FontSizeChangePublishesTheNewCellSizeAndRefusesTheOldLayout)
{
    const int32 OldFontSize = Worker->GetFontSize();
    EXPECT_EQ(OldFontSize, 16);
    Draw({Paint(10, 0, 0)});
    Submit(); // laid out with the old cell size
    Worker->SetFontSize(32, 1.0f);
    EXPECT_TRUE(Worker->HasCommandsInFlight()) << "asked for, not applied";
    ASSERT_TRUE(Worker->Step());
    EXPECT_FALSE(Worker->HasCommandsInFlight());
    EXPECT_TRUE(Worker->ConsumeFontSizeChanged(true));
    EXPECT_EQ(Worker->GetFontSize(), 32);
    const FIntPoint NewCellSize = Worker->GetCellSize();
    EXPECT_GT(NewCellSize.Y, CellSize.Y);
    EXPECT_FALSE(Take().IsValid());

    CellSize = NewCellSize;
    const TSharedPtr<FQVRenderData> Result = DrawFrame({Paint(11, 1, 0)});
    ASSERT_TRUE(Result.IsValid());
    EXPECT_EQ(Result->Metrics.CellSize, NewCellSize);
    EXPECT_EQ(Row(*Result), ".#......");
}

TEST_F(ScreenWorker, InvalidThemeAndFontSizeCommandsAreIgnored)
{
    FQuorvinTheme NoFont = MakeTheme();
    NoFont.Font = nullptr;
    FQuorvinTheme NoSize = MakeTheme();
    NoSize.DefaultFontSize = 0;
    Worker->SetTermTheme(NoFont, 1.0f);
    Worker->SetTermTheme(NoSize, 1.0f);
    Worker->SetFontSize(0, 1.0f);
    ASSERT_TRUE(Worker->Step());
    EXPECT_FALSE(Worker->ConsumeThemeChanged(false));
    EXPECT_FALSE(Worker->ConsumeFontSizeChanged(false));
    EXPECT_EQ(Worker->GetFontSize(), 16);
    EXPECT_TRUE(Worker->DidLastStepPauseItself());
}

TEST_F(ScreenWorker, FrameResultIsHandedOverOnceAndKeepsReplacedAtlasPages)
{
    Draw({Paint(10, 0, 0, 'Q')}); // a glyph new to the atlas: the result carries pages
    Submit();
    ASSERT_TRUE(Worker->Step());
    Draw({Paint(11, 1, 0, 'Q')}); // the same glyph: no atlas change of its own
    Submit();
    ASSERT_TRUE(Worker->Step());

    TSharedPtr<FQVRenderData> Result = Take();
    ASSERT_TRUE(Result.IsValid());
    EXPECT_EQ(Row(*Result), "##......");
    EXPECT_EQ(FQVDebugStats::Load(Stats->NumGameThreadDroppedFrames), 1);
    EXPECT_GT(Result->FontAtlasPages.Num(), 0) << "the replaced result's pages move to the newer one";
    ASSERT_TRUE(Result->ForegroundColors.IsValid() && Result->GlyphHeaders.IsValid() && Result->GlyphCoords.IsValid() &&
                Result->ExtraCellData.IsValid() && Result->Rectangles.IsValid());

    // Taken once: a second call leaves its argument as it was.
    const TSharedPtr<FQVRenderData> Sentinel = MakeShared<FQVRenderData>();
    TSharedPtr<FQVRenderData> Out = Sentinel;
    Worker->GetFrameResult(Out);
    EXPECT_EQ(Out.Get(), Sentinel.Get());

    // A result taken in time carries no pages when the atlas did not change.
    Result = DrawFrame({Paint(12, 2, 0, 'Q')});
    ASSERT_TRUE(Result.IsValid());
    EXPECT_EQ(Result->FontAtlasPages.Num(), 0);
    EXPECT_EQ(FQVDebugStats::Load(Stats->NumGameThreadDroppedFrames), 1);
}

TEST_F(ScreenWorker, ResultBuffersArePrivateCopies)
{
    const TSharedPtr<FQVRenderData> First = DrawFrame({Paint(10, 0, 0)});
    ASSERT_TRUE(First.IsValid());
    const TSharedPtr<FQVRenderData> Second = DrawFrame({Paint(11, 1, 0)});
    ASSERT_TRUE(Second.IsValid());
    EXPECT_NE(First->BackgroundColors.Get(), Second->BackgroundColors.Get());
    // The worker went on drawing into its own buffers; the first copy still shows its own frame.
    EXPECT_EQ(Row(*First), "#.......");
    EXPECT_EQ(Row(*Second), "##......");
}

TEST_F(ScreenWorker, IdleIterationBuildsNoResult)
{
    ASSERT_TRUE(DrawFrame({Paint(10, 0, 0)}).IsValid());
    FQVDebugStats::Store(Stats->ProcessBufferTime, -1.0f);
    ASSERT_TRUE(Worker->Step());
    EXPECT_FALSE(Take().IsValid());
    EXPECT_EQ(FQVDebugStats::Load(Stats->ProcessBufferTime), -1.0f) << "no flatten work, no copies";
    EXPECT_TRUE(Worker->DidLastStepPauseItself());
}

TEST_F(ScreenWorker, HoveredCellFollowsWhatTheCellShows)
{
    Draw({Paint(10, 2, 1, 'A')});
    Submit();
    Worker->EnqueueHoverPosition(FIntPoint(2, 1));
    ASSERT_TRUE(Worker->Step());
    EXPECT_TRUE(Worker->ConsumeHoveredCellChanged(false));
    EXPECT_TRUE(Worker->ConsumeHoveredCellChanged(true));
    EXPECT_FALSE(Worker->ConsumeHoveredCellChanged(true));
    EXPECT_EQ(Worker->GetHoveredCell().Glyph, 'A');

    // The glyph changes under a resting mouse.
    DrawFrame({Paint(10, 2, 1, 'B')});
    EXPECT_TRUE(Worker->ConsumeHoveredCellChanged(true));
    EXPECT_EQ(Worker->GetHoveredCell().Glyph, 'B');

    // Another object's cell that looks the same, on a layer in front: only owner and z-index differ.
    TSharedRef<FQVSetCellsPayload> Front = Paint(12, 2, 1, 'B');
    Front->Cells[0].Cell.ZIndex = 5;
    DrawFrame({Front});
    EXPECT_FALSE(Worker->ConsumeHoveredCellChanged(true));
    EXPECT_EQ(Worker->GetHoveredCell().ScreenObjectID, FQuorvinID(10));

    // The mouse leaves.
    Worker->EnqueueHoverPosition(FIntPoint(-1, -1));
    ASSERT_TRUE(Worker->Step());
    EXPECT_TRUE(Worker->ConsumeHoveredCellChanged(true));
    EXPECT_TRUE(Worker->GetHoveredCell().bEmpty);

    // Positions off the terminal show nothing.
    for (const FIntPoint& Off : {FIntPoint(-7, 1), FIntPoint(2, -1), FIntPoint(Columns, 1), FIntPoint(2, Rows),
                                 FIntPoint(MAX_int32, MAX_int32), FIntPoint(MIN_int32, MIN_int32)})
    {
        Worker->EnqueueHoverPosition(FIntPoint(2, 1));
        Worker->EnqueueHoverPosition(Off); // the newest position wins
        ASSERT_TRUE(Worker->Step());
        EXPECT_FALSE(Worker->ConsumeHoveredCellChanged(true)) << Off.X << ", " << Off.Y;
        EXPECT_TRUE(Worker->GetHoveredCell().bEmpty);
    }
}

TEST_F(ScreenWorker, PayloadEnqueuedFromTheWorkerThreadIsReleased)
{
    const TSharedRef<FQVSetCellsPayload> Inner = Paint(11, 1, 0);
    const TSharedRef<FQVHookedPayload> Outer = HookedPaint(10, 0, 0);
    Outer->OnApply = [this, Inner] { Worker->EnqueuePayload(Inner); };
    TSharedPtr<FQVRenderData> Result = DrawFrame({Outer});
    ASSERT_TRUE(Result.IsValid());
    EXPECT_EQ(Row(*Result), "#.......");
    EXPECT_EQ(Inner->FrameNumber, 0u) << "never stamped nor queued";

    Result = DrawFrame({Paint(12, 2, 0)});
    ASSERT_TRUE(Result.IsValid());
    EXPECT_EQ(Row(*Result), "#.#.....");
    Outer->OnApply = nullptr;
}

TEST_F(ScreenWorker, RequestsOffTheGameThreadAreDropped)
{
    const TSharedPtr<FQVGlyphDump> Dump = MakeShared<FQVGlyphDump>();
    Dump->bCodePage437 = true;
    const FQuorvinTheme Theme = MakeTheme(24);
    const uint64 Frame = NextFrame();
    const TSharedRef<FQVSetCellsPayload> FromThread = Paint(10, 0, 0);
    std::thread Other([&] {
        Worker->SetTermTheme(Theme, 1.0f);
        Worker->SetFontSize(40, 1.0f);
        Worker->SetSpecialScreenMode(EQuorvinSpecialScreenMode::ReverseVideo);
        Worker->LoadFont(FName(TEXT("EXTRA")), FString(QV_CONTENT_DIR) + TEXT("/Fonts/DejaVuSansMono.ttf"));
        Worker->ResetFontAtlas();
        Worker->EnqueueHoverPosition(FIntPoint(0, 0));
        Worker->RequestGlyphDump(Dump);
        // Payloads are the one request any thread may make.
        Worker->EnqueuePayload(FromThread);
        Worker->SubmitFrame(Metrics(CellSize)); // sends no marker, though a payload waits
    });
    Other.join();
    ASSERT_TRUE(Worker->Step());
    EXPECT_FALSE(Take().IsValid()) << "no marker from the other thread";
    EXPECT_EQ(FromThread->FrameNumber, Frame);

    Submit();
    ASSERT_TRUE(Worker->Step());
    const TSharedPtr<FQVRenderData> Result = Take();
    ASSERT_TRUE(Result.IsValid());
    EXPECT_EQ(Row(*Result), "#.......");
    EXPECT_FALSE(Worker->ConsumeThemeChanged(false));
    EXPECT_FALSE(Worker->ConsumeFontSizeChanged(false));
    EXPECT_FALSE(Worker->ConsumeHoveredCellChanged(false));
    EXPECT_EQ(Worker->GetFontSize(), 16);
    EXPECT_TRUE(Dump->Lines.IsEmpty());
}

TEST_F(ScreenWorker, GlyphDumpIsServedByTheNextIteration)
{
    const TSharedPtr<FQVGlyphDump> Dump = MakeShared<FQVGlyphDump>();
    Dump->bCodePage437 = true;
    Worker->RequestGlyphDump(Dump);
    Worker->RequestGlyphDump(nullptr);
    EXPECT_TRUE(Dump->Lines.IsEmpty());
    ASSERT_TRUE(Worker->Step());
    EXPECT_FALSE(Dump->Lines.IsEmpty());
    EXPECT_TRUE(Worker->DidLastStepPauseItself()) << "glyph dumps do not keep the worker running";
}

TEST_F(ScreenWorker, SpecialScreenModeRedrawsEveryCell)
{
    ASSERT_TRUE(DrawFrame({Paint(10, 0, 0)}).IsValid());
    Worker->SetSpecialScreenMode(EQuorvinSpecialScreenMode::ReverseVideo);
    ASSERT_TRUE(Worker->Step());
    const TSharedPtr<FQVRenderData> Result = Take();
    ASSERT_TRUE(Result.IsValid()) << "a mode change recomposites without any payload";
    EXPECT_EQ(Row(*Result), "#.......");
}

TEST_F(ScreenWorker, FontCommandsReachTheTerminalsConsole)
{
    UQVRecordingScreenObject* Listener = NewObject<UQVRecordingScreenObject>();
    Listener->AddToRoot();
    Listener->SetRootID(FQuorvinID(RootID));
    Listener->HookIntoConsole();

    Worker->LoadFont(FName(TEXT("EXTRA")), FString(QV_CONTENT_DIR) + TEXT("/Fonts/DejaVuSansMono.ttf"));
    Worker->LoadFont(FName(TEXT("NOTHING")), FString());
    ASSERT_TRUE(Worker->Step());
    EXPECT_TRUE(Worker->ConsumeFontSizeChanged(true));
    EXPECT_EQ(Worker->GetFontSize(), 16);

    Worker->ResetFontAtlas();
    ASSERT_TRUE(Worker->Step());
    EXPECT_TRUE(Worker->ConsumeFontSizeChanged(true));

    FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    ASSERT_EQ(Listener->Received.Num(), 2);
    EXPECT_TRUE(Listener->Received[0].String.StartsWith(TEXT("Loaded monospaced font '")));
    EXPECT_TRUE(Listener->Received[1].String.Equals(TEXT("Font Atlas has been reset.")));

    Listener->UnhookFromConsole();
    Listener->RemoveFromRoot();
    CollectGarbage();
}

TEST_F(ScreenWorker, EachStepRunsExactlyOneIterationAndNoneRunsBetweenSteps)
{
    const uint64 Before = Worker->GetCellBufferIteration();
    // Producers do not release a stepped worker: the work waits for the step. An iteration they
    // let run would show in the count, here or after the granted steps below.
    Draw({Paint(10, 0, 0)});
    Submit();
    Worker->EnqueueHoverPosition(FIntPoint(0, 0));
    EXPECT_FALSE(Take().IsValid());
    EXPECT_FALSE(Worker->ConsumeHoveredCellChanged(false));
    EXPECT_EQ(Worker->GetCellBufferIteration(), Before);

    ASSERT_TRUE(Worker->Step());
    EXPECT_EQ(Worker->GetCellBufferIteration(), Before + 1);
    EXPECT_TRUE(Take().IsValid());
    EXPECT_TRUE(Worker->ConsumeHoveredCellChanged(true));
    // Idle steps run and count too, one each.
    for (int32 Index = 0; Index < 3; ++Index)
    {
        ASSERT_TRUE(Worker->Step());
    }
    EXPECT_EQ(Worker->GetCellBufferIteration(), Before + 4);
}

TEST_F(ScreenWorker, MarkerSizesTheBufferAndTheResult)
{
    const FIntPoint Larger(Columns + 4, Rows + 2);
    Draw({Paint(10, 0, 0)});
    Worker->SubmitFrame(Metrics(CellSize, Larger));
    ASSERT_TRUE(Worker->Step());
    const TSharedPtr<FQVRenderData> Result = Take();
    ASSERT_TRUE(Result.IsValid());
    EXPECT_EQ(Result->Metrics.TermSize, Larger);
    for (const TSharedPtr<FQVPixelBuffer>& Buffer :
         {Result->ForegroundColors, Result->BackgroundColors, Result->GlyphHeaders, Result->GlyphCoords,
          Result->ExtraCellData})
    {
        ASSERT_TRUE(Buffer.IsValid());
        EXPECT_EQ(Buffer->Width, Larger.X);
        EXPECT_EQ(Buffer->Height, Larger.Y);
    }
    EXPECT_EQ(Row(*Result), "#.......");
}

// Frames the worker takes in one iteration are applied each at the terminal size it was laid out
// for, in turn: a resize between them empties the buffer after the earlier frames, whose payloads
// (those never dropped as late) neither outlive it nor meet the buffer at the later size.
TEST_F(ScreenWorker, FramesTakenTogetherAreAppliedAtTheSizeEachWasLaidOutFor)
{
    const FIntPoint Tall(Columns, Rows);
    const FIntPoint Short(Columns, 3);
    const auto Kept = [](TSharedRef<FQVSetCellsPayload> Payload)
    {
        Payload->LayerSettings.LayerWriteMode = EQuorvinLayerWriteMode::Overwrite;
        Payload->bDiscardIfLate = false;
        return Payload;
    };
    // A layer that keeps its cells, drawn in three frames: the terminal shrinks and grows back.
    Draw({Kept(Paint(10, 0, 4))});
    Worker->SubmitFrame(Metrics(CellSize, Tall));
    Draw({Kept(Paint(10, 1, 0))});
    Worker->SubmitFrame(Metrics(CellSize, Short));
    Draw({Kept(Paint(10, 2, 0))});
    Worker->SubmitFrame(Metrics(CellSize, Tall));
    ASSERT_TRUE(Worker->Step());
    TSharedPtr<FQVRenderData> Result = Take();
    ASSERT_TRUE(Result.IsValid());
    EXPECT_EQ(Row(*Result, 0), "..#.....");
    EXPECT_EQ(Row(*Result, 4), "........") << "drawn before the shrink emptied the buffer";

    // A read of the cells asked for in a frame before a resize reads that frame's screen.
    ASSERT_TRUE(DrawFrame({Paint(11, 3, 1, 'Q')}).IsValid());
    TSharedPtr<FQVCellSnapshot> Snapshot = MakeShared<FQVCellSnapshot>();
    Draw({MakeShared<FQVCellSnapshotPayload>(Snapshot, FLinearColor::Transparent)});
    Worker->SubmitFrame(Metrics(CellSize, Tall));
    Draw({Paint(11, 0, 0)});
    Worker->SubmitFrame(Metrics(CellSize, Short));
    ASSERT_TRUE(Worker->Step());
    ASSERT_TRUE(Snapshot->bReady.load());
    ASSERT_EQ(FIntPoint(Snapshot->Columns, Snapshot->Rows), Tall);
    EXPECT_EQ(Snapshot->Glyphs[1 * Columns + 3], 'Q');

    // A frame laid out with a cell size the worker no longer has takes no size of its own: its
    // payloads go with the frames before it, and a size the terminal never had empties nothing.
    ASSERT_TRUE(DrawFrame({Kept(Paint(12, 7, 0))}).IsValid());
    Draw({Kept(Paint(13, 5, 0))});
    Worker->SubmitFrame(Metrics(FIntPoint(CellSize.X + 1, CellSize.Y), Short));
    Draw({Paint(14, 6, 0)});
    Worker->SubmitFrame(Metrics(CellSize, Tall));
    ASSERT_TRUE(Worker->Step());
    Result = Take();
    ASSERT_TRUE(Result.IsValid());
    EXPECT_EQ(Row(*Result, 0), ".....###");

    // A payload queued in a frame whose marker was taken already (from another thread, after the
    // frame was submitted) goes with the next marker, at its own frame's size; the buffer then
    // takes the next marker's size even though nothing of that frame was applied after it: no
    // image of the taller terminal is published any more.
    Worker->EnqueuePayload(Kept(Paint(15, 1, 1)));
    NextFrame();
    Worker->SubmitFrame(Metrics(CellSize, Short));
    ASSERT_TRUE(Worker->Step());
    Result = Take();
    EXPECT_TRUE(!Result.IsValid() || Result->Metrics.TermSize == Short) << "an image of the terminal before it shrank";
    Draw({Paint(16, 0, 0)});
    Worker->SubmitFrame(Metrics(CellSize, Short));
    ASSERT_TRUE(Worker->Step());
    Result = Take();
    ASSERT_TRUE(Result.IsValid());
    EXPECT_EQ(Result->Metrics.TermSize, Short);
    EXPECT_EQ(Row(*Result, 1), "........") << "drawn for the taller terminal before it shrank";
}

TEST_F(ScreenWorker, ARefusedSizeKeepsTheBuffersSizeInTheResultAndIsReportedOnce)
{
    const FIntPoint TooWide(FQuorvinCellBuffer::MaxSize + 1, Rows);
    const FString Refusal = TEXT("ERROR :: FQuorvinCellBuffer::Resize() :: 4097 x 6 cells exceeds the largest size");
    FLogCapture Capture;
    /** Paints (X, 0) in a new frame submitted at TermSize; the result of the iteration. */
    const auto PaintAt = [this](int32 X, const FIntPoint& TermSize)
    {
        Draw({Paint(10, X, 0)});
        Worker->SubmitFrame(Metrics(CellSize, TermSize));
        EXPECT_TRUE(Worker->Step());
        return Take();
    };

    // A buffer that never had a size has no cells to show.
    EXPECT_FALSE(PaintAt(0, TooWide).IsValid());
    EXPECT_FALSE(PaintAt(1, TooWide).IsValid());
    EXPECT_EQ(Capture.Count(*Refusal), 1) << "a terminal that stays too large is reported once";

    ASSERT_TRUE(PaintAt(0, FIntPoint(Columns, Rows)).IsValid());
    // Frames at a refused size are laid into the size the buffer kept.
    for (const int32 X : {1, 2})
    {
        SCOPED_TRACE(X);
        const TSharedPtr<FQVRenderData> Result = PaintAt(X, TooWide);
        ASSERT_TRUE(Result.IsValid());
        EXPECT_EQ(Result->Metrics.TermSize, FIntPoint(Columns, Rows));
        EXPECT_EQ(Result->Metrics.CellSize, CellSize);
        for (const TSharedPtr<FQVPixelBuffer>& Buffer : {Result->ForegroundColors, Result->BackgroundColors,
                                                         Result->GlyphHeaders, Result->GlyphCoords, Result->ExtraCellData})
        {
            ASSERT_TRUE(Buffer.IsValid());
            EXPECT_EQ(Buffer->Width, Columns);
            EXPECT_EQ(Buffer->Height, Rows);
        }
        EXPECT_EQ(Row(*Result), X == 1 ? ".#......" : "..#.....");
    }
    EXPECT_EQ(Capture.Count(*Refusal), 2);

    // Once a size was taken, the refused size is reported again when it comes back.
    const FIntPoint Larger(Columns + 1, Rows);
    TSharedPtr<FQVRenderData> Result = PaintAt(0, Larger);
    ASSERT_TRUE(Result.IsValid());
    EXPECT_EQ(Result->Metrics.TermSize, Larger);
    Result = PaintAt(1, TooWide);
    ASSERT_TRUE(Result.IsValid());
    EXPECT_EQ(Result->Metrics.TermSize, Larger);
    EXPECT_EQ(Result->BackgroundColors->Width, Larger.X);
    EXPECT_EQ(Capture.Count(*Refusal), 3);
}

TEST_F(ScreenWorker, ATerminalDraggedLargerWhileRefusedIsReportedOnceUntilASizeIsTaken)
{
    constexpr int32 Largest = FQuorvinCellBuffer::MaxSize;
    const TCHAR* const Refusal = TEXT("ERROR :: FQuorvinCellBuffer::Resize() ::");
    FLogCapture Capture;
    /** The terminal size claimed by the result of a frame submitted at TermSize. */
    const auto ClaimedAt = [this](const FIntPoint& TermSize)
    {
        Draw({Paint(10, 0, 0)});
        Worker->SubmitFrame(Metrics(CellSize, TermSize));
        EXPECT_TRUE(Worker->Step());
        const TSharedPtr<FQVRenderData> Result = Take();
        return Result.IsValid() ? Result->Metrics.TermSize : FIntPoint(-1, -1);
    };

    ASSERT_EQ(ClaimedAt(FIntPoint(Columns, Rows)), FIntPoint(Columns, Rows));
    for (const FIntPoint& TooLarge : {FIntPoint(Largest + 1, Rows), FIntPoint(Largest + 7, Rows),
                                      FIntPoint(Columns, Largest + 1), FIntPoint(Largest + 1, Rows)})
    {
        SCOPED_TRACE(testing::Message() << TooLarge.X << " x " << TooLarge.Y);
        EXPECT_EQ(ClaimedAt(TooLarge), FIntPoint(Columns, Rows));
    }
    EXPECT_EQ(Capture.Count(Refusal), 1);

    // A size taken ends the refusal: the next size above the largest is reported again.
    EXPECT_EQ(ClaimedAt(FIntPoint(Columns + 1, Rows)), FIntPoint(Columns + 1, Rows));
    EXPECT_EQ(ClaimedAt(FIntPoint(Largest + 7, Rows)), FIntPoint(Columns + 1, Rows));
    EXPECT_EQ(Capture.Count(Refusal), 2);
}

TEST_F(ScreenWorker, StopEndsThePayloadLoopAndNothingIsAppliedAfterIt)
{
    FQVHookedPayload::NumApplied.store(0);
    const int32 AliveBefore = FQVHookedPayload::NumAlive.load();
    const uint64 Before = Worker->GetCellBufferIteration();
    {
        const TSharedRef<FQVHookedPayload> Stopper = HookedPaint(10, 0, 0);
        Stopper->OnApply = [this] { Worker->Stop(); };
        Draw({Stopper, HookedPaint(11, 1, 0), HookedPaint(12, 2, 0)});
    }
    Submit();
    ASSERT_TRUE(Worker->Step());
    EXPECT_EQ(FQVHookedPayload::NumApplied.load(), 1) << "the payloads after the stop stay unapplied";
    EXPECT_EQ(Worker->GetCellBufferIteration(), Before) << "an iteration ended by a stop is not counted";
    EXPECT_FALSE(Worker->DidLastStepPauseItself());

    // Requests after the stop are queued and never served.
    Draw({HookedPaint(13, 3, 0)});
    Submit();
    EXPECT_FALSE(Worker->Step()) << "a stopped worker runs no iteration";
    Worker.Reset();
    EXPECT_EQ(FQVHookedPayload::NumApplied.load(), 1);
    EXPECT_EQ(FQVHookedPayload::NumAlive.load(), AliveBefore) << "the queued payloads are released";
}

TEST_F(ScreenWorker, DestroyedWithFullQueuesReleasesEverythingUnapplied)
{
    FQVHookedPayload::NumApplied.store(0);
    const int32 AliveBefore = FQVHookedPayload::NumAlive.load();
    const TSharedPtr<FQVGlyphDump> Dump = MakeShared<FQVGlyphDump>();
    Dump->bCodePage437 = true;
    for (int32 Index = 0; Index < 50; ++Index)
    {
        Draw({HookedPaint(10, Index % Columns, Index % Rows), LayerOp(10, EQuorvinCellBufferOperation::HideLayer)});
        Submit();
    }
    Draw({HookedPaint(11, 0, 0)}); // no marker
    Worker->SetTermTheme(MakeTheme(24), 1.0f);
    Worker->SetFontSize(30, 1.0f);
    Worker->ResetFontAtlas();
    Worker->EnqueueHoverPosition(FIntPoint(1, 1));
    Worker->RequestGlyphDump(Dump);
    EXPECT_GT(FQVHookedPayload::NumAlive.load(), AliveBefore);

    Worker.Reset();
    EXPECT_EQ(FQVHookedPayload::NumApplied.load(), 0);
    EXPECT_EQ(FQVHookedPayload::NumAlive.load(), AliveBefore);
    EXPECT_TRUE(Dump->Lines.IsEmpty());
}

TEST(ScreenWorkerStart, ThreadStartsOnlyOnceTheWorkerIsBuilt)
{
    // Built but not started: no thread, so nothing can run on a partly built worker.
    FQVScreenWorker Unstarted(FQuorvinID(RootID), nullptr, FQVScreenWorker::ERunMode::Stepped);
    EXPECT_FALSE(Unstarted.HasThread());
    EXPECT_FALSE(Unstarted.Step());
    EXPECT_EQ(Unstarted.GetCellSize(), FIntPoint(-1, -1));

    const TSharedPtr<FQVScreenWorker> Started =
        FQVScreenWorker::Create(FQuorvinID(RootID), nullptr, FQVScreenWorker::ERunMode::Stepped);
    EXPECT_TRUE(Started->HasThread());
    EXPECT_EQ(Started->GetCellSize(), FIntPoint(-1, -1)) << "paused until the first step";
    ASSERT_TRUE(Started->Step());
    EXPECT_GT(Started->GetCellSize().X, 0);
    EXPECT_EQ(Started->GetFontSize(), -1) << "no font size until a command sets one";
}

TEST_F(ScreenWorker, TheWorkerKeepsItsThemesFontAliveUntilTheThemeIsReplaced)
{
    // A font that nothing else references: only the worker's theme holds it, across collections.
    FQuorvinTheme Theme = MakeTheme();
    Theme.Font = NewObject<UFont>();
    const TWeakObjectPtr<UFont> Font(Theme.Font);
    Worker->SetTermTheme(Theme, 1.0f);
    Theme.Font = nullptr;
    ASSERT_TRUE(Worker->Step());
    CollectGarbage();
    EXPECT_TRUE(Font.IsValid());

    Worker->SetTermTheme(MakeTheme(), 1.0f);
    ASSERT_TRUE(Worker->Step());
    CollectGarbage();
    EXPECT_FALSE(Font.IsValid());
}

TEST_F(ScreenWorker, PayloadsQueuedWhileAnIterationAppliesWaitForTheNextIteration)
{
    // Each payload, as it is applied, has another thread queue one more of the same frame: an
    // iteration that took whatever keeps arriving would not end before the chain does.
    std::atomic<int32> Chain{0};
    std::function<void()> QueueAnother;
    QueueAnother = [this, &Chain, &QueueAnother] {
        if (Chain.fetch_add(1) >= 50)
        {
            return;
        }
        std::thread([this, &Chain, &QueueAnother] {
            TSharedRef<FQVHookedPayload> Next = HookedPaint(10, Chain.load() % Columns, 1);
            Next->OnApply = QueueAnother;
            Worker->EnqueuePayload(Next);
        }).join();
    };
    FQVHookedPayload::NumApplied.store(0);
    TSharedRef<FQVHookedPayload> First = HookedPaint(10, 0, 0);
    First->OnApply = QueueAnother;
    const uint64 Frame = Draw({First});
    Submit();
    ASSERT_TRUE(Worker->Step());
    EXPECT_EQ(FQVHookedPayload::NumApplied.load(), 1) << "only what was queued when the marker was taken";
    const TSharedPtr<FQVRenderData> Result = Take();
    ASSERT_TRUE(Result.IsValid()) << "the iteration published its frame";
    EXPECT_EQ(Result->Frame, Frame);
    EXPECT_EQ(Worker->GetNumQueuedPayloads(), 1);
    EXPECT_FALSE(Worker->DidLastStepPauseItself()) << "the payload queued meanwhile keeps the worker going";
}

TEST_F(ScreenWorker, IterationsWriteTheirStatisticsAndSetTheTimesAnew)
{
    // Times left from before are replaced, not added to.
    constexpr float Stale = 1.0e9f;
    FQVDebugStats::Store(Stats->ProcessEventsTime, Stale);
    FQVDebugStats::Store(Stats->DrawPayloadsTime, Stale);
    FQVDebugStats::Store(Stats->ProcessBufferTime, Stale);
    Worker->SetSpecialScreenMode(EQuorvinSpecialScreenMode::None);
    // Three cells on one object's layer, two on another's (one of them over the first's).
    TSharedRef<FQVSetCellsPayload> First = Paint(10, 0, 0);
    First->Cells.Append(Paint(10, 1, 0)->Cells);
    First->Cells.Append(Paint(10, 2, 0)->Cells);
    TSharedRef<FQVSetCellsPayload> Second = Paint(11, 2, 0);
    Second->Cells.Append(Paint(11, 3, 1)->Cells);
    ASSERT_TRUE(DrawFrame({First, Second}).IsValid());

    EXPECT_LT(FQVDebugStats::Load(Stats->ProcessEventsTime), Stale);
    EXPECT_LT(FQVDebugStats::Load(Stats->DrawPayloadsTime), Stale);
    EXPECT_LT(FQVDebugStats::Load(Stats->ProcessBufferTime), Stale);
    EXPECT_EQ(FQVDebugStats::Load(Stats->NumLayers), 3) << "the root layer and one per object";
    EXPECT_EQ(FQVDebugStats::Load(Stats->TotalNumCellsAllLayers), 5);
    EXPECT_EQ(FQVDebugStats::Load(Stats->NumOccupiedCells), 4) << "the cells the flattened screen shows";
}

TEST_F(ScreenWorker, HoveredCellNoticesABrightnessChangeAlone)
{
    Draw({Paint(10, 2, 1, 'A')});
    Submit();
    Worker->EnqueueHoverPosition(FIntPoint(2, 1));
    ASSERT_TRUE(Worker->Step());
    ASSERT_TRUE(Worker->ConsumeHoveredCellChanged(true));

    TSharedRef<FQVSetCellsPayload> Dimmed = Paint(10, 2, 1, 'A');
    Dimmed->Cells[0].Cell.Brightness = 0.5f;
    DrawFrame({Dimmed});
    EXPECT_TRUE(Worker->ConsumeHoveredCellChanged(true));
    EXPECT_FLOAT_EQ(Worker->GetHoveredCell().Brightness, 0.5f);
}

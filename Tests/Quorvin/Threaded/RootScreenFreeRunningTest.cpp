// A root screen with its own free-running worker thread, driven through the engine loop until its
// theme, a font-size change and its drawing have reached the renderer; then it goes idle.

#include "EngineLoop.h"
#include "RootScreenTestFixture.h"
#include "Support/QVTestWorkers.h"

#include <gtest/gtest.h>

using namespace QVRootScreenTest;

namespace
{
/**
 * One engine frame, then a wait until the worker has taken what the frame sent: it is idle (all
 * taken, published, blocked on its wake-up), or it has completed an iteration that began after the
 * frame. So the frames never outrun the worker, however little of the machine it gets, and a
 * condition needs a fixed number of frames rather than a lucky share of a time budget. The guard
 * only ends a wait that would otherwise never end.
 */
bool FrameInStepWithTheWorker(FEngineLoop& Loop, const FQVScreenWorker& Worker)
{
    const uint64 Before = Worker.GetNumCompletedIterations();
    Loop.Tick(1.0f / 60.0f);
    return QVWaitFor([&Worker, Before] { return Worker.IsIdle() || Worker.GetNumCompletedIterations() >= Before + 2; },
                     300.0);
}

/**
 * Frames in step with the worker until Done holds; false when it does not within MaxFrames. The
 * frames a change needs are few (the worker's answer, the frame laid out with it, the frame the
 * renderer takes): the bound is far above them.
 */
bool RunUntil(FEngineLoop& Loop, const UQuorvinScreen* Screen, const TFunction<bool()>& Done, int32 MaxFrames = 400)
{
    for (int32 Frame = 0; !Done(); ++Frame)
    {
        const TSharedPtr<FQVScreenWorker> Worker = Screen->GetWorker();
        if (Frame >= MaxFrames || !Worker.IsValid() || !FrameInStepWithTheWorker(Loop, *Worker))
        {
            return false;
        }
    }
    return true;
}
} // namespace

/** A widget whose root screen runs its own worker thread, with one child, ticked by an engine loop. */
class RootScreenFreeRunning : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Loop.PreInit(), 0);
        ASSERT_EQ(Loop.Init(), 0);
        Widget = NewObject<UQuorvinWidget>();
        Widget->AddToRoot();
        Widget->TermThemesDataTable = MakeThemesTable();
        Widget->TermThemeName = FName(TEXT("Free"));
        Screen = Widget->CreateRootScreen();
        ASSERT_NE(Screen, nullptr);
        ASSERT_EQ(Screen->GetWorker()->GetRunMode(), FQVScreenWorker::ERunMode::FreeRunning);
        Child = NewObject<UQVRootTestChild>();
        ASSERT_TRUE(Screen->AddScreenObject(Child, 0));
        // The tests read the cells of the frame result the renderer took.
        const_cast<UQuorvinRenderer*>(Screen->GetRenderer())->bKeepFrameResultCopies = true;
    }

    void TearDown() override
    {
        Loop.OnTick.Clear();
        Widget->ReleaseRootScreen();
        Widget->RemoveFromRoot();
        Loop.Exit();
    }

    FEngineLoop Loop;
    UQuorvinWidget* Widget = nullptr;
    UQuorvinScreen* Screen = nullptr;
    UQVRootTestChild* Child = nullptr;
};

TEST_F(RootScreenFreeRunning, ThemeFontSizeAndDrawingReachTheRendererThenTheWorkerPauses)
{
    UQuorvinScreen* Screen = this->Screen;
    Loop.OnTick.AddLambda([Screen](float DeltaSeconds) {
        Screen->RootTick(DeltaSeconds, FIntPoint(Width, Height), EQuorvinFontScalingMode::Fixed);
    });

    const UQuorvinRenderer* Renderer = Screen->GetRenderer();
    const auto Shown = [Renderer, Screen] {
        const TSharedPtr<FQVRenderData>& Taken = Renderer->GetCurrentFrameResult();
        return Taken.IsValid() && Screen->GetTermSize().X > 0 && Taken->Metrics == Screen->GetTermMetrics() &&
               Row(*Taken, 0, 4) == "###.";
    };
    EXPECT_TRUE(RunUntil(Loop, Screen, Shown));
    const FIntPoint FirstCell = Screen->GetCellSize();

    Screen->SetFontSize(30);
    EXPECT_TRUE(RunUntil(Loop, Screen, [&] { return Screen->GetFontSize() == 30 && Screen->GetCellSize() != FirstCell && Shown(); }));
    EXPECT_GT(Screen->GetCellSize().Y, FirstCell.Y);

    // Nothing left to do: the worker pauses itself.
    EXPECT_TRUE(RunUntil(Loop, Screen, [&] { return Screen->GetWorker()->IsPauseRequested(); }));
}

// Theme, colour and font-size changes made while frames flow to a free-running worker: the last
// request wins, every theme sent is confirmed, and the frame the renderer holds is laid out for the
// final cell size.
TEST_F(RootScreenFreeRunning, ChangesMadeWhileFramesFlowConvergeOnTheLastRequest)
{
    UQuorvinScreen* Screen = this->Screen;
    UQVRootTestChild* Child = this->Child;
    Loop.OnTick.AddLambda([Screen, Child](float DeltaSeconds) {
        Child->MarkRenderDirty();
        Screen->RootTick(DeltaSeconds, FIntPoint(Width, Height), EQuorvinFontScalingMode::Fixed);
    });
    const FQuorvinTheme Free = *Screen->TermThemesDataTable->FindRow<FQuorvinTheme>(FName(TEXT("Free")), FString(), false);

    // Each engine frame makes one change; the worker takes them whenever it runs.
    const FLinearColor Colours[] = {FLinearColor::Red, FLinearColor::Green, FLinearColor::Blue};
    for (int32 Step = 0; Step < 60; ++Step)
    {
        switch (Step % 4)
        {
        case 0:
        {
            FQuorvinTheme Theme = Free;
            Theme.BGColor = Colours[Step % 3];
            Screen->SetTermTheme(Theme, Step % 8 == 0);
            break;
        }
        case 1:
            Screen->SetFontSize(12 + Step % 13);
            break;
        case 2:
            Screen->SetTermThemeBackgroundColor(Colours[(Step + 1) % 3]);
            break;
        default:
            Screen->AddFontSize(1);
            break;
        }
        ASSERT_TRUE(FrameInStepWithTheWorker(Loop, *Screen->GetWorker()));
    }
    // Transparent like the table's themes, so that the painted cells still stand out.
    const FLinearColor FinalColour = FLinearColor(0.25f, 0.5f, 0.75f, 0.0f);
    Screen->SetTermThemeBackgroundColor(FinalColour);
    Screen->SetFontSize(20);

    const UQuorvinRenderer* Renderer = Screen->GetRenderer();
    EXPECT_TRUE(RunUntil(Loop, Screen, [&] {
        const TSharedPtr<FQVRenderData>& Taken = Renderer->GetCurrentFrameResult();
        return Screen->GetTermTheme().BGColor == FinalColour && Screen->GetNumThemesAwaitingConfirmation() == 0 &&
               Screen->GetFontSize() == 20 && Taken.IsValid() && Taken->Metrics == Screen->GetTermMetrics() &&
               Row(*Taken, 0, 4) == "###.";
    }));
    EXPECT_FALSE(Screen->IsPendingHardUpdate());
    EXPECT_EQ(Screen->GetNextTermTheme().BGColor, FinalColour) << "nothing else is staged";

}

// The renderer waits for the worker's answer to a frame's drawing and draws the chain it builds
// at once: a change is on screen in the frame that made it. The wait's bound is raised so that
// only the worker's answer ends it, however slowly the worker gets to run here.
TEST_F(RootScreenFreeRunning, AChangeIsDrawnAndPublishedInTheFrameThatMadeIt)
{
    UQuorvinScreen* Screen = this->Screen;
    UQVRootTestChild* Child = this->Child;
    UQuorvinRenderer* Renderer = const_cast<UQuorvinRenderer*>(Screen->GetRenderer());
    uint64 TickFrame = 0;
    uint64 PublishedInTick = 0;
    Loop.OnTick.AddLambda([Screen, Renderer, &TickFrame, &PublishedInTick](float DeltaSeconds) {
        TickFrame = GFrameCounter.load();
        Screen->RootTick(DeltaSeconds, FIntPoint(Width, Height), EQuorvinFontScalingMode::Fixed);
        PublishedInTick = Renderer->GetPublishedDataFrame();
    });
    // Settled: an image is up and no chain is in flight.
    ASSERT_TRUE(RunUntil(Loop, Screen, [&] {
        const TSharedPtr<FQVRenderData>& Taken = Renderer->GetCurrentFrameResult();
        return Taken.IsValid() && Row(*Taken, 0, 4) == "###." && Renderer->GetPublishedDataFrame() > 0 &&
               Renderer->GetProcessingChains().Num() == 0;
    }));
    Renderer->FrameResultWaitSeconds = 300.0;
    for (const int32 Glyph : {'B', 'C', 'D'})
    {
        Child->Glyph = Glyph;
        Child->MarkRenderDirty();
        ASSERT_TRUE(FrameInStepWithTheWorker(Loop, *Screen->GetWorker()));
        EXPECT_EQ(PublishedInTick, TickFrame) << "the image of frame " << TickFrame << " shows that frame's drawing";
        EXPECT_EQ(Renderer->GetProcessingChains().Num(), 0);
    }
}

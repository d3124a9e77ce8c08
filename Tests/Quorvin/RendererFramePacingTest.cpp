// The renderer under a capped frame rate, on a clock the test moves: a frame whose own work
// before the drawing passed its deadline, and what becomes of the image it would draw.

#include "Engine/Engine.h"
#include "Engine/World.h"
#include "EngineLoop.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "Rendering/QVDataTexturePack.h"
#include "Rendering/QVFrameDrawBudget.h"
#include "Rendering/QVRenderChain.h"
#include "RenderingThread.h"
#include "RendererScreenTestFixture.h"

using namespace QVRootScreenTest;

namespace
{
constexpr double Period = 1.0 / 60.0;

class RendererFramePacingTest : public FQVRendererScreenTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Loop.PreInit(), 0);
        ASSERT_EQ(Loop.Init(), 0);
        IConsoleManager::Get().FindConsoleVariable(TEXT("t.MaxFPS"))->Set(60.0f);
        FQVRendererScreenTest::SetUp();
    }

    void OnPublished(UTextureRenderTarget2D*, bool) override
    {
        ++NumPublished;
        // What this drawing cost, as the clock shows it from now on in this frame.
        Extra += DrawingCost;
    }

    void TearDown() override
    {
        FQVRendererScreenTest::TearDown();
        IConsoleManager::Get().FindConsoleVariable(TEXT("t.MaxFPS"))->Set(0.0f);
        Loop.Exit();
    }

    /**
     * One frame starting a period after the last; once the screen's children have ticked, the
     * clock reads WorkSeconds later (the tick's own work, such as a flood of output taken).
     */
    void TimedFrame(double WorkSeconds)
    {
        FrameStart += Period;
        Work = WorkSeconds;
        Extra = 0.0;
        EventsAtFrameStart = Log.Events.Num();
        Frame();
    }

    double Now() const { return FrameStart + Extra + (Log.Events.Num() > EventsAtFrameStart ? Work : 0.0); }

    /** Frames of WorkSeconds each until a new image is published (at most 12); how many, or -1. */
    int32 TimedFramesUntilPublished(double WorkSeconds)
    {
        const int32 Before = NumPublished;
        for (int32 Count = 1; Count <= 12; ++Count)
        {
            TimedFrame(WorkSeconds);
            if (NumPublished > Before)
            {
                return Count;
            }
        }
        return -1;
    }

    FEngineLoop Loop;
    int32 NumPublished = 0;
    double FrameStart = 1000.0;
    double Work = 0.0;
    double Extra = 0.0;
    /** The clock's time a publishing drawing takes. */
    double DrawingCost = 0.0;
    int32 EventsAtFrameStart = 0;
    FScopedTestClock Clock{[this]() { return Now(); }};
};
} // namespace

TEST_F(RendererFramePacingTest, AnImageIsLeftToTheNextFrameOnlyOnceUnderWorkPastTheDeadlineEveryFrame)
{
    UQVRootTestChild* Child = AddChild(TEXT("C"), 1);
    for (int32 Count = 0; Count < 12 && NumPublished == 0; ++Count)
    {
        TimedFrame(0.0);
    }
    ASSERT_GT(NumPublished, 0);
    // With glow a new image is drawn in more than one pass.
    FQuorvinEffectsOptions Options = Screen->GetTermTheme().EffectsOptions;
    Options.bEnableGlowEffect = true;
    Screen->SetEffectsOptions(Options);
    for (int32 Count = 0; Count < 6; ++Count)
    {
        TimedFrame(0.0);
    }
    ASSERT_TRUE(Screen->GetTermTheme().EffectsOptions.bEnableGlowEffect);

    // Every frame's own work ends past its deadline, within its period (a flood on a busy
    // machine): a frame may leave the new image to the next one, which may not leave it again
    // and shows it.
    const double PastDeadline = Period * (FQVFrameDrawBudget::DeadlineShare + 1.0) / 2.0;
    for (const int32 Glyph : {'B', 'C', 'D'})
    {
        const int32 Before = NumPublished;
        Child->Glyph = Glyph;
        Child->MarkRenderDirty();
        int32 Frames = 0;
        while (Frames < 12 && NumPublished == Before)
        {
            TimedFrame(PastDeadline);
            ++Frames;
        }
        EXPECT_LE(Frames, 3) << char(Glyph) << ": one frame for the worker, one that leaves the image, one that shows it";
    }
}

TEST_F(RendererFramePacingTest, OneSlowDrawingLeavesTheImagesOfAnIdleTerminalOnTime)
{
    UQVRootTestChild* Child = AddChild(TEXT("C"), 1);
    ASSERT_GT(TimedFramesUntilPublished(0.0), 0);
    TimedFrame(0.0);

    // One drawing that took two periods (a page fault, a busy machine for a moment).
    Child->Glyph = 'B';
    Child->MarkRenderDirty();
    DrawingCost = 2 * Period;
    ASSERT_GT(TimedFramesUntilPublished(0.0), 0);
    DrawingCost = 0.0;

    // Then keys typed one at a time into an idle terminal, each frame's own work a fifth of its
    // period and its drawing instant: each image shows in the frame after the worker's, as
    // without a period.
    for (const int32 Glyph : {'C', 'D', 'E'})
    {
        Child->Glyph = Glyph;
        Child->MarkRenderDirty();
        EXPECT_EQ(TimedFramesUntilPublished(Period / 5.0), 2) << char(Glyph);
    }
}

TEST_F(RendererFramePacingTest, AnImageLeftToTheNextFrameIsCountedAsADeferredDrawing)
{
    // The run applet holds its output once per image taken or deferred: a left image must count.
    UQVRootTestChild* Child = AddChild(TEXT("C"), 1);
    ASSERT_GT(TimedFramesUntilPublished(0.0), 0);
    TimedFrame(0.0);
    EXPECT_EQ(Renderer->GetNumDrawingsDeferred(), 0) << "frames with room for their drawing defer none";

    // A drawing expected to take most of a period, and a frame whose own work ends past its deadline.
    DrawingCost = Period / 2;
    Child->Glyph = 'B';
    Child->MarkRenderDirty();
    ASSERT_GT(TimedFramesUntilPublished(0.0), 0);
    DrawingCost = 0.0;
    const double PastDeadline = Period * (FQVFrameDrawBudget::DeadlineShare + 1.0) / 2.0;
    Child->Glyph = 'C';
    Child->MarkRenderDirty();
    const int32 Before = NumPublished;
    int32 Frames = 0;
    while (Frames < 12 && Renderer->GetNumDrawingsDeferred() == 0)
    {
        TimedFrame(PastDeadline);
        ++Frames;
    }
    ASSERT_EQ(Renderer->GetNumDrawingsDeferred(), 1);
    EXPECT_EQ(NumPublished, Before) << "the deferring frame shows no new image";
    TimedFrame(PastDeadline);
    EXPECT_EQ(NumPublished, Before + 1) << "the next frame must draw it";
    EXPECT_EQ(Renderer->GetNumDrawingsDeferred(), 1);
}

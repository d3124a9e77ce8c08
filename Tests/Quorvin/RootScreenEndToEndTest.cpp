// A terminal's whole game-thread frame through the engine loop (frame counter, game-thread tasks,
// garbage collection): a root screen with an applet and a child, its real (stepped) worker, and
// the frame results the renderer takes, read as cells.

#include "EngineLoop.h"
#include "RootScreenTestFixture.h"

using namespace QVRootScreenTest;

namespace
{
class RootScreenEndToEnd : public FQVRootScreenTest
{
protected:
    virtual void SetUp() override
    {
        ASSERT_EQ(Loop.PreInit(), 0);
        ASSERT_EQ(Loop.Init(), 0);
        FQVRootScreenTest::SetUp();
        Loop.OnTick.AddLambda([this](float DeltaSeconds) {
            Screen->RootTick(DeltaSeconds, HostSize, EQuorvinFontScalingMode::Fixed);
            if (Worker.IsValid())
            {
                ASSERT_TRUE(Worker->Step());
            }
            CheckTakenResult();
        });
    }

    virtual void TearDown() override
    {
        Loop.OnTick.Clear();
        FQVRootScreenTest::TearDown();
        Loop.Exit();
    }

    /** Engine frames; each runs the terminal's frame and one worker iteration. */
    void Run(int32 Count)
    {
        for (int32 Index = 0; Index < Count; ++Index)
        {
            Loop.Tick(1.0f / 60.0f);
        }
    }

    /** Nothing changes any more: the worker pauses itself and no new result comes. */
    void ExpectIdle()
    {
        Run(3);
        const int32 TakenBeforeIdle = NumTaken;
        Run(5);
        EXPECT_TRUE(Worker->DidLastStepPauseItself());
        EXPECT_EQ(NumTaken, TakenBeforeIdle);
    }

    /**
     * Every result the renderer takes is whole: its buffers have its metrics' size, and once a
     * result laid out with a new cell size was shown, no older layout comes back.
     */
    void CheckTakenResult()
    {
        const UQuorvinRenderer* Renderer = Screen->GetRenderer();
        if (Renderer == nullptr || Renderer->GetNumFrameResultsTaken() == NumTaken)
        {
            return;
        }
        NumTaken = Renderer->GetNumFrameResultsTaken();
        const FQVRenderData& Taken = *Renderer->GetCurrentFrameResult();
        EXPECT_EQ(Taken.BackgroundColors->Width, Taken.Metrics.TermSize.X);
        EXPECT_EQ(Taken.BackgroundColors->Height, Taken.Metrics.TermSize.Y);
        EXPECT_GT(Taken.Frame, LastTakenFrame) << "results come in frame order";
        LastTakenFrame = Taken.Frame;
        if (Taken.Metrics.CellSize != ShownCellSize)
        {
            EXPECT_FALSE(SeenCellSizes.Contains(Taken.Metrics.CellSize)) << "a stale layout came back";
            SeenCellSizes.Add(ShownCellSize);
            ShownCellSize = Taken.Metrics.CellSize;
        }
    }

    FEngineLoop Loop;
    FIntPoint HostSize = FIntPoint(Width, Height);
    int32 NumTaken = 0;
    uint64 LastTakenFrame = 0;
    FIntPoint ShownCellSize = FIntPoint(-1, -1);
    TArray<FIntPoint> SeenCellSizes;
};
} // namespace

TEST_F(RootScreenEndToEnd, AppletAndChildDrawThroughTheirFiltersFrameAfterFrame)
{
    UQVPaintApp* App = Cast<UQVPaintApp>(Screen->OpenAppletCmd(TEXT("paint raisered halvered")));
    ASSERT_NE(App, nullptr);
    UQVRootTestChild* Child = AddChild(TEXT("C"), 0, 3);
    Child->Width = 2;
    UQVRootTestChild* Reference = AddChild(TEXT("Ref"), 2, 4);
    Reference->Width = 1;
    Reference->BG = FLinearColor(0.35f, 0.0f, 0.0f, 1.0f);

    Run(10);
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->Metrics.TermSize, FIntPoint(20, 5));
    EXPECT_EQ(Result()->Metrics.CellSize, FIntPoint(10, 20));
    EXPECT_EQ(Row(*Result(), 0, 6), "##....");
    EXPECT_EQ(Row(*Result(), 1, 6), "####..");
    EXPECT_EQ(Row(*Result(), 2, 6), "#.....");
    EXPECT_EQ(Row(*Result(), 3, 6), "......");
    EXPECT_EQ(BackgroundAt(*Result(), 0, 1).R, BackgroundAt(*Result(), 0, 2).R) << "raised, then halved";
    EXPECT_NE(BackgroundAt(*Result(), 0, 0).R, BackgroundAt(*Result(), 0, 1).R) << "the child is not filtered";

    // Moving the child redraws it in its new place; the old cells are gone.
    Child->Row = 3;
    Child->MarkRenderDirty();
    Run(3);
    EXPECT_EQ(Row(*Result(), 0, 6), "......");
    EXPECT_EQ(Row(*Result(), 3, 6), "##....");

    ExpectIdle();
}

TEST_F(RootScreenEndToEnd, ThemeAndFontSizeChangesConvergeWithoutStaleFrames)
{
    AddChild(TEXT("C"), 0);
    ASSERT_TRUE(Screen->LoadTermTheme(FName(TEXT("Free"))));
    Run(6);
    const FIntPoint Cell14 = Screen->GetCellSize();
    ASSERT_GT(Cell14.X, 0);
    EXPECT_EQ(Result()->Metrics.CellSize, Cell14);

    Screen->SetFontSize(28);
    Run(6);
    const FIntPoint Cell28 = Screen->GetCellSize();
    EXPECT_GT(Cell28.Y, Cell14.Y);
    EXPECT_EQ(Screen->GetFontSize(), 28);
    EXPECT_EQ(Screen->GetTermSize(), FIntPoint(FMath::Max(1, Width / Cell28.X), FMath::Max(1, Height / Cell28.Y)));
    EXPECT_EQ(Result()->Metrics, Screen->GetTermMetrics()) << "the shown frame has the new layout";
    EXPECT_EQ(Row(*Result(), 0, 4), "###.");

    // A new theme: its cell size and background arrive together.
    FQuorvinTheme Theme = Screen->GetTermTheme();
    Theme.bForceCellSize = true;
    Theme.ForcedCellSize = FIntPoint(20, 25);
    Theme.BGColor = FLinearColor::Blue;
    Screen->SetTermTheme(Theme, true);
    Run(6);
    EXPECT_EQ(Screen->GetTermTheme().BGColor, FLinearColor::Blue);
    EXPECT_EQ(Result()->Metrics.CellSize, FIntPoint(20, 25));
    EXPECT_EQ(Result()->Metrics.TermSize, FIntPoint(10, 4));
    EXPECT_EQ(Result()->Metrics, Screen->GetTermMetrics());
    EXPECT_EQ(Row(*Result(), 0, 4), "###.");

    ExpectIdle();
}

TEST_F(RootScreenEndToEnd, AClosedAppletIsCollectedAndNotAddedAgain)
{
    UQVPaintApp* App = Cast<UQVPaintApp>(Screen->OpenAppletCmd(TEXT("paint")));
    ASSERT_NE(App, nullptr);
    Run(4);
    EXPECT_EQ(Row(*Result(), 1, 6), "####..");

    FQVModifierKeys Ctrl;
    Ctrl.bLeftCtrl = true;
    EXPECT_TRUE(App->PressKey(FQVKeyEvent(EKeys::C, 0, 0, false, Ctrl)));
    EXPECT_FALSE(Screen->AddScreenObject(App, 0, true));
    TWeakObjectPtr<UQVPaintApp> Weak(App);
    Run(3);
    // The engine loop collects on its schedule, not every frame.
    CollectGarbage();
    EXPECT_FALSE(Weak.IsValid()) << "nothing holds the closed applet";
    EXPECT_EQ(Row(*Result(), 1, 6), "......") << "its layer left the screen";

    UQuorvinApp* Again = Screen->OpenAppletCmd(TEXT("paint"));
    ASSERT_NE(Again, nullptr);
    Run(3);
    EXPECT_EQ(Row(*Result(), 1, 6), "####..");
}

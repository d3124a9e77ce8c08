// A root screen with its own free-running worker thread, driven through the engine loop until its
// theme, a font-size change and its drawing have reached the renderer; then it goes idle.

#include "EngineLoop.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "RootScreenTestFixture.h"

#include <gtest/gtest.h>

using namespace QVRootScreenTest;

namespace
{
/** Engine frames until Done holds or the (generous, sanitizer-sized) deadline passes; true when it held. */
bool RunUntil(FEngineLoop& Loop, const TFunction<bool()>& Done, double Seconds = 60.0)
{
    const double Deadline = FPlatformTime::Seconds() + Seconds;
    while (!Done())
    {
        if (FPlatformTime::Seconds() > Deadline)
        {
            return false;
        }
        Loop.Tick(1.0f / 60.0f);
        FPlatformProcess::Sleep(0.001f);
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
    EXPECT_TRUE(RunUntil(Loop, Shown));
    const FIntPoint FirstCell = Screen->GetCellSize();

    Screen->SetFontSize(30);
    EXPECT_TRUE(RunUntil(Loop, [&] { return Screen->GetFontSize() == 30 && Screen->GetCellSize() != FirstCell && Shown(); }));
    EXPECT_GT(Screen->GetCellSize().Y, FirstCell.Y);

    // Nothing left to do: the worker pauses itself.
    EXPECT_TRUE(RunUntil(Loop, [&] { return Screen->GetWorker()->IsPauseRequested(); }));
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
        Loop.Tick(1.0f / 60.0f);
    }
    // Transparent like the table's themes, so that the painted cells still stand out.
    const FLinearColor FinalColour = FLinearColor(0.25f, 0.5f, 0.75f, 0.0f);
    Screen->SetTermThemeBackgroundColor(FinalColour);
    Screen->SetFontSize(20);

    const UQuorvinRenderer* Renderer = Screen->GetRenderer();
    EXPECT_TRUE(RunUntil(Loop, [&] {
        const TSharedPtr<FQVRenderData>& Taken = Renderer->GetCurrentFrameResult();
        return Screen->GetTermTheme().BGColor == FinalColour && Screen->GetNumThemesAwaitingConfirmation() == 0 &&
               Screen->GetFontSize() == 20 && Taken.IsValid() && Taken->Metrics == Screen->GetTermMetrics() &&
               Row(*Taken, 0, 4) == "###.";
    }));
    EXPECT_FALSE(Screen->IsPendingHardUpdate());
    EXPECT_EQ(Screen->GetNextTermTheme().BGColor, FinalColour) << "nothing else is staged";

}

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

TEST(RootScreenFreeRunning, ThemeFontSizeAndDrawingReachTheRendererThenTheWorkerPauses)
{
    FEngineLoop Loop;
    ASSERT_EQ(Loop.PreInit(), 0);
    ASSERT_EQ(Loop.Init(), 0);

    UQuorvinWidget* Widget = NewObject<UQuorvinWidget>();
    Widget->AddToRoot();
    Widget->ThemesDataTable = MakeThemesTable();
    Widget->TermThemeName = FName(TEXT("Free"));
    UQuorvinScreen* Screen = Widget->CreateRootScreen();
    ASSERT_NE(Screen, nullptr);
    ASSERT_EQ(Screen->GetWorker()->GetRunMode(), FQVScreenWorker::ERunMode::FreeRunning);
    UQVRootTestChild* Child = NewObject<UQVRootTestChild>();
    ASSERT_TRUE(Screen->AddScreenObject(Child, 0));
    Loop.OnTick.AddLambda([Screen](float DeltaSeconds) {
        Screen->RootTick(DeltaSeconds, FIntPoint(Width, Height), EQuorvinFontScalingMode::Fixed);
    });

    UQuorvinRenderer* Renderer = const_cast<UQuorvinRenderer*>(Screen->GetRenderer());
    Renderer->bKeepFrameResultCopies = true;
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

    Loop.OnTick.Clear();
    Widget->ReleaseRootScreen();
    Widget->RemoveFromRoot();
    Loop.Exit();
}

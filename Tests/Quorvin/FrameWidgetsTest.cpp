// The widgets beside the terminal widget: the window manager that takes and gives back the
// player's focus, frame sets played as flip-books, and eye frames that blink.

#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Support/QVWorldViewportFixture.h"
#include "UserWidgets/QVEyeFramesAnimWidget.h"
#include "UserWidgets/QVFramesAnimWidget.h"
#include "UserWidgets/QuorvinWindowManagerWidget.h"
#include "Widgets/Images/SImage.h"
#include "Widgets/SOverlay.h"

namespace
{
// Gives each test a world with a player controller and four transient textures, 4 to 7 pixels
// wide, so a brush's size shows which texture it came from.
class FrameWidgetsTest : public FQVWorldViewportTest
{
protected:
    void SetUp() override
    {
        FQVWorldViewportTest::SetUp();
        Player = World->SpawnActor<APlayerController>();
        for (int32 Index = 0; Index < 4; ++Index)
        {
            Textures.Add(UTexture2D::CreateTransient(4 + Index, 2));
            // Rooting keeps the textures from being garbage collected during the test, and
            // TearDown unroots them before the base fixture tears the world down.
            Textures.Last()->AddToRoot();
        }
    }
    void TearDown() override
    {
        for (UTexture2D* Texture : Textures)
        {
            Texture->RemoveFromRoot();
        }
        FQVWorldViewportTest::TearDown();
    }

    template <typename T>
    T* Make()
    {
        T* Widget = CreateWidget<T>(World, T::StaticClass());
        // Widgets are rooted and kept in Made so garbage collection cannot reclaim them partway
        // through a test.
        Widget->AddToRoot();
        Made.Add(Widget);
        return Widget;
    }

    // Calls NativeTick directly with an empty geometry, so the test sets the elapsed time exactly
    // instead of waiting on the viewport.
    static void Tick(UUserWidget* Widget, float DeltaTime) { Widget->NativeTick(FGeometry(), DeltaTime); }

    /** The visible frame of a stored set; INDEX_NONE when it shows none. */
    static int32 Shown(const UQVFramesAnimWidget* Widget, FName Name)
    {
        const FQuorvinFrameSet* Set = Widget->FindFrameSet(Name);
        // Returns the first visible image, so a missing set or a set whose images are all hidden
        // falls through to INDEX_NONE.
        for (int32 Index = 0; Set != nullptr && Index < Set->Images.Num(); ++Index)
        {
            if (Set->Images[Index]->GetVisibility() == EVisibility::Visible)
            {
                return Index;
            }
        }
        return INDEX_NONE;
    }

    // Non-looping four-frame set named Walk; with the default PlayTime of zero, the first play
    // test shows the last frame held indefinitely.
    FQuorvinFrameSet FourFrames(float PlayTime = 0.0f) const
    {
        FQuorvinFrameSet Set;
        Set.Name = TEXT("Walk");
        Set.Frames = {Textures[0], Textures[1], Textures[2], Textures[3]};
        Set.bLoop = false;
        Set.PlayTime = PlayTime;
        return Set;
    }

    /** The frames shown by Count ticks of 0.025 seconds. */
    static TArray<int32> EyeSteps(UQVEyeFramesAnimWidget* Eyes, int32 Count)
    {
        TArray<int32> Steps;
        for (int32 Index = 0; Index < Count; ++Index)
        {
            Tick(Eyes, 0.025f);
            Steps.Add(Eyes->GetVisibleFrame());
        }
        return Steps;
    }

    UQVEyeFramesAnimWidget* MakeEyes(const TMap<int32, float>& Chances, bool bAuto = true)
    {
        auto* Eyes = Make<UQVEyeFramesAnimWidget>();
        Eyes->EyeFrames = {Textures[0], Textures[1], Textures[2]};
        // The random wait is zeroed, so in these tests blink timing depends only on the elapsed
        // time fed in by Tick.
        Eyes->RandomTimeBetweenBlinks = 0.0f;
        Eyes->BlinkChanceMap = Chances;
        Eyes->bAutoBlink = bAuto;
        // Taking the Slate widget builds the eye images, and keeping the reference in Slate keeps
        // them alive after this call.
        Slate.Add(Eyes->TakeWidget());
        return Eyes;
    }

    APlayerController* Player = nullptr;
    TArray<UTexture2D*> Textures;
    TArray<UUserWidget*> Made;
    TArray<TSharedRef<SWidget>> Slate;
};

TEST_F(FrameWidgetsTest, WindowManagerTakesTheFocusWhenShownAndGivesItBackWhenHidden)
{
    // Starting from game-only input means the cursor and capture changes checked below can only
    // come from the manager.
    Player->SetInputMode(FInputModeGameOnly());
    auto* Manager = Make<UQuorvinWindowManagerWidget>();
    EXPECT_EQ(Manager->GetVisibility(), ESlateVisibility::Hidden);
    Manager->ToggleVisibility();
    EXPECT_EQ(Manager->GetVisibility(), ESlateVisibility::Visible);
    EXPECT_TRUE(Player->bShowMouseCursor);
    // While shown, capture happens only during mouse down so the cursor can work in the window;
    // hiding restores permanent capture.
    EXPECT_EQ(Viewport->GetMouseCaptureMode(), EMouseCaptureMode::CaptureDuringMouseDown);
    Manager->ToggleVisibility();
    // Hiding collapses the manager rather than going back to its first Hidden state.
    EXPECT_EQ(Manager->GetVisibility(), ESlateVisibility::Collapsed);
    EXPECT_FALSE(Player->bShowMouseCursor);
    EXPECT_EQ(Viewport->GetMouseCaptureMode(), EMouseCaptureMode::CapturePermanently_IncludingInitialMouseDown);
}

TEST_F(FrameWidgetsTest, FrameSetPlaysItsFramesThenHoldsTheLastOrStopsShowingAfterItsPlayTime)
{
    auto* Frames = Make<UQVFramesAnimWidget>();
    Frames->AddFrameSet(FourFrames());
    // A set added before TakeWidget is dropped because there is no Slate content to hold it yet.
    EXPECT_EQ(Frames->FindFrameSet(TEXT("Walk")), nullptr) << "no Slate content yet";
    Slate.Add(Frames->TakeWidget());
    // A set with no name, and one with no frames, are both ignored.
    FQuorvinFrameSet Unnamed = FourFrames();
    Unnamed.Name = NAME_None;
    Frames->AddFrameSet(Unnamed);
    FQuorvinFrameSet Empty = FourFrames();
    Empty.Name = TEXT("Empty");
    Empty.Frames.Empty();
    Frames->AddFrameSet(Empty);
    EXPECT_EQ(Frames->FindFrameSet(TEXT("Empty")), nullptr);

    // Once the Slate content exists, Walk is stored stopped, with its overlay hidden.
    Frames->AddFrameSet(FourFrames());
    EXPECT_EQ(Shown(Frames, TEXT("Walk")), INDEX_NONE) << "added stopped";
    EXPECT_EQ(Frames->FindFrameSet(TEXT("Walk"))->SetOverlay->GetVisibility(), EVisibility::Hidden);
    Frames->PlayFrameSet(TEXT("Walk"));
    TArray<int32> Seen{Shown(Frames, TEXT("Walk"))};
    for (int32 Step = 0; Step < 5; ++Step)
    {
        Tick(Frames, 0.25f);
        Seen.Add(Shown(Frames, TEXT("Walk")));
    }
    // Each 0.25 s tick moves on one frame; after frame 3 the non-looping set holds its last frame.
    EXPECT_EQ(Seen, (TArray<int32>{0, 1, 2, 3, 3, 3}));
    // Brush 2 is built from Textures[2], created 6 by 2 in SetUp, so the brush keeps the texture's
    // size.
    EXPECT_EQ(Frames->FindFrameSet(TEXT("Walk"))->Brushes[2]->GetImageSize(), FVector2D(6, 2));

    Frames->StopFrameSet(TEXT("Walk"));
    // Adding under the same name replaces the stored set, this time with a 0.6 s play time.
    Frames->AddFrameSet(FourFrames(0.6f));
    Frames->PlayFrameSet(TEXT("Walk"));
    Seen = {Shown(Frames, TEXT("Walk"))};
    for (int32 Step = 0; Step < 3; ++Step)
    {
        Tick(Frames, 0.25f);
        Seen.Add(Shown(Frames, TEXT("Walk")));
    }
    // Frames 0 to 2 show at 0, 0.25 and 0.5 s; at 0.75 s the 0.6 s play time is over and nothing
    // shows.
    EXPECT_EQ(Seen, (TArray<int32>{0, 1, 2, INDEX_NONE}));

    // Releasing Slate resources discards the stored sets along with the content they lived in.
    Frames->ReleaseSlateResources(true);
    EXPECT_EQ(Frames->FindFrameSet(TEXT("Walk")), nullptr) << "sets are added again after a rebuild";
}

TEST_F(FrameWidgetsTest, PauseResumesWhereItWasAndStopStartsAgain)
{
    auto* Frames = Make<UQVFramesAnimWidget>();
    Slate.Add(Frames->TakeWidget());
    FQuorvinFrameSet Looping = FourFrames();
    Looping.bLoop = true;
    Frames->AddFrameSet(Looping);
    Frames->PlayFrameSet(TEXT("Walk"));
    Tick(Frames, 0.25f);
    Tick(Frames, 0.25f);
    // Two ticks reach frame 2, and while paused that frame stays visible through the next tick.
    Frames->PauseFrameSet(TEXT("Walk"));
    Tick(Frames, 0.25f);
    EXPECT_EQ(Shown(Frames, TEXT("Walk")), 2) << "paused on its frame, still shown";
    Frames->PlayFrameSet(TEXT("Walk"));
    // Frame 2 goes to 3, then wraps to 0 because this set loops.
    Tick(Frames, 0.25f);
    Tick(Frames, 0.25f);
    EXPECT_EQ(Shown(Frames, TEXT("Walk")), 0) << "looped";
    Frames->StopFrameSet(TEXT("Walk"));
    Tick(Frames, 0.25f);
    EXPECT_EQ(Shown(Frames, TEXT("Walk")), INDEX_NONE);
    // Stop resets the position and hides the set, so playing again begins at frame 0.
    Frames->PlayFrameSet(TEXT("Walk"));
    EXPECT_EQ(Shown(Frames, TEXT("Walk")), 0);
}

TEST_F(FrameWidgetsTest, EyesBlinkOnTheirOwnOnceTheMinimumTimeHasPassed)
{
    // A chance of 1.0 for a single blink makes a blink certain as soon as one is allowed.
    UQVEyeFramesAnimWidget* Eyes = MakeEyes({{1, 1.0f}});
    EXPECT_EQ(Eyes->NumImages(), 3);
    EXPECT_EQ(Eyes->GetVisibleFrame(), 0);
    // 2.9 s plus three 0.025 s ticks is 2.975 s, still short of the 3 s minimum.
    Tick(Eyes, 2.9f);
    EXPECT_EQ(EyeSteps(Eyes, 3), (TArray<int32>{0, 0, 0})) << "before 3 seconds";
    // The extra 0.05 s brings the total to 3.025 s, so blinking starts on the next tick.
    Tick(Eyes, 0.05f);
    EXPECT_EQ(EyeSteps(Eyes, 6), (TArray<int32>{1, 2, 1, 0, 0, 0})) << "open, half, closed, half, open";
}

TEST_F(FrameWidgetsTest, BlinkEyesBlinksAtOnceAndMultipleBlinksNeverFollowEachOther)
{
    UQVEyeFramesAnimWidget* Eyes = MakeEyes({{1, 1.0f}}, false);
    // BlinkEyes starts the three blinks at once, without waiting for the minimum time, and with
    // auto blink off the eyes then stay open.
    Eyes->BlinkEyes(3);
    EXPECT_EQ(EyeSteps(Eyes, 13), (TArray<int32>{1, 2, 1, 0, 1, 2, 1, 0, 1, 2, 1, 0, 0}));
    Tick(Eyes, 10.0f);
    EXPECT_EQ(EyeSteps(Eyes, 2), (TArray<int32>{0, 0})) << "no blink of its own";

    UQVEyeFramesAnimWidget* Doubles = MakeEyes({{2, 1.0f}});
    Tick(Doubles, 3.0f);
    EXPECT_EQ(EyeSteps(Doubles, 8), (TArray<int32>{1, 2, 1, 0, 1, 2, 1, 0}));
    Tick(Doubles, 3.0f);
    // A second double blink is refused right after the first, so the eyes stay open.
    EXPECT_EQ(EyeSteps(Doubles, 4), (TArray<int32>{0, 0, 0, 0})) << "a double blink cannot follow a double blink";

    UQVEyeFramesAnimWidget* Single = MakeEyes({{2, 1.0f}, {1, 1.0f}});
    Tick(Single, 3.0f);
    EXPECT_EQ(EyeSteps(Single, 5), (TArray<int32>{1, 2, 1, 0, 0})) << "the smallest count is tried first";
}

TEST_F(FrameWidgetsTest, RebuildKeepsOneImagePerEyeFrameAndOneFrameCannotBlink)
{
    UQVEyeFramesAnimWidget* Eyes = MakeEyes({{1, 1.0f}}, false);
    // Preconstruct and a full Slate rebuild both remake the images from EyeFrames without
    // duplicating them.
    Eyes->NativePreConstruct();
    EXPECT_EQ(Eyes->NumImages(), 3);
    Eyes->ReleaseSlateResources(true);
    Slate.Empty();
    Slate.Add(Eyes->TakeWidget());
    EXPECT_EQ(Eyes->NumImages(), 3);

    Eyes->EyeFrames = {Textures[0]};
    Eyes->NativePreConstruct();
    Eyes->BlinkEyes(1);
    // With a single frame there is nothing to blink through: during the blink no frame is
    // reported, and a second BlinkEyes call shows frame 0 again.
    EXPECT_EQ(EyeSteps(Eyes, 2), (TArray<int32>{INDEX_NONE, INDEX_NONE}));
    Eyes->BlinkEyes(1);
    EXPECT_EQ(Eyes->GetVisibleFrame(), 0);
}
} // namespace

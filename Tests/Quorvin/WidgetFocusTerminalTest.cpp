// Taking and giving back the player's keyboard focus: the record of the previous input mode, focus
// and cursor, giving it back, the mouse blocker of an actor terminal without cursor, and the
// focused applet.

#include "UserWidgets/QVMouseDisablerWidget.h"
#include "Utils/QVInputUtils.h"
#include "WidgetInputFixture.h"

namespace
{
// Every test starts with the player's keyboard on the game viewport, so the record that
// FocusTerminal takes has a known widget to give back. Focused() reads Slate's current keyboard
// focus.
class FQVWidgetFocusTerminalTest : public FQVWidgetInputTest
{
protected:
    void SetUp() override
    {
        FQVWidgetInputTest::SetUp();
        // The player plays: the game viewport has the keyboard.
        FSlateApplication::Get().SetAllUserFocusToGameViewport();
    }
    TSharedPtr<SWidget> Focused() const { return FSlateApplication::Get().GetKeyboardFocusedWidget(); }
};
} // namespace

TEST_F(FQVWidgetFocusTerminalTest, FocusingRecordsTheInputModeTheCaptureModeStandsFor)
{
    struct FCase
    {
        EMouseCaptureMode Capture;
        EQVCachedInputMode Recorded;
    };
    const TArray<FCase> Cases = {
        {EMouseCaptureMode::NoCapture, EQVCachedInputMode::UIOnly},
        {EMouseCaptureMode::CapturePermanently, EQVCachedInputMode::GameOnly},
        {EMouseCaptureMode::CapturePermanently_IncludingInitialMouseDown, EQVCachedInputMode::GameOnly},
        {EMouseCaptureMode::CaptureDuringMouseDown, EQVCachedInputMode::GameAndUI},
        // Tells nothing: the record keeps the mode of the case before.
        {EMouseCaptureMode::CaptureDuringRightMouseDown, EQVCachedInputMode::GameAndUI},
    };
    // Each case first returns focus to the viewport; otherwise FocusTerminal would find the
    // terminal already focused and change nothing. After each call the widget has the keyboard,
    // and the capture mode is CaptureDuringMouseDown whatever it was before.
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(static_cast<int32>(Case.Capture));
        FSlateApplication::Get().SetAllUserFocusToGameViewport();
        ViewportClient->SetMouseCaptureMode(Case.Capture);
        Widget->FocusTerminal();
        EXPECT_EQ(Widget->GetCachedInputModeAndFocus().InputMode, Case.Recorded);
        EXPECT_TRUE(Widget->HasKeyboardFocus());
        EXPECT_EQ(ViewportClient->GetMouseCaptureMode(), EMouseCaptureMode::CaptureDuringMouseDown);
    }
}

TEST_F(FQVWidgetFocusTerminalTest, RevertingGivesBackFocusModeAndCursorEveryTime)
{
    Player->SetShowMouseCursor(false);
    Widget->SetShowMouseCursor(true);
    // The record holds the viewport widget, GameOnly and the player's cursor as off. Meanwhile the
    // player's cursor is turned on for the terminal, and the widget shows the default cursor.
    Widget->FocusTerminal(true, Player);
    // Cache is a reference into the widget, so the later checks read the live record.
    const FQVCachedInputModeAndFocus& Cache = Widget->GetCachedInputModeAndFocus();
    ASSERT_TRUE(Cache.bValid);
    EXPECT_TRUE(Cache.FocusedWidget.Pin() == FSlateApplication::Get().GetGameViewportWidget());
    EXPECT_EQ(Cache.InputMode, EQVCachedInputMode::GameOnly);
    EXPECT_FALSE(Cache.bShowMouseCursor);
    EXPECT_TRUE(Player->bShowMouseCursor);
    EMouseCursor::Type Cursor = EMouseCursor::None;
    EXPECT_TRUE(Widget->GetCursor(Cursor));
    EXPECT_EQ(Cursor, EMouseCursor::Default);

    // Already focused: nothing changes and the record stays.
    ViewportClient->SetMouseCaptureMode(EMouseCaptureMode::NoCapture);
    Widget->FocusTerminal(true, Player);
    EXPECT_EQ(Cache.InputMode, EQVCachedInputMode::GameOnly);
    EXPECT_EQ(ViewportClient->GetMouseCaptureMode(), EMouseCaptureMode::NoCapture);

    for (int32 Round = 0; Round < 2; ++Round)
    {
        SCOPED_TRACE(Round);
        Widget->SetFocus();
        Player->SetShowMouseCursor(true);
        // Reverting restores viewport focus, the recorded cursor flag and a game-only capture
        // mode. The record stays valid, so a second round without refocusing gives the same
        // result.
        Widget->RevertInputModeAndFocus();
        EXPECT_TRUE(Focused() == FSlateApplication::Get().GetGameViewportWidget());
        EXPECT_FALSE(Player->bShowMouseCursor);
        EXPECT_EQ(ViewportClient->GetMouseCaptureMode(), EMouseCaptureMode::CapturePermanently_IncludingInitialMouseDown);
        EXPECT_TRUE(Cache.bValid);
    }
}

TEST_F(FQVWidgetFocusTerminalTest, RevertingToAWidgetThatIsGoneFocusesTheGameViewport)
{
    UQVInputTestWidget* Other = CreateWidget<UQVInputTestWidget>(World);
    Other->SetIsFocusable(true);
    Other->AddToViewport(1);
    FSlateApplication::Get().Tick(0.0f);
    Other->SetFocus();
    ViewportClient->SetMouseCaptureMode(EMouseCaptureMode::NoCapture);
    // Other holds the keyboard and capture is NoCapture when the terminal takes focus, so the
    // record names Other with UIOnly.
    Widget->FocusTerminal();

    Widget->RevertInputModeAndFocus();
    EXPECT_TRUE(Other->HasKeyboardFocus());
    EXPECT_TRUE(ViewportClient->IgnoreInput()) << "back to UI only";

    Widget->FocusTerminal();
    // Removing and collecting Other leaves the record's weak pointer invalid, so the next revert
    // falls back to the game viewport.
    Other->RemoveFromParent();
    CollectGarbage();
    FSlateApplication::Get().Tick(0.0f);
    ASSERT_FALSE(Widget->GetCachedInputModeAndFocus().FocusedWidget.IsValid());
    Widget->RevertInputModeAndFocus();
    EXPECT_TRUE(Focused() == FSlateApplication::Get().GetGameViewportWidget());
}

TEST_F(FQVWidgetFocusTerminalTest, WithoutAControllerOrARecordNothingHappens)
{
    UQVInputTestWidget* Unowned = NewObject<UQVInputTestWidget>(World);
    // Unowned comes from NewObject with no owning player and is kept from collection. Even in
    // actor mode without a cursor, FocusTerminal records nothing, makes no blocker and leaves
    // capture at NoCapture.
    Unowned->AddToRoot();
    Unowned->SetParentModeForTest(EQuorvinParentMode::QuorvinActor);
    Unowned->SetShowMouseCursorFlag(false);
    ViewportClient->SetMouseCaptureMode(EMouseCaptureMode::NoCapture);
    Unowned->FocusTerminal();
    EXPECT_FALSE(Unowned->GetCachedInputModeAndFocus().bValid);
    EXPECT_EQ(Unowned->GetMouseDisablerWidget(), nullptr);
    EXPECT_EQ(ViewportClient->GetMouseCaptureMode(), EMouseCaptureMode::NoCapture);

    // Without a valid record, reverting leaves keyboard focus where the fixture put it and leaves
    // the capture mode unchanged.
    Unowned->RevertInputModeAndFocus();
    EXPECT_TRUE(Focused() == FSlateApplication::Get().GetGameViewportWidget());
    EXPECT_EQ(ViewportClient->GetMouseCaptureMode(), EMouseCaptureMode::NoCapture);
    Unowned->RemoveFromRoot();
}

TEST_F(FQVWidgetFocusTerminalTest, AnActorTerminalWithoutCursorBlocksTheMouseWhileFocused)
{
    Widget->SetParentModeForTest(EQuorvinParentMode::QuorvinActor);
    Widget->SetShowMouseCursorFlag(false);
    // Actor parent mode without a cursor makes FocusTerminal create a blocker owned by Player at
    // the lowest z-order in the viewport. It also keeps the player's cursor hidden and moves the
    // pointer to (400,200), outside the viewport.
    Widget->FocusTerminal();
    UQVMouseDisablerWidget* Blocker = Widget->GetMouseDisablerWidget();
    ASSERT_NE(Blocker, nullptr);
    EXPECT_EQ(Blocker->GetOwningPlayer(), Player);
    ASSERT_GT(ViewportClient->GetViewportWidgets().Num(), 0);
    EXPECT_TRUE(TSharedPtr<SWidget>(ViewportClient->GetViewportWidgets()[0].Widget) == Blocker->GetCachedWidget());
    EXPECT_EQ(ViewportClient->GetViewportWidgets()[0].ZOrder, MIN_int32);
    EXPECT_FALSE(Player->bShowMouseCursor);
    EXPECT_EQ(FSlateApplication::Get().GetCursorPos(), FVector2D(400.0, 200.0)) << "out of the viewport";

    // Three frames later the cursor comes back to the viewport's centre.
    for (int32 Frame = 1; Frame <= 3; ++Frame)
    {
        EXPECT_EQ(FSlateApplication::Get().GetCursorPos(), FVector2D(400.0, 200.0)) << Frame;
        // Each loop advances the frame counter and ticks the widget's delayed actions. The pointer
        // stays put through the three checks and reaches (100,50) only after the third tick.
        GFrameCounter.fetch_add(1);
        Widget->TickDelayedActions();
    }
    EXPECT_EQ(FSlateApplication::Get().GetCursorPos(), FVector2D(100.0, 50.0));

    // A press on the viewport lands on the blocker, which swallows it; the terminal keeps the keyboard.
    // (An actor's terminal is not on the screen; here it lets the pointer through instead.)
    Widget->SetVisibility(ESlateVisibility::HitTestInvisible);
    // The press is reported handled because the blocker consumes it, and the terminal keeps the
    // keyboard.
    EXPECT_TRUE(FSlateApplication::Get().ProcessMouseButtonDownEvent(Mouse(FVector2D(50.0, 50.0))));
    EXPECT_TRUE(Widget->HasKeyboardFocus());

    // The blocker is shown only while the terminal has the keyboard, and made once.
    FSlateApplication::Get().SetAllUserFocusToGameViewport();
    // Once the viewport holds the keyboard, the blocker collapses and the same press goes
    // unhandled. Refocusing shows the same blocker again instead of making a new one.
    EXPECT_EQ(Blocker->GetVisibility(), ESlateVisibility::Collapsed);
    EXPECT_FALSE(FSlateApplication::Get().ProcessMouseButtonDownEvent(Mouse(FVector2D(50.0, 50.0))));
    Widget->FocusTerminal();
    EXPECT_EQ(Blocker->GetVisibility(), ESlateVisibility::Visible);
    EXPECT_EQ(Widget->GetMouseDisablerWidget(), Blocker);
}

TEST_F(FQVWidgetFocusTerminalTest, AMouseClickElsewhereTakesTheFocusFromOtherTerminals)
{
    // Over the whole viewport, a widget that a click focuses (it does not focus itself).
    UQVInputTestWidget* Other = CreateWidget<UQVInputTestWidget>(World);
    Other->SetParentModeForTest(EQuorvinParentMode::Widget);
    Other->SetIsFocusable(true);
    Other->AddToViewport(1);
    // Asleep, its tick does not find its parent mode again.
    Other->Sleep();
    Other->SetParentModeForTest(EQuorvinParentMode::Widget);
    FSlateApplication::Get().Tick(0.0f);
    Widget->FocusTerminal();
    // In viewport parent mode the terminal lets this click reach Other, which takes the keyboard
    // from it.
    FSlateApplication::Get().ProcessMouseButtonDownEvent(Mouse(FVector2D(50.0, 50.0)));
    EXPECT_TRUE(Other->HasKeyboardFocus()) << "a viewport terminal lets the click move the focus";

    Widget->SetParentModeForTest(EQuorvinParentMode::QuorvinActor);
    // After switching to actor mode and refocusing, the terminal keeps the keyboard against the
    // same click. A direct SetFocus on Other still takes the keyboard.
    Widget->FocusTerminal();
    FSlateApplication::Get().ProcessMouseButtonDownEvent(Mouse(FVector2D(50.0, 50.0)));
    EXPECT_TRUE(Widget->HasKeyboardFocus()) << "an actor terminal keeps it";
    Other->SetFocus();
    EXPECT_TRUE(Other->HasKeyboardFocus()) << "focus set directly still moves";
}

TEST_F(FQVWidgetFocusTerminalTest, TheFocusedAppletIsTheNearestAppletAbove)
{
    EXPECT_EQ(Widget->GetFocusedApplet(), nullptr);
    UQVPaintApp* App = NewObject<UQVPaintApp>();
    ASSERT_TRUE(Screen->AddScreenObject(App, 0));
    UQVRecordingScreenObject* Inner = AddObject(App, TEXT("I"), 0, 0, 2, 2);
    // With nothing focused there is no applet. Once Inner is focused, App is the nearest applet
    // above it, so App is returned.
    ASSERT_TRUE(Inner->Focus());
    EXPECT_EQ(Widget->GetFocusedApplet(), App);
    EXPECT_TRUE(Widget->IsAnyScreenObjectFocused());
}

// A player controller's input modes: where each puts the keyboard focus and how it sets the game
// viewport's mouse capture and input flags.

#include "Support/TestUserWidget.h"
#include "UMGTestFixture.h"

namespace
{
class PlayerInputModeTest : public UMGViewportTest
{
protected:
    void SetUp() override
    {
        UMGViewportTest::SetUp();
        Widget = CreateWidget<UQvTestUserWidget>(World);
        Widget->SetIsFocusable(true);
        Widget->AddToViewport();
        Frame();
    }

    TSharedPtr<SWidget> Focused() const { return FSlateApplication::Get().GetKeyboardFocusedWidget(); }

    UQvTestUserWidget* Widget = nullptr;
};
} // namespace

TEST_F(PlayerInputModeTest, EachModeSetsCaptureInputAndFocus)
{
    // UI only: the widget to focus gets the keyboard, the game ignores input, nothing captures the mouse.
    Player->SetInputMode(FInputModeUIOnly().SetWidgetToFocus(Widget->GetCachedWidget()));
    EXPECT_TRUE(Widget->HasKeyboardFocus());
    EXPECT_TRUE(ViewportClient->IgnoreInput());
    EXPECT_EQ(ViewportClient->GetMouseCaptureMode(), EMouseCaptureMode::NoCapture);

    // Game only: the keyboard goes to the game viewport, which captures the mouse permanently.
    Player->SetInputMode(FInputModeGameOnly());
    EXPECT_TRUE(Focused() == FSlateApplication::Get().GetGameViewportWidget());
    EXPECT_FALSE(ViewportClient->IgnoreInput());
    EXPECT_EQ(ViewportClient->GetMouseCaptureMode(), EMouseCaptureMode::CapturePermanently_IncludingInitialMouseDown);
    Player->SetInputMode(FInputModeGameOnly().SetConsumeCaptureMouseDown(false));
    EXPECT_EQ(ViewportClient->GetMouseCaptureMode(), EMouseCaptureMode::CapturePermanently);

    // Game and UI without a widget: the focus stays where it is; the mouse is captured while a button is held.
    Widget->SetFocus();
    Player->SetInputMode(FInputModeGameAndUI().SetHideCursorDuringCapture(false));
    EXPECT_TRUE(Widget->HasKeyboardFocus());
    EXPECT_FALSE(ViewportClient->IgnoreInput());
    EXPECT_FALSE(ViewportClient->HideCursorDuringCapture());
    EXPECT_EQ(ViewportClient->GetMouseCaptureMode(), EMouseCaptureMode::CaptureDuringMouseDown);

    // UI only without a widget keeps the focus too.
    Player->SetInputMode(FInputModeUIOnly());
    EXPECT_TRUE(Widget->HasKeyboardFocus());
}

TEST_F(PlayerInputModeTest, AWorldWithoutTheGameViewportIsLeftAlone)
{
    UWorld* Other = UWorld::CreateWorld(EWorldType::Game);
    APlayerController* OtherPlayer = Other->SpawnActor<APlayerController>();
    ViewportClient->SetMouseCaptureMode(EMouseCaptureMode::CaptureDuringRightMouseDown);
    OtherPlayer->SetInputMode(FInputModeUIOnly());
    EXPECT_EQ(ViewportClient->GetMouseCaptureMode(), EMouseCaptureMode::CaptureDuringRightMouseDown);
    EXPECT_FALSE(ViewportClient->IgnoreInput());
    Other->DestroyWorld();
}

/*
 * Three input modes apply themselves to a game viewport client. UI-only ignores game input and
 * never captures the mouse; game-and-UI keeps game input and captures the mouse only while a
 * button is held. Game-only moves every user's focus to the viewport and captures the mouse
 * permanently. The setters return the mode itself so calls can be chained before
 * APlayerController::SetInputMode applies it.
 */
#include "Engine/GameViewportClient.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/PlayerController.h"

namespace
{
/** Gives the one user's keyboard focus to Widget when there is one and the Slate application runs. */
void FocusIfGiven(const TSharedPtr<SWidget>& Widget)
{
    if (Widget.IsValid() && FSlateApplication::IsInitialized())
    {
        FSlateApplication::Get().SetUserFocus(0, Widget, EFocusCause::SetDirectly);
    }
}
} // namespace

FInputModeUIOnly& FInputModeUIOnly::SetWidgetToFocus(TSharedPtr<SWidget> InWidgetToFocus)
{
    WidgetToFocus = MoveTemp(InWidgetToFocus);
    return *this;
}

void FInputModeUIOnly::ApplyInputMode(UGameViewportClient& GameViewportClient) const
{
    // Focus is moved only when a widget was given; without one, focus stays where it was.
    FocusIfGiven(WidgetToFocus);
    GameViewportClient.SetIgnoreInput(true);
    GameViewportClient.SetMouseCaptureMode(EMouseCaptureMode::NoCapture);
}

FInputModeGameAndUI& FInputModeGameAndUI::SetWidgetToFocus(TSharedPtr<SWidget> InWidgetToFocus)
{
    WidgetToFocus = MoveTemp(InWidgetToFocus);
    return *this;
}

FInputModeGameAndUI& FInputModeGameAndUI::SetHideCursorDuringCapture(bool bInHideCursorDuringCapture)
{
    bHideCursorDuringCapture = bInHideCursorDuringCapture;
    return *this;
}

void FInputModeGameAndUI::ApplyInputMode(UGameViewportClient& GameViewportClient) const
{
    FocusIfGiven(WidgetToFocus);
    GameViewportClient.SetIgnoreInput(false);
    GameViewportClient.SetHideCursorDuringCapture(bHideCursorDuringCapture);
    GameViewportClient.SetMouseCaptureMode(EMouseCaptureMode::CaptureDuringMouseDown);
}

FInputModeGameOnly& FInputModeGameOnly::SetConsumeCaptureMouseDown(bool bInConsumeCaptureMouseDown)
{
    bConsumeCaptureMouseDown = bInConsumeCaptureMouseDown;
    return *this;
}

void FInputModeGameOnly::ApplyInputMode(UGameViewportClient& GameViewportClient) const
{
    if (FSlateApplication::IsInitialized())
    {
        // Every user's focus goes to the game viewport, not only the first user's.
        FSlateApplication::Get().SetAllUserFocusToGameViewport(EFocusCause::SetDirectly);
    }
    GameViewportClient.SetIgnoreInput(false);
    GameViewportClient.SetHideCursorDuringCapture(true);
    // The flag decides whether the click that starts the capture is also passed to the game.
    GameViewportClient.SetMouseCaptureMode(bConsumeCaptureMouseDown ? EMouseCaptureMode::CapturePermanently_IncludingInitialMouseDown
                                                                     : EMouseCaptureMode::CapturePermanently);
}

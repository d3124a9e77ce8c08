/*
 * Hands a player's input to a widget and back. FocusWidgetAndCachePrevious fills the caller's
 * record with the controller, the Slate widget that had keyboard focus, the cursor visibility and
 * an input mode read from the viewport's mouse capture, then focuses the widget in game-and-UI
 * mode. RevertInputModeAndFocus later uses that record to restore the earlier state. A record that
 * was never filled is ignored on revert.
 */
#include "Utils/QVInputUtils.h"

#include "Blueprint/UserWidget.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/PlayerController.h"
#include "Utils/QVInputModeAndFocusKeeper.h"

namespace QVInputUtils
{
// Maps a capture mode back to the input mode that sets it. For example, NoCapture gives UIOnly,
// and CaptureDuringMouseDown gives GameAndUI.
EQVCachedInputMode InputModeFromCaptureMode(EMouseCaptureMode CaptureMode, EQVCachedInputMode Current)
{
    switch (CaptureMode)
    {
    case EMouseCaptureMode::NoCapture:
        return EQVCachedInputMode::UIOnly;
    case EMouseCaptureMode::CapturePermanently:
    case EMouseCaptureMode::CapturePermanently_IncludingInitialMouseDown:
        return EQVCachedInputMode::GameOnly;
    case EMouseCaptureMode::CaptureDuringMouseDown:
        return EQVCachedInputMode::GameAndUI;
    case EMouseCaptureMode::CaptureDuringRightMouseDown:
    default:
        // No input mode sets this capture; the record keeps what it had.
        return Current;
    }
}

// Focuses the widget for the controller's player and switches to game-and-UI mode, so game input
// still arrives. When the cursor is not shown, the widget's cursor shape is None. A null widget or
// controller changes nothing.
void FocusWidget(FQVCachedInputModeAndFocus& Cache, UUserWidget* Widget, bool bShowMouseCursor,
                 TWeakObjectPtr<APlayerController> PlayerController)
{
    APlayerController* Controller = PlayerController.Get();
    if (Widget == nullptr || Controller == nullptr)
    {
        return;
    }
    Widget->SetUserFocus(Controller);
    Widget->SetCursor(bShowMouseCursor ? EMouseCursor::Default : EMouseCursor::None);
    Controller->SetInputMode(FInputModeGameAndUI());
    Controller->SetShowMouseCursor(bShowMouseCursor);
}

void FocusWidgetAndCachePrevious(FQVCachedInputModeAndFocus& Cache, UUserWidget* Widget, bool bShowMouseCursor,
                                 TWeakObjectPtr<APlayerController> PlayerController)
{
    APlayerController* Controller = PlayerController.Get();
    if (Widget == nullptr || Controller == nullptr)
    {
        return;
    }
    UWorld* World = Widget->GetWorld();
    // A widget that already holds keyboard focus is not recorded. Otherwise the record would name
    // the widget itself as the earlier focus, and reverting would leave the focus on it.
    if (World == nullptr || Widget->HasKeyboardFocus())
    {
        return;
    }
    Cache.bValid = true;
    Cache.PlayerController = Controller;
    // The earlier focus is held weakly, and revert pins it. Without Slate, no widget is recorded.
    Cache.FocusedWidget = FSlateApplication::IsInitialized() ? FSlateApplication::Get().GetKeyboardFocusedWidget()
                                                             : TSharedPtr<SWidget>();
    Cache.bShowMouseCursor = Controller->ShouldShowMouseCursor();
    // Without a game viewport, the record keeps whatever input mode it held before.
    if (const UGameViewportClient* Viewport = World->GetGameViewport())
    {
        Cache.InputMode = InputModeFromCaptureMode(Viewport->GetMouseCaptureMode(), Cache.InputMode);
    }
    FocusWidget(Cache, Widget, bShowMouseCursor, Controller);
    // A controller that keeps a copy gives the player's input back itself (the plugin's controller
    // when it leaves play).
    if (IQVInputModeAndFocusKeeper* Keeper = dynamic_cast<IQVInputModeAndFocusKeeper*>(Controller))
    {
        Keeper->KeepInputModeAndFocus(Cache);
    }
}

// Slate focus is restored even when the controller has gone. Focus is cleared first, then given to
// the recorded widget if it still exists, or to the game viewport otherwise.
void RevertInputModeAndFocus(const FQVCachedInputModeAndFocus& Cache)
{
    if (!Cache.bValid)
    {
        return;
    }
    if (FSlateApplication::IsInitialized())
    {
        FSlateApplication& Slate = FSlateApplication::Get();
        Slate.ClearKeyboardFocus(EFocusCause::SetDirectly);
        if (const TSharedPtr<SWidget> Previous = Cache.FocusedWidget.Pin())
        {
            Slate.SetKeyboardFocus(Previous, EFocusCause::SetDirectly);
        }
        else
        {
            Slate.SetAllUserFocusToGameViewport(EFocusCause::SetDirectly);
        }
    }
    APlayerController* Controller = Cache.PlayerController.Get();
    if (Controller == nullptr)
    {
        return;
    }
    Controller->SetShowMouseCursor(Cache.bShowMouseCursor);
    // Any mode other than UIOnly or GameAndUI restores game-only input.
    switch (Cache.InputMode)
    {
    case EQVCachedInputMode::UIOnly:
        Controller->SetInputMode(FInputModeUIOnly());
        break;
    case EQVCachedInputMode::GameAndUI:
        Controller->SetInputMode(FInputModeGameAndUI());
        break;
    case EQVCachedInputMode::GameOnly:
    default:
        Controller->SetInputMode(FInputModeGameOnly());
        break;
    }
}
} // namespace QVInputUtils

// The terminal widget's keyboard, mouse and focus: key and character events into key events for
// the focused screen object, the built-in hotkeys, clipboard paste, the mouse in cells, hover,
// clicks, wheel and dragging, and taking and giving back the player's keyboard focus.

#include "Actors/QuorvinActor.h"
#include "UserWidgets/QuorvinWidget.h"

#include "Blueprint/SlateBlueprintLibrary.h"
#include "Blueprint/WidgetLayoutLibrary.h"
#include "Debug/QVLogUtils.h"
#include "Framework/Application/SlateApplication.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/PlatformApplicationMisc.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "ScreenObjects/QuorvinScreen.h"
#include "UserWidgets/QVMouseDisablerWidget.h"
#include "Utils/QVInputUtils.h"

#include <cmath>

namespace
{
/** Flips Flag and shows the line for its new state. */
void ToggleAndReport(std::atomic<bool>& Flag, const TCHAR* TextOn, const TCHAR* TextOff)
{
    // The read and the store are two separate atomic steps, not one exchange. The message shown is
    // picked from the new state.
    const bool bNow = !Flag.load();
    Flag = bNow;
    QVLogUtils::AddOnScreenDebugMessage(bNow ? TextOn : TextOff, -1, 5.0f);
}

/** The keys of the function-key hotkeys, which also act with Shift held. */
bool IsFunctionKeyHotkey(const FKey& Key)
{
    // These are F1 to F4 and F9 to F12, the function keys HandleHotkey acts on. Membership here
    // lets the Shift branch there fall through to the ordinary Ctrl+Alt handling.
    for (const FKey& Function : {EKeys::F1, EKeys::F2, EKeys::F3, EKeys::F4, EKeys::F9, EKeys::F10, EKeys::F11, EKeys::F12})
    {
        if (Key == Function)
        {
            return true;
        }
    }
    return false;
}

/** Value truncated toward zero, limited to the int32 range. */
int32 TruncateToCell(double Value)
{
    // Truncation is toward zero, so -0.5 becomes 0 and a point up to one cell left of or above the
    // widget still maps to cell 0. NaN fails the comparison and gives MIN_int32, and anything at
    // or above MAX_int32 gives MAX_int32.
    const double Truncated = std::trunc(Value);
    if (!(Truncated > static_cast<double>(MIN_int32)))
    {
        return MIN_int32;
    }
    return Truncated < static_cast<double>(MAX_int32) ? static_cast<int32>(Truncated) : MAX_int32;
}

/** The viewport's size in pixels; (1, 1) without a game viewport. */
FVector2D ViewportSizeOr1(UObject* WorldContext)
{
    // The viewport size is always queried, but it is replaced by (1, 1) when there is no world or
    // no game viewport, so callers never get a zero size from this path.
    const FVector2D Size = UWidgetLayoutLibrary::GetViewportSize(WorldContext);
    UWorld* World = WorldContext != nullptr ? WorldContext->GetWorld() : nullptr;
    return World != nullptr && World->GetGameViewport() != nullptr ? Size : FVector2D(1.0, 1.0);
}
} // namespace

// -------------------------------------------------------------------------------------------------
// Keyboard

FReply UQuorvinWidget::NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent)
{
    // In frame-at-a-time mode every key press without Ctrl or Alt counts as a step, so pressing
    // the Ctrl+Alt hotkeys never advances a frame.
    const FQVKeyEvent Key(InKeyEvent);
    if (bFrameAtATime && !Key.bAnyCtrl && !Key.bAnyAlt)
    {
        ++FrameStepCounter;
    }
    // Both Alt states are recorded from every key-down, before any handler can consume the event.
    // NativeOnMouseButtonDown reads them to decide whether a click starts dragging the window.
    bLeftAltDown = Key.bLeftAlt;
    bRightAltDown = Key.bRightAlt;

    // Handlers run in a fixed order: the OnKeyDown_Quorvin hook first, then the focused screen
    // object, then the built-in hotkeys only when bEnableDefaultKeyBindings is set. A focused
    // object that consumes Escape therefore keeps the terminal open.
    if (OnKeyDown_Quorvin(Key))
    {
        return FReply::Handled();
    }
    if (UQuorvinScreenObject* Focused = GetFocusedScreenObject())
    {
        if (Focused->ReceiveKeyDown(Key, nullptr))
        {
            return FReply::Handled();
        }
    }
    if (!bEnableDefaultKeyBindings)
    {
        return FReply::Unhandled();
    }
    return HandleHotkey(Key) ? FReply::Handled() : FReply::Unhandled();
}

bool UQuorvinWidget::HandleHotkey(const FQVKeyEvent& Key)
{
    // Escape needs no modifiers and always counts as handled.
    if (Key.Key == EKeys::Escape)
    {
        EndUseTerminal();
        return true;
    }
    // Every other hotkey needs both Ctrl and Alt held.
    if (!Key.bAnyCtrl || !Key.bAnyAlt)
    {
        return false;
    }
    // X servers take Ctrl+Alt+F1..F12 for switching consoles, so a program there never sees
    // them: with Shift held too, the function keys act as without it.
    if (Key.bAnyShift && !IsFunctionKeyHotkey(Key.Key))
    {
        // With Ctrl+Alt+Shift only Up and Down do anything: they change the font size by +1 or -1
        // and are reported handled even with no root screen.
        if (Key.Key == EKeys::Up || Key.Key == EKeys::Down)
        {
            if (RootScreen != nullptr)
            {
                RootScreen->AddFontSize(Key.Key == EKeys::Up ? 1 : -1);
            }
            return true;
        }
        return false;
    }

    // Each branch below that matches a key consumes it. Only an unmatched key reaches the final
    // else and returns false.
    if (Key.Key == EKeys::N)
    {
        OpenTerminalInNewWindow();
    }
    else if (Key.Key == EKeys::W)
    {
        ToggleParentWindowVisibility();
    }
    else if (Key.Key == EKeys::V)
    {
        PasteClipboard();
    }
    else if (Key.Key == EKeys::F1)
    {
        // F1 to F3 flip QVLogUtils debug flags and announce the new state on screen for 5 seconds.
        ToggleAndReport(QVLogUtils::bFoo, TEXT("bFoo TRUE"), TEXT("bFoo FALSE"));
    }
    else if (Key.Key == EKeys::F2)
    {
        ToggleAndReport(QVLogUtils::bBar, TEXT("bBar TRUE"), TEXT("bBar FALSE"));
    }
    else if (Key.Key == EKeys::F3)
    {
        ToggleAndReport(QVLogUtils::bBaz, TEXT("bBaz TRUE"), TEXT("bBaz FALSE"));
    }
    else if (Key.Key == EKeys::F4)
    {
        // The switch goes first, so the "disabled" line only reaches the log.
        ToggleAndReport(QVLogUtils::bShowOnScreenMessages, TEXT("DEBUG PRINT ENABLED"),
                        TEXT("DEBUG PRINT DISABLED [THIS SHOULD NOT PRINT TO THE SCREEN!]"));
    }
    else if (Key.Key == EKeys::D)
    {
        ShowDebug();
    }
    else if (Key.Key == EKeys::F9 || Key.Key == EKeys::F10 || Key.Key == EKeys::F11)
    {
        // F9 to F11 count as handled even when there is no root screen to act on.
        if (RootScreen != nullptr)
        {
            if (Key.Key == EKeys::F9)
            {
                RootScreen->ToggleReverseVideo();
            }
            else if (Key.Key == EKeys::F10)
            {
                RootScreen->FlipScreenHorizontal();
            }
            else
            {
                RootScreen->FlipScreenVertical();
            }
        }
    }
    else if (Key.Key == EKeys::F12)
    {
        // Toggling resets FrameStepCounter, so every activation starts counting steps from 0.
        bFrameAtATime = !bFrameAtATime;
        FrameStepCounter = 0;
        QVLogUtils::AddOnScreenDebugMessage(bFrameAtATime ? TEXT("FRAME AT A TIME MODE ACTIVATED")
                                                          : TEXT("FRAME AT A TIME MODE DEACTIVATED"),
                                            -1, 5.0f);
    }
    else
    {
        return false;
    }
    return true;
}

void UQuorvinWidget::PasteClipboard()
{
    // Without a focused screen object the clipboard is never read.
    UQuorvinScreenObject* Focused = GetFocusedScreenObject();
    if (Focused == nullptr)
    {
        return;
    }
    FString Text;
    FPlatformApplicationMisc::ClipboardPaste(Text);
    if (Text.IsEmpty())
    {
        return;
    }
    // Only carriage returns are removed: "a\r\nb" becomes "a\nb", and a lone "\r" disappears
    // rather than becoming a newline.
    if (bConvertPasteLineEndingsToNewlines)
    {
        Text.ReplaceInline(TEXT("\r"), TEXT(""));
    }
    Focused->ReceiveSystemClipboardPaste(Text);
}

// Typed characters go to the focused object as key-down events and never pass through the hotkey
// checks.
FReply UQuorvinWidget::NativeOnKeyChar(const FGeometry& InGeometry, const FCharacterEvent& InCharEvent)
{
    UQuorvinScreenObject* Focused = GetFocusedScreenObject();
    return Focused != nullptr && Focused->ReceiveKeyDown(FQVKeyEvent(InCharEvent), nullptr) ? FReply::Handled()
                                                                                             : FReply::Unhandled();
}

FReply UQuorvinWidget::NativeOnKeyUp(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent)
{
    // The Alt flags are cleared only after the hook declines the event.
    if (OnKeyUp_Quorvin(InGeometry, InKeyEvent))
    {
        return FReply::Handled();
    }
    if (InKeyEvent.GetKey() == EKeys::LeftAlt)
    {
        bLeftAltDown = false;
    }
    else if (InKeyEvent.GetKey() == EKeys::RightAlt)
    {
        bRightAltDown = false;
    }
    UQuorvinScreenObject* Focused = GetFocusedScreenObject();
    return Focused != nullptr && Focused->ReceiveKeyUp(FQVKeyEvent(InKeyEvent), false) ? FReply::Handled()
                                                                                       : FReply::Unhandled();
}

// The root screen is told first. Then Widget mode hides the window manager and QuorvinActor mode
// ends use on the parent actor, while any other mode does nothing more.
void UQuorvinWidget::EndUseTerminal()
{
    if (RootScreen != nullptr)
    {
        RootScreen->OnEndUseTerminal();
    }
    if (ParentMode == EQuorvinParentMode::Widget)
    {
        HideWindowManager();
    }
    else if (ParentMode == EQuorvinParentMode::QuorvinActor)
    {
        if (AQuorvinActor* Actor = Cast<AQuorvinActor>(ParentActor))
        {
            Actor->EndUse();
        }
    }
}

// -------------------------------------------------------------------------------------------------
// Mouse

FIntPoint UQuorvinWidget::GetCellSizeInPixels() const
{
    // This returns the same value as GetCellSize, under a name that states its unit.
    return RootScreen != nullptr ? RootScreen->GetCellSize() : FIntPoint(1, 1);
}

FIntPoint UQuorvinWidget::GetTermSizeInCells() const
{
    return RootScreen != nullptr ? RootScreen->GetTermSize() : FIntPoint(1, 1);
}

// The unhover is sent only when the cached cell lies inside the terminal. Because the (-1, -1)
// sentinel fails that test, calling this twice sends one unhover.
void UQuorvinWidget::ClearMouseHover()
{
    UQuorvinScreenObject* Focused = GetFocusedScreenObject();
    const FIntPoint TermSize = GetTermSizeInCells();
    const FIntPoint Cell = CachedHoverCell;
    if (Focused != nullptr && Cell.X >= 0 && Cell.X < TermSize.X && Cell.Y >= 0 && Cell.Y < TermSize.Y)
    {
        Focused->ReceiveMouseUnhover(Cell, false);
    }
    // Resetting to the sentinel makes the next mouse move always count as a new cell.
    CachedHoverCell = FIntPoint(-1, -1);
}

FIntPoint UQuorvinWidget::GetMousePosition() const
{
    // The layout library takes a non-const UObject as its world context, so the const method casts
    // constness away.
    UObject* WorldContext = const_cast<UQuorvinWidget*>(this);
    const FVector2D Mouse = UWidgetLayoutLibrary::GetMousePositionOnViewport(WorldContext);
    const FGeometry& Geometry = GetCachedGeometry();
    FVector2D CornerPixels;
    FVector2D Corner;
    USlateBlueprintLibrary::AbsoluteToViewport(WorldContext, Geometry.LocalToAbsolute(FVector2D(0.0, 0.0)), CornerPixels,
                                               Corner);
    // The widget's top-left corner is converted into the same viewport space as the mouse, so
    // their difference is the offset inside the widget.
    FVector2D Local = Mouse - Corner;

    const FIntPoint CellPixels = GetCellSizeInPixels();
    const double Scale = Geometry.Scale;
    if (Scale > 0.0)
    {
        // The cell size is turned from pixels into viewport units. For example, 8x16-pixel cells
        // at scale 2 are 4x8 units, so an offset of (10, 20) becomes (2.5, 2.5) and then cell (2,
        // 2).
        const FVector2D Cell(CellPixels.X / Scale, CellPixels.Y / Scale);
        if (Cell.X > 0.0 && Cell.Y > 0.0)
        {
            Local = FVector2D(Local.X / Cell.X, Local.Y / Cell.Y);
        }
    }
    // If the scale or the cell size is not positive, the raw offset is truncated as it stands.
    return FIntPoint(TruncateToCell(Local.X), TruncateToCell(Local.Y));
}

FReply UQuorvinWidget::NativeOnMouseMove(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
    const FIntPoint Cell = GetMousePosition();
    // An object being dragged gets every move first. If it handles the move, hover tracking is
    // skipped for that event.
    if (UQuorvinScreenObject* Dragged = DraggingObject.Get())
    {
        if (Dragged->ReceiveMouseMove(Cell, false))
        {
            return FReply::Handled();
        }
    }
    // A move within the same cell is not passed on again.
    if (Cell == CachedHoverCell)
    {
        return FReply::Unhandled();
    }
    bool bHandled = false;
    if (RootScreen != nullptr)
    {
        // The root screen always sees the move, but the reply depends only on the topmost object
        // under the cell.
        RootScreen->ReceiveMouseMove(Cell, false);
        if (UQuorvinScreenObject* Hit = RootScreen->GetTopmostScreenObjectContainingPoint(FQVCoord(Cell)))
        {
            bHandled = Hit->ReceiveMouseMove(Cell, false);
        }
    }
    // The hover cell is updated whether or not anything handled the move.
    CachedHoverCell = Cell;
    return bHandled ? FReply::Handled() : FReply::Unhandled();
}

void UQuorvinWidget::FocusClickedObject(UQuorvinScreenObject* Object)
{
    // The walk climbs the parent chain until some object accepts focus. If none does, focus is
    // left unchanged.
    for (UQuorvinScreenObject* Candidate = Object; Candidate != nullptr; Candidate = Candidate->GetParentScreenObject())
    {
        if (Candidate->Focus())
        {
            return;
        }
    }
}

FReply UQuorvinWidget::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
    const FIntPoint Cell = GetMousePosition();
    const FKey Button = InMouseEvent.GetEffectingButton();
    // In Widget mode, a click with either Alt held drags the parent window and never reaches the
    // screen objects.
    if (ParentMode == EQuorvinParentMode::Widget && (bLeftAltDown || bRightAltDown))
    {
        bDraggingParentWindow = true;
        StartDragParentWindow();
        return FReply::Handled();
    }
    if (RootScreen != nullptr)
    {
        if (UQuorvinScreenObject* Hit = RootScreen->GetTopmostScreenObjectContainingPoint(FQVCoord(Cell)))
        {
            Hit->ReceiveMouseButtonDown(Cell, Button, false);
            FocusClickedObject(Hit);
        }
    }
    // In Viewport mode a click takes keyboard focus without caching the previous input mode.
    if (ParentMode == EQuorvinParentMode::Viewport)
    {
        FocusTerminal(false, nullptr);
    }
    MoveParentWindowToFront();
    // The click is always reported handled, so it never falls through to widgets behind the
    // terminal.
    return FReply::Handled();
}

FReply UQuorvinWidget::NativeOnMouseButtonUp(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
    // A parent-window drag ends on any button release, before screen objects see it.
    const FIntPoint Cell = GetMousePosition();
    const FKey Button = InMouseEvent.GetEffectingButton();
    if (ParentMode == EQuorvinParentMode::Widget && bDraggingParentWindow)
    {
        bDraggingParentWindow = false;
        EndDragParentWindow();
    }
    if (UQuorvinScreenObject* Dragged = DraggingObject.Get())
    {
        Dragged->ReceiveMouseButtonUp(Cell, Button, false);
    }
    if (RootScreen != nullptr)
    {
        if (UQuorvinScreenObject* Hit = RootScreen->GetTopmostScreenObjectContainingPoint(FQVCoord(Cell)))
        {
            Hit->ReceiveMouseButtonUp(Cell, Button, false);
        }
    }
    return FReply::Handled();
}

FReply UQuorvinWidget::NativeOnMouseWheel(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
    if (RootScreen == nullptr)
    {
        return FReply::Unhandled();
    }
    const FIntPoint Cell = GetMousePosition();
    // Wheel input goes only to the topmost object under the cursor. The reply is unhandled when
    // nothing is there or nothing uses it.
    UQuorvinScreenObject* Hit = RootScreen->GetTopmostScreenObjectContainingPoint(FQVCoord(Cell));
    return Hit != nullptr && Hit->ReceiveMouseWheel(Cell, InMouseEvent, false) ? FReply::Handled() : FReply::Unhandled();
}

FReply UQuorvinWidget::NativeOnMouseButtonDoubleClick(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
    // A double click is consumed without any action.
    return FReply::Handled();
}

void UQuorvinWidget::NativeOnMouseEnter(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) {}

void UQuorvinWidget::NativeOnMouseLeave(const FPointerEvent& InMouseEvent)
{
    // When the mouse leaves the widget, hover is cleared so the last hovered cell gets its
    // unhover.
    ClearMouseHover();
}

FQuorvinCell UQuorvinWidget::GetHoveredCell() const
{
    return RootScreen != nullptr ? RootScreen->GetHoveredCell() : FQuorvinCell();
}

// -------------------------------------------------------------------------------------------------
// Focus

UQuorvinApp* UQuorvinWidget::GetFocusedApplet()
{
    // The walk goes from the focused object up through its parents and returns the first one that
    // is an applet.
    for (UQuorvinScreenObject* Object = GetFocusedScreenObject(); Object != nullptr; Object = Object->GetParentScreenObject())
    {
        if (UQuorvinApp* App = Cast<UQuorvinApp>(Object))
        {
            return App;
        }
    }
    return nullptr;
}

void UQuorvinWidget::FocusTerminal(bool bCachePreviousFocus, APlayerController* PlayerCont)
{
    // When no controller is passed, the owning player is used.
    APlayerController* Controller = PlayerCont != nullptr ? PlayerCont : GetOwningPlayer();
    // Only the caching variant records the previous input mode and focus, which
    // RevertInputModeAndFocus later restores.
    if (bCachePreviousFocus)
    {
        QVInputUtils::FocusWidgetAndCachePrevious(CachedInputModeAndFocus, this, bShowMouseCursor, Controller);
    }
    else
    {
        QVInputUtils::FocusWidget(CachedInputModeAndFocus, this, bShowMouseCursor, Controller);
    }
    // Actor terminals that hide the cursor also get the mouse blocked.
    if (ParentMode == EQuorvinParentMode::QuorvinActor && !bShowMouseCursor && Controller != nullptr)
    {
        BlockMouseForActorTerminal(Controller);
    }
}

void UQuorvinWidget::BlockMouseForActorTerminal(APlayerController* Controller)
{
    // The disabler is created once and added at z order MIN_int32, below other widgets on the
    // player's screen.
    if (MouseDisablerWidget == nullptr)
    {
        MouseDisablerWidget = CreateWidget<UQVMouseDisablerWidget>(GetWorld(), UQVMouseDisablerWidget::StaticClass());
        if (MouseDisablerWidget != nullptr)
        {
            MouseDisablerWidget->SetOwningPlayer(Controller);
            MouseDisablerWidget->AddToPlayerScreen(MIN_int32);
        }
    }
    if (!FSlateApplication::IsInitialized())
    {
        return;
    }
    const FVector2D Size = ViewportSizeOr1(this);
    // The cursor is first sent to twice the viewport size, beyond its far corner. A delayed action
    // stored under key 3 in FrameDelayedActions then centres it.
    FSlateApplication::Get().SetCursorPos(Size * 2.0);
    TWeakObjectPtr<UQuorvinWidget> WeakThis(this);
    FrameDelayedActions.Add(3, [WeakThis]()
    {
        // The weak pointer makes the delayed action do nothing if the widget is gone by then.
        UQuorvinWidget* Self = WeakThis.Get();
        if (Self != nullptr && FSlateApplication::IsInitialized())
        {
            FSlateApplication::Get().SetCursorPos(ViewportSizeOr1(Self) * 0.5);
        }
    });
}

void UQuorvinWidget::RevertInputModeAndFocus()
{
    QVInputUtils::RevertInputModeAndFocus(CachedInputModeAndFocus);
}

FReply UQuorvinWidget::NativeOnFocusReceived(const FGeometry& InGeometry, const FFocusEvent& InFocusEvent)
{
    // The disabler is visible only while the terminal holds focus; NativeOnFocusLost collapses it
    // again.
    if (MouseDisablerWidget != nullptr)
    {
        MouseDisablerWidget->SetVisibility(ESlateVisibility::Visible);
    }
    return Super::NativeOnFocusReceived(InGeometry, InFocusEvent);
}

void UQuorvinWidget::NativeOnFocusLost(const FFocusEvent& InFocusEvent)
{
    // Key-up events stop arriving once focus is gone, so the Alt flags and any window drag are
    // ended here to avoid stale state.
    bLeftAltDown = false;
    bRightAltDown = false;
    if (ParentMode == EQuorvinParentMode::Widget && bDraggingParentWindow)
    {
        bDraggingParentWindow = false;
        EndDragParentWindow();
    }
    if (MouseDisablerWidget != nullptr)
    {
        MouseDisablerWidget->SetVisibility(ESlateVisibility::Collapsed);
    }
    Super::NativeOnFocusLost(InFocusEvent);
}

void UQuorvinWidget::NativeOnFocusChanging(const FWeakWidgetPath& PreviousFocusPath, const FWidgetPath& NewWidgetPath,
                                           const FFocusEvent& InFocusEvent)
{
    // A click elsewhere never takes the keyboard from an actor terminal in use.
    const TSharedPtr<SWidget> Mine = GetCachedWidget();
    // A mouse-caused focus move away from this widget in QuorvinActor mode is undone by SetFocus.
    // The early return skips the base handler.
    if (ParentMode == EQuorvinParentMode::QuorvinActor && PreviousFocusPath.IsValid() && NewWidgetPath.IsValid() &&
        InFocusEvent.GetCause() == EFocusCause::Mouse && Mine.IsValid() && PreviousFocusPath.GetLastWidget().Pin() == Mine)
    {
        SetFocus();
        return;
    }
    Super::NativeOnFocusChanging(PreviousFocusPath, NewWidgetPath, InFocusEvent);
}

// -------------------------------------------------------------------------------------------------
// Objects for the focused screen object

void UQuorvinWidget::AddActor(AActor* Actor)
{
    // Each Add call goes to the focused screen object and is dropped when none is focused.
    if (UQuorvinScreenObject* Focused = GetFocusedScreenObject())
    {
        Focused->AddActor(Actor);
    }
}

void UQuorvinWidget::AddSceneCapture2D(USceneCaptureComponent2D* SceneCapture)
{
    if (UQuorvinScreenObject* Focused = GetFocusedScreenObject())
    {
        Focused->AddSceneCapture2D(SceneCapture);
    }
}

void UQuorvinWidget::AddTextureRenderTarget2D(UTextureRenderTarget2D* RenderTarget)
{
    if (UQuorvinScreenObject* Focused = GetFocusedScreenObject())
    {
        Focused->AddTextureRenderTarget2D(RenderTarget);
    }
}

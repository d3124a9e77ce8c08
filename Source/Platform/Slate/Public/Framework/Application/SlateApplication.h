#pragma once

// FSlateApplication: the windows, the keyboard focus and the routing of input.
//
// Keys and characters go to the widget with the keyboard focus and bubble up its path to the
// window until a widget handles them. Mouse events go to the topmost hit-testable widget under the
// cursor in the topmost on-screen window that contains it, and bubble up the same way; a press
// then gives keyboard focus to the deepest widget on that path that takes it. Moving the focus
// first tells every widget on the old and the new path (OnFocusChanging), which may move the focus
// somewhere else instead; then the old widget loses it and the new one receives it.
//
// One user (index 0) and one keyboard focus. Created by the host (or a test), used on the game
// thread only.

#include "Application/SlateApplicationBase.h"
#include "GenericPlatform/ICursor.h"
#include "Input/Events.h"
#include "Layout/WidgetPath.h"
#include "SlateExport.h"
#include "Widgets/SWindow.h"

class SLATE_API FSlateApplication : public FSlateApplicationBase
{
public:
    static void Create();
    static void Shutdown();
    static bool IsInitialized() { return CurrentApplication != nullptr; }
    static FSlateApplication& Get();

    // Windows -------------------------------------------------------------------------------------

    /** Adds an on-screen window above the others. */
    void AddWindow(const TSharedRef<SWindow>& Window);
    void RemoveWindow(const TSharedRef<SWindow>& Window);
    void RegisterVirtualWindow(const TSharedRef<SWindow>& Window);
    void UnregisterVirtualWindow(const TSharedRef<SWindow>& Window);
    const TArray<TSharedRef<SWindow>>& GetTopLevelWindows() const { return Windows; }
    const TArray<TSharedRef<SWindow>>& GetVirtualWindows() const { return VirtualWindows; }

    /** The widget SetAllUserFocusToGameViewport focuses. */
    void RegisterGameViewport(const TSharedRef<SWidget>& Viewport) { GameViewport = Viewport; }
    TSharedPtr<SWidget> GetGameViewportWidget() const { return GameViewport.Pin(); }

    /** Lays out and ticks every window's widgets (on-screen and virtual), then updates the cursor shape. */
    void Tick(float DeltaTime);

    // Focus ---------------------------------------------------------------------------------------

    /** False when the widget is not in any window or does not take keyboard focus. */
    bool SetKeyboardFocus(const TSharedPtr<SWidget>& Widget, EFocusCause Cause = EFocusCause::SetDirectly);
    bool SetUserFocus(uint32 UserIndex, const TSharedPtr<SWidget>& Widget, EFocusCause Cause = EFocusCause::SetDirectly);
    void ClearKeyboardFocus(EFocusCause Cause = EFocusCause::SetDirectly);
    void ClearUserFocus(uint32 UserIndex, EFocusCause Cause = EFocusCause::SetDirectly) { ClearKeyboardFocus(Cause); }
    void SetAllUserFocusToGameViewport(EFocusCause Cause = EFocusCause::SetDirectly);
    TSharedPtr<SWidget> GetKeyboardFocusedWidget() const override { return FocusPath.GetLastWidget().Pin(); }
    TSharedPtr<SWidget> GetUserFocusedWidget(uint32 UserIndex) const { return GetKeyboardFocusedWidget(); }
    bool HasFocusedDescendants(const SWidget& Widget) const override;
    /** The path from a window to Widget, with geometry; invalid when no window holds it. */
    FWidgetPath FindPathToWidget(const TSharedRef<SWidget>& Widget) const;

    // Input ---------------------------------------------------------------------------------------

    bool ProcessKeyDownEvent(const FKeyEvent& InKeyEvent);
    bool ProcessKeyUpEvent(const FKeyEvent& InKeyEvent);
    bool ProcessKeyCharEvent(const FCharacterEvent& InCharacterEvent);
    bool ProcessMouseButtonDownEvent(const FPointerEvent& MouseEvent);
    bool ProcessMouseButtonUpEvent(const FPointerEvent& MouseEvent);
    bool ProcessMouseButtonDoubleClickEvent(const FPointerEvent& MouseEvent);
    bool ProcessMouseMoveEvent(const FPointerEvent& MouseEvent);
    bool ProcessMouseWheelOrGestureEvent(const FPointerEvent& MouseEvent);
    /** The cursor left every window: the hovered widgets are told. */
    void ProcessMouseLeftWindows();

    /** The topmost hit-testable widget under ScreenPosition and its ancestors, window first. */
    FWidgetPath LocateWidgetUnderPoint(const FVector2D& ScreenPosition) const;

    // Cursor --------------------------------------------------------------------------------------

    FVector2D GetCursorPos() const { return PlatformCursor->GetPosition(); }
    void SetCursorPos(const FVector2D& Position);
    const TSharedRef<ICursor>& GetPlatformCursor() const { return PlatformCursor; }
    /** Installs the cursor of a real window; null goes back to a generic one. */
    void SetPlatformCursor(const TSharedPtr<ICursor>& Cursor);

    /** The application-wide scale on top of each window's DPI scale (1 here). */
    float GetApplicationScale() const { return 1.0f; }

private:
    FSlateApplication();

    bool FindPathInTree(const TSharedRef<SWidget>& Root, const FGeometry& Geometry, const SWidget* Target,
                        TArray<FArrangedWidget>& Path) const;
    void TickTree(const TSharedRef<SWidget>& Widget, const FGeometry& Geometry, double Time, float DeltaTime);
    bool HitTestTree(const TSharedRef<SWidget>& Widget, const FGeometry& Geometry, const FVector2D& Point,
                     TArray<FArrangedWidget>& Path) const;
    template <typename HandlerType>
    bool Bubble(const FWidgetPath& Path, HandlerType&& Handler);
    FWidgetPath FreshFocusPath() const;
    void UpdateHover(const FWidgetPath& NewHoverPath, const FPointerEvent& MouseEvent);
    void FocusFromClick(const FWidgetPath& Path);

    static FSlateApplication* CurrentApplication;

    TArray<TSharedRef<SWindow>> Windows;
    TArray<TSharedRef<SWindow>> VirtualWindows;
    TWeakPtr<SWidget> GameViewport;
    FWeakWidgetPath FocusPath;
    FWeakWidgetPath HoverPath;
    /** Bumped by every focus change, so a change made while another is announced wins. */
    uint32 FocusChangeSerial = 0;
    TSharedRef<ICursor> PlatformCursor;
    double CurrentTime = 0.0;
};

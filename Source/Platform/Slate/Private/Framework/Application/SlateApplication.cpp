/*
 * Holds the one UI application: its windows, keyboard focus, hover state and platform cursor.
 * Create must run before Get. Tick then ticks every widget tree each frame and picks the cursor
 * shape. Input is routed by building widget paths, either by hit testing real windows from topmost
 * down or by searching trees for a given widget. Each event then bubbles from the deepest widget
 * up to its window. Focus and hover are kept as weak paths, and changes are announced with
 * OnFocusChanging, OnFocusLost, OnFocusReceived, OnMouseEnter and OnMouseLeave.
 */
#include "Framework/Application/SlateApplication.h"

FSlateApplication* FSlateApplication::CurrentApplication = nullptr;

FSlateApplication::FSlateApplication() : PlatformCursor(MakeShared<FGenericCursor>()) {}

void FSlateApplication::Create()
{
    // Create may run only once before each Shutdown; the same instance is also published as the
    // base application.
    checkf(CurrentApplication == nullptr, TEXT("FSlateApplication::Create: an application already exists"));
    CurrentApplication = new FSlateApplication();
    CurrentBaseApplication = CurrentApplication;
}

void FSlateApplication::Shutdown()
{
    // Safe to call with no application, since deleting a null pointer does nothing.
    delete CurrentApplication;
    CurrentApplication = nullptr;
    CurrentBaseApplication = nullptr;
}

FSlateApplication& FSlateApplication::Get()
{
    checkf(CurrentApplication != nullptr, TEXT("FSlateApplication::Get: no application was created"));
    return *CurrentApplication;
}

// -------------------------------------------------------------------------------------------------
// Windows and ticking

void FSlateApplication::AddWindow(const TSharedRef<SWindow>& Window)
{
    // Removing first means re-adding a window moves it to the end, and LocateWidgetUnderPoint
    // treats the last window as topmost.
    Windows.Remove(Window);
    Windows.Add(Window);
}

void FSlateApplication::RemoveWindow(const TSharedRef<SWindow>& Window)
{
    Windows.Remove(Window);
}

void FSlateApplication::RegisterVirtualWindow(const TSharedRef<SWindow>& Window)
{
    // Virtual windows are ticked and searched for focus paths, but LocateWidgetUnderPoint tests
    // only Windows, so they never receive pointer events from hit testing.
    VirtualWindows.AddUnique(Window);
}

void FSlateApplication::UnregisterVirtualWindow(const TSharedRef<SWindow>& Window)
{
    VirtualWindows.Remove(Window);
}

void FSlateApplication::TickTree(const TSharedRef<SWidget>& Widget, const FGeometry& Geometry, double Time, float DeltaTime)
{
    // Geometry is cached before Tick so the widget can read its current placement while ticking.
    // Hidden children, and their whole subtrees, are not ticked.
    Widget->SetCachedGeometry(Geometry);
    Widget->Tick(Geometry, Time, DeltaTime);
    TArray<FArrangedWidget> Children;
    Widget->ArrangeChildren(Geometry, Children);
    for (const FArrangedWidget& Child : Children)
    {
        if (Child.Widget->GetVisibility().IsVisible())
        {
            TickTree(Child.Widget, Child.Geometry, Time, DeltaTime);
        }
    }
}

void FSlateApplication::Tick(float DeltaTime)
{
    CurrentTime += DeltaTime;
    // Over copies: a widget's tick may add or remove windows.
    TArray<TSharedRef<SWindow>> AllWindows = Windows;
    AllWindows.Append(VirtualWindows);
    for (const TSharedRef<SWindow>& Window : AllWindows)
    {
        // The prepass runs before ticking, with the window's DPI scale, so the arrangement done
        // during the tick uses this frame's layout.
        Window->SlatePrepass(Window->GetDPIScaleFactor());
        TickTree(Window, Window->GetWindowGeometryInScreen(), CurrentTime, DeltaTime);
    }
    // The cursor takes the shape the deepest widget under it asks for.
    const FWidgetPath UnderCursor = LocateWidgetUnderPoint(GetCursorPos());
    EMouseCursor::Type Shape = EMouseCursor::Default;
    // Walks from the deepest widget toward the window; the first one whose GetCursor returns true
    // decides, and Default stands if none does.
    for (int32 Index = UnderCursor.Widgets.Num() - 1; Index >= 0; --Index)
    {
        if (UnderCursor.Widgets[Index].Widget->GetCursor(Shape))
        {
            break;
        }
    }
    if (PlatformCursor->GetType() != Shape)
    {
        PlatformCursor->SetType(Shape);
    }
}

// -------------------------------------------------------------------------------------------------
// Paths

bool FSlateApplication::FindPathInTree(const TSharedRef<SWidget>& Root, const FGeometry& Geometry, const SWidget* Target,
                                       TArray<FArrangedWidget>& Path) const
{
    // A depth-first search that pushes each widget and pops it when its subtree fails, so on
    // success Path runs from Root to Target. Widgets are matched by address and visibility is not
    // checked.
    Path.Add(FArrangedWidget(Root, Geometry));
    if (&Root.Get() == Target)
    {
        return true;
    }
    TArray<FArrangedWidget> Children;
    Root->ArrangeChildren(Geometry, Children);
    for (const FArrangedWidget& Child : Children)
    {
        if (FindPathInTree(Child.Widget, Child.Geometry, Target, Path))
        {
            return true;
        }
    }
    Path.Pop();
    return false;
}

FWidgetPath FSlateApplication::FindPathToWidget(const TSharedRef<SWidget>& Widget) const
{
    // Real windows are searched before virtual ones, and the first window holding the widget wins.
    TArray<TSharedRef<SWindow>> AllWindows = Windows;
    AllWindows.Append(VirtualWindows);
    for (const TSharedRef<SWindow>& Window : AllWindows)
    {
        TArray<FArrangedWidget> Path;
        if (FindPathInTree(Window, Window->GetWindowGeometryInScreen(), &Widget.Get(), Path))
        {
            return FWidgetPath(MoveTemp(Path));
        }
    }
    return FWidgetPath();
}

bool FSlateApplication::HasFocusedDescendants(const SWidget& Widget) const
{
    const TSharedPtr<SWidget> Focused = GetKeyboardFocusedWidget();
    // True only when the focused widget lies strictly below Widget, judged from the stored
    // FocusPath rather than the current layout.
    return Focused.IsValid() && Focused.Get() != &Widget && FocusPath.ContainsWidget(&Widget);
}

FWidgetPath FSlateApplication::FreshFocusPath() const
{
    const TSharedPtr<SWidget> Focused = GetKeyboardFocusedWidget();
    // Rebuilt from the current layout so key handlers get current geometry; empty when nothing is
    // focused or the focused widget is in no window.
    return Focused.IsValid() ? FindPathToWidget(Focused.ToSharedRef()) : FWidgetPath();
}

bool FSlateApplication::HitTestTree(const TSharedRef<SWidget>& Widget, const FGeometry& Geometry, const FVector2D& Point,
                                    TArray<FArrangedWidget>& Path) const
{
    const EVisibility Visibility = Widget->GetVisibility();
    // A widget that is not visible, or that misses the point, hides its whole subtree from the hit
    // test.
    if (!Visibility.IsVisible() || !Geometry.IsUnderLocation(Point))
    {
        return false;
    }
    Path.Add(FArrangedWidget(Widget, Geometry));
    if (Visibility.AreChildrenHitTestVisible())
    {
        TArray<FArrangedWidget> Children;
        Widget->ArrangeChildren(Geometry, Children);
        // Front to back: the child painted last is hit first.
        for (int32 Index = Children.Num() - 1; Index >= 0; --Index)
        {
            if (HitTestTree(Children[Index].Widget, Children[Index].Geometry, Point, Path))
            {
                return true;
            }
        }
    }
    // With no child hit, a widget that is visible but not hit-test visible is popped, so the
    // caller goes on to test its siblings.
    if (Visibility.IsHitTestVisible())
    {
        return true;
    }
    Path.Pop();
    return false;
}

FWidgetPath FSlateApplication::LocateWidgetUnderPoint(const FVector2D& ScreenPosition) const
{
    // Tests from the last window backward, so the most recently added window containing the point
    // wins.
    for (int32 Index = Windows.Num() - 1; Index >= 0; --Index)
    {
        const TSharedRef<SWindow>& Window = Windows[Index];
        const FGeometry Geometry = Window->GetWindowGeometryInScreen();
        if (!Geometry.IsUnderLocation(ScreenPosition))
        {
            continue;
        }
        TArray<FArrangedWidget> Path;
        if (HitTestTree(Window, Geometry, ScreenPosition, Path))
        {
            return FWidgetPath(MoveTemp(Path));
        }
        // The topmost window containing the point takes the event even where nothing inside is hit.
        return FWidgetPath({FArrangedWidget(Window, Geometry)});
    }
    return FWidgetPath();
}

// -------------------------------------------------------------------------------------------------
// Focus

bool FSlateApplication::SetUserFocus(uint32 UserIndex, const TSharedPtr<SWidget>& Widget, EFocusCause Cause)
{
    // A null widget means clear the focus, which always reports success.
    if (!Widget.IsValid())
    {
        ClearKeyboardFocus(Cause);
        return true;
    }
    if (!Widget->SupportsKeyboardFocus())
    {
        return false;
    }
    const FWidgetPath NewPath = FindPathToWidget(Widget.ToSharedRef());
    if (!NewPath.IsValid())
    {
        return false;
    }
    // Any request, even for the widget that has the focus, overrides a change being announced.
    const uint32 Serial = ++FocusChangeSerial;
    const TSharedPtr<SWidget> Previous = GetKeyboardFocusedWidget();
    if (Previous == Widget)
    {
        return true;
    }
    const FFocusEvent FocusEvent(Cause, UserIndex);
    const FWeakWidgetPath OldPath = FocusPath;
    // Every widget on the old path is told, then only the new-path widgets that were not on the
    // old path, so shared ancestors hear once.
    for (const TWeakPtr<SWidget>& Entry : OldPath.Widgets)
    {
        if (const TSharedPtr<SWidget> Old = Entry.Pin())
        {
            Old->OnFocusChanging(OldPath, NewPath, FocusEvent);
        }
    }
    for (const FArrangedWidget& Entry : NewPath.Widgets)
    {
        if (!OldPath.ContainsWidget(&Entry.Widget.Get()))
        {
            Entry.Widget->OnFocusChanging(OldPath, NewPath, FocusEvent);
        }
    }
    if (Serial != FocusChangeSerial)
    {
        // A widget moved the focus while this change was announced; that move stands.
        return false;
    }
    // Committed before the callbacks, so OnFocusLost and OnFocusReceived see the new focus. The
    // old widget is told first.
    FocusPath = FWeakWidgetPath(NewPath);
    if (Previous.IsValid())
    {
        Previous->OnFocusLost(FocusEvent);
    }
    Widget->OnFocusReceived(NewPath.GetLastGeometry(), FocusEvent);
    return true;
}

bool FSlateApplication::SetKeyboardFocus(const TSharedPtr<SWidget>& Widget, EFocusCause Cause)
{
    return SetUserFocus(0, Widget, Cause);
}

void FSlateApplication::ClearKeyboardFocus(EFocusCause Cause)
{
    const TSharedPtr<SWidget> Previous = GetKeyboardFocusedWidget();
    // With nothing focused the path is still reset, which drops entries whose widgets have died.
    if (!Previous.IsValid())
    {
        FocusPath = FWeakWidgetPath();
        return;
    }
    const uint32 Serial = ++FocusChangeSerial;
    const FFocusEvent FocusEvent(Cause, 0);
    const FWeakWidgetPath OldPath = FocusPath;
    const FWidgetPath NoPath;
    for (const TWeakPtr<SWidget>& Entry : OldPath.Widgets)
    {
        if (const TSharedPtr<SWidget> Old = Entry.Pin())
        {
            Old->OnFocusChanging(OldPath, NoPath, FocusEvent);
        }
    }
    // A handler set focus during the announcement; its change is kept and this clear is dropped.
    if (Serial != FocusChangeSerial)
    {
        return;
    }
    FocusPath = FWeakWidgetPath();
    Previous->OnFocusLost(FocusEvent);
}

void FSlateApplication::SetAllUserFocusToGameViewport(EFocusCause Cause)
{
    const TSharedPtr<SWidget> Viewport = GameViewport.Pin();
    // Falls back to clearing the focus when the game viewport widget no longer exists.
    if (Viewport.IsValid())
    {
        SetUserFocus(0, Viewport, Cause);
    }
    else
    {
        ClearKeyboardFocus(Cause);
    }
}

void FSlateApplication::FocusFromClick(const FWidgetPath& Path)
{
    // The deepest focusable widget under the click takes focus; when none on the path is
    // focusable, focus stays unchanged.
    for (int32 Index = Path.Widgets.Num() - 1; Index >= 0; --Index)
    {
        const TSharedRef<SWidget>& Widget = Path.Widgets[Index].Widget;
        if (Widget->SupportsKeyboardFocus())
        {
            SetUserFocus(0, Widget, EFocusCause::Mouse);
            return;
        }
    }
}

// -------------------------------------------------------------------------------------------------
// Input

template <typename HandlerType>
bool FSlateApplication::Bubble(const FWidgetPath& Path, HandlerType&& Handler)
{
    // Copy: a handler may change the tree.
    const TArray<FArrangedWidget> Entries = Path.Widgets;
    // Deepest first, toward the window; the first handler that returns handled stops the walk.
    for (int32 Index = Entries.Num() - 1; Index >= 0; --Index)
    {
        if (Handler(Entries[Index].Widget.Get(), Entries[Index].Geometry).IsEventHandled())
        {
            return true;
        }
    }
    return false;
}

bool FSlateApplication::ProcessKeyDownEvent(const FKeyEvent& InKeyEvent)
{
    // Key events follow the focus path, not the cursor.
    return Bubble(FreshFocusPath(), [&](SWidget& W, const FGeometry& G) { return W.OnKeyDown(G, InKeyEvent); });
}

bool FSlateApplication::ProcessKeyUpEvent(const FKeyEvent& InKeyEvent)
{
    return Bubble(FreshFocusPath(), [&](SWidget& W, const FGeometry& G) { return W.OnKeyUp(G, InKeyEvent); });
}

bool FSlateApplication::ProcessKeyCharEvent(const FCharacterEvent& InCharacterEvent)
{
    return Bubble(FreshFocusPath(), [&](SWidget& W, const FGeometry& G) { return W.OnKeyChar(G, InCharacterEvent); });
}

void FSlateApplication::UpdateHover(const FWidgetPath& NewHoverPath, const FPointerEvent& MouseEvent)
{
    const FWeakWidgetPath OldHover = HoverPath;
    // The new hover path is stored before the callbacks run. Leave is sent deepest-first to
    // widgets no longer hovered, then enter is sent window-first to newly hovered widgets.
    HoverPath = FWeakWidgetPath(NewHoverPath);
    for (int32 Index = OldHover.Widgets.Num() - 1; Index >= 0; --Index)
    {
        const TSharedPtr<SWidget> Old = OldHover.Widgets[Index].Pin();
        if (Old.IsValid() && !NewHoverPath.ContainsWidget(Old.Get()))
        {
            Old->OnMouseLeave(MouseEvent);
        }
    }
    for (const FArrangedWidget& Entry : NewHoverPath.Widgets)
    {
        if (!OldHover.ContainsWidget(&Entry.Widget.Get()))
        {
            Entry.Widget->OnMouseEnter(Entry.Geometry, MouseEvent);
        }
    }
}

bool FSlateApplication::ProcessMouseMoveEvent(const FPointerEvent& MouseEvent)
{
    // static_cast truncates toward zero, so 12.7 becomes 12.
    PlatformCursor->SetPosition(static_cast<int32>(MouseEvent.GetScreenSpacePosition().X),
                                static_cast<int32>(MouseEvent.GetScreenSpacePosition().Y));
    const FWidgetPath Path = LocateWidgetUnderPoint(MouseEvent.GetScreenSpacePosition());
    UpdateHover(Path, MouseEvent);
    return Bubble(Path, [&](SWidget& W, const FGeometry& G) { return W.OnMouseMove(G, MouseEvent); });
}

void FSlateApplication::ProcessMouseLeftWindows()
{
    // An empty path gives every hovered widget OnMouseLeave with a default event.
    UpdateHover(FWidgetPath(), FPointerEvent());
}

bool FSlateApplication::ProcessMouseButtonDownEvent(const FPointerEvent& MouseEvent)
{
    const FWidgetPath Path = LocateWidgetUnderPoint(MouseEvent.GetScreenSpacePosition());
    const bool bHandled = Bubble(Path, [&](SWidget& W, const FGeometry& G) { return W.OnMouseButtonDown(G, MouseEvent); });
    // Focus moves on every press, whether or not a widget handled it.
    FocusFromClick(Path);
    return bHandled;
}

bool FSlateApplication::ProcessMouseButtonUpEvent(const FPointerEvent& MouseEvent)
{
    const FWidgetPath Path = LocateWidgetUnderPoint(MouseEvent.GetScreenSpacePosition());
    return Bubble(Path, [&](SWidget& W, const FGeometry& G) { return W.OnMouseButtonUp(G, MouseEvent); });
}

bool FSlateApplication::ProcessMouseButtonDoubleClickEvent(const FPointerEvent& MouseEvent)
{
    const FWidgetPath Path = LocateWidgetUnderPoint(MouseEvent.GetScreenSpacePosition());
    if (Bubble(Path, [&](SWidget& W, const FGeometry& G) { return W.OnMouseButtonDoubleClick(G, MouseEvent); }))
    {
        return true;
    }
    // Nobody wanted the double click: it counts as a press.
    return ProcessMouseButtonDownEvent(MouseEvent);
}

bool FSlateApplication::ProcessMouseWheelOrGestureEvent(const FPointerEvent& MouseEvent)
{
    const FWidgetPath Path = LocateWidgetUnderPoint(MouseEvent.GetScreenSpacePosition());
    return Bubble(Path, [&](SWidget& W, const FGeometry& G) { return W.OnMouseWheel(G, MouseEvent); });
}

// -------------------------------------------------------------------------------------------------
// Cursor

void FSlateApplication::SetCursorPos(const FVector2D& Position)
{
    PlatformCursor->SetPosition(static_cast<int32>(Position.X), static_cast<int32>(Position.Y));
}

void FSlateApplication::SetPlatformCursor(const TSharedPtr<ICursor>& Cursor)
{
    // A null cursor puts back a generic one, so PlatformCursor always has an object behind it.
    PlatformCursor = Cursor.IsValid() ? Cursor.ToSharedRef() : TSharedRef<ICursor>(MakeShared<FGenericCursor>());
}

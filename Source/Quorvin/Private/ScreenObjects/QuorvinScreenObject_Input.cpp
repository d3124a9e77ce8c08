// Screen object: focus through the host widget's focus stack, the key and mouse events that bubble
// from the object where they enter up to the root screen, and the hit tests that find that object.

#include "ScreenObjects/QuorvinScreenObject.h"

#include "UserWidgets/QuorvinWidget.h"

bool UQuorvinScreenObject::CanReceiveFocus() const
{
    // A non-root object needs a valid RootID to take focus; a root object does not.
    return bCanReceiveFocus && bIsAlive && (bIsRootObject || RootID.IsValid());
}

bool UQuorvinScreenObject::Focus()
{
    // OnTryFocus fires even when the request is refused below.
    OnTryFocus();
    UQuorvinWidget* Widget = ParentWidget.Get();
    if (Widget == nullptr || !CanReceiveFocus())
    {
        return false;
    }
    // Handed to the widget, the request counts as done: the widget may still refuse an alternate
    // target that cannot take focus (an orphan, a dead object), which IsFocused then shows.
    UQuorvinScreenObject* Target = AltFocusTarget != nullptr ? AltFocusTarget : this;
    // AltFocusTarget redirects the request, and IsFocused checks that same target.
    Widget->FocusScreenObject(Target);
    return true;
}

void UQuorvinScreenObject::ReceiveFocus()
{
    QV_STACK_GATE_VOID();
    if (!CanReceiveFocus())
    {
        return;
    }
    // The focused object is shown, its current cell buffer mode is applied again and a redraw is
    // requested before the focus hooks run.
    Show();
    SetCellBufferMode(CellBufferMode);
    MarkRenderDirty();
    OnReceiveFocus();
    OnFocusChanged();
    if (UQuorvinScreenObject* Parent = GetParentScreenObject())
    {
        // The parent chain is notified with this object as both the calling child and the focused
        // child.
        Parent->OnChildScreenObjectReceiveFocus(this, this);
    }
}

void UQuorvinScreenObject::LoseFocus()
{
    // There is no CanReceiveFocus check, so the loss hooks run even on an object that could not
    // take focus now.
    OnLoseFocus();
    OnFocusChanged();
}

bool UQuorvinScreenObject::IsFocused() const
{
    QV_STACK_GATE(false);
    UQuorvinWidget* Widget = ParentWidget.Get();
    if (Widget == nullptr)
    {
        return false;
    }
    // With AltFocusTarget set, this object reports focused exactly when its alternate target holds
    // the widget's focus.
    return Widget->IsScreenObjectFocused(AltFocusTarget != nullptr ? AltFocusTarget : this);
}

void UQuorvinScreenObject::OnChildScreenObjectReceiveFocus(UQuorvinScreenObject* CallingChild,
                                                           UQuorvinScreenObject* FocusedChildObject)
{
    QV_STACK_GATE_VOID();
    // Each ancestor shows itself and passes itself on as the calling child while the focused
    // object stays fixed: with C focused, B is called with (C, C) and A with (B, C).
    if (FocusedChildObject == nullptr)
    {
        return;
    }
    Show();
    ExtraOnChildScreenObjectReceiveFocus(CallingChild, FocusedChildObject);
    if (UQuorvinScreenObject* Parent = GetParentScreenObject())
    {
        Parent->OnChildScreenObjectReceiveFocus(this, FocusedChildObject);
    }
}

void UQuorvinScreenObject::OnEndUseTerminal()
{
    QV_STACK_GATE_VOID();
    // This object's hook runs before its children's, depth first, over a copy of the child list.
    ExtraOnEndUseTerminal();
    for (UQuorvinScreenObject* Child : TArray<UQuorvinScreenObject*>(ChildScreenObjects))
    {
        if (Child != nullptr)
        {
            Child->OnEndUseTerminal();
        }
    }
}

// -------------------------------------------------------------------------------------------------
// Keys

bool UQuorvinScreenObject::ReceiveKeyDown(const FQVKeyEvent& KeyEvent, UQuorvinScreenObject* Handler)
{
    QV_STACK_GATE(false);
    // A null Handler means the key is not yet handled. The first object whose OnKeyDown returns
    // true becomes Handler, and every ancestor above it gets OnChildHandledKeyDown instead of
    // OnKeyDown; for example, if C ignores the key and B handles it, A gets OnChildHandledKeyDown
    // with B and the result is true.
    bool bHandled = Handler != nullptr;
    if (Handler == nullptr)
    {
        if (OnKeyDown(KeyEvent))
        {
            bHandled = true;
            Handler = this;
        }
    }
    else
    {
        OnChildHandledKeyDown(KeyEvent, Handler);
    }
    if (UQuorvinScreenObject* Parent = GetParentScreenObject())
    {
        // The parent call sits on the left of || so it runs even when bHandled is already true.
        bHandled = Parent->ReceiveKeyDown(KeyEvent, Handler) || bHandled;
    }
    return bHandled;
}

bool UQuorvinScreenObject::ReceiveKeyUp(const FQVKeyEvent& KeyEvent, bool bHandled)
{
    QV_STACK_GATE(false);
    // Key up bubbles the same way but carries only the handled flag, not the object that handled
    // the key.
    if (!bHandled)
    {
        bHandled = OnKeyUp(KeyEvent);
    }
    else
    {
        OnChildHandledKeyUp(KeyEvent);
    }
    if (UQuorvinScreenObject* Parent = GetParentScreenObject())
    {
        bHandled = Parent->ReceiveKeyUp(KeyEvent, bHandled) || bHandled;
    }
    return bHandled;
}

// -------------------------------------------------------------------------------------------------
// Mouse: one procedure for every event. Unhandled, the event fires the object's delegates and its
// own hook; handled below, the object gets the child-handled hook instead; then the parent.

namespace
{
template <typename FOwnHook, typename FChildHook, typename FParentReceive>
bool BubbleMouseEvent(UQuorvinScreenObject* Object, bool bHandled, const FSimpleDelegate* Native,
                      const FQVDynamicDelegate* Dynamic, bool bDelegatesHandle, FOwnHook&& OwnHook,
                      FChildHook&& ChildHook, FParentReceive&& ParentReceive)
{
    // Both delegates run when they are bound, and bDelegatesHandle decides whether running them
    // counts as handling the event.
    if (!bHandled)
    {
        bool bNowHandled = false;
        if (Native != nullptr && Native->IsBound())
        {
            Native->Execute();
            bNowHandled = bDelegatesHandle;
        }
        if (Dynamic != nullptr && Dynamic->IsBound())
        {
            Dynamic->Execute();
            bNowHandled |= bDelegatesHandle;
        }
        // OwnHook sits on the left of || so the object's own hook runs even when a delegate
        // already handled the event.
        bHandled = OwnHook() || bNowHandled;
    }
    else
    {
        ChildHook();
    }
    if (UQuorvinScreenObject* Parent = Object->GetParentScreenObject())
    {
        // The parent is always reached, handled or not, and the result is true if any level
        // handled the event.
        bHandled = ParentReceive(Parent, bHandled) || bHandled;
    }
    return bHandled;
}
}

bool UQuorvinScreenObject::ReceiveMouseMove(FIntPoint Location, bool bHandled)
{
    QV_STACK_GATE(false);
    return BubbleMouseEvent(
        this, bHandled, &MouseMoveDelegate, &_MouseMoveDelegate, true, [&] { return OnMouseMove(Location); },
        [&] { OnChildHandledMouseMove(Location); },
        [&](UQuorvinScreenObject* Parent, bool bIn) { return Parent->ReceiveMouseMove(Location, bIn); });
}

bool UQuorvinScreenObject::ReceiveMouseHover(FIntPoint Location, bool bHandled)
{
    QV_STACK_GATE(false);
    return BubbleMouseEvent(
        this, bHandled, &MouseHoverDelegate, &_MouseHoverDelegate, true, [&] { return OnMouseHover(Location); },
        [&] { OnChildHandledMouseHover(Location); },
        [&](UQuorvinScreenObject* Parent, bool bIn) { return Parent->ReceiveMouseHover(Location, bIn); });
}

bool UQuorvinScreenObject::ReceiveMouseUnhover(FIntPoint Location, bool bHandled)
{
    QV_STACK_GATE(false);
    // Unhover delegates do not count as handling, so ancestors still get their own unhover hooks
    // and delegates unless some OnMouseUnhover returns true.
    return BubbleMouseEvent(
        this, bHandled, &MouseUnhoverDelegate, &_MouseUnhoverDelegate, false, [&] { return OnMouseUnhover(Location); },
        [&] { OnChildHandledMouseUnhover(Location); },
        [&](UQuorvinScreenObject* Parent, bool bIn) { return Parent->ReceiveMouseUnhover(Location, bIn); });
}

bool UQuorvinScreenObject::ReceiveMouseButtonDown(FIntPoint Location, const FKey& Button, bool bHandled)
{
    QV_STACK_GATE(false);
    return BubbleMouseEvent(
        this, bHandled, &MouseButtonDownDelegate, &_MouseButtonDownDelegate, true,
        [&] { return OnMouseButtonDown(Location, Button); }, [&] { OnChildHandledMouseButtonDown(Location, Button); },
        [&](UQuorvinScreenObject* Parent, bool bIn) { return Parent->ReceiveMouseButtonDown(Location, Button, bIn); });
}

bool UQuorvinScreenObject::ReceiveMouseButtonUp(FIntPoint Location, const FKey& Button, bool bHandled)
{
    QV_STACK_GATE(false);
    return BubbleMouseEvent(
        this, bHandled, &MouseButtonUpDelegate, &_MouseButtonUpDelegate, true,
        [&] { return OnMouseButtonUp(Location, Button); }, [&] { OnChildHandledMouseButtonUp(Location, Button); },
        [&](UQuorvinScreenObject* Parent, bool bIn) { return Parent->ReceiveMouseButtonUp(Location, Button, bIn); });
}

bool UQuorvinScreenObject::ReceiveMouseWheel(FIntPoint Location, const FPointerEvent& InMouseEvent, bool bHandled)
{
    QV_STACK_GATE(false);
    // The wheel has no delegates, so only OnMouseWheel can handle it.
    return BubbleMouseEvent(
        this, bHandled, nullptr, nullptr, false, [&] { return OnMouseWheel(Location, InMouseEvent); },
        [&] { OnChildHandledMouseWheel(Location, InMouseEvent); },
        [&](UQuorvinScreenObject* Parent, bool bIn) { return Parent->ReceiveMouseWheel(Location, InMouseEvent, bIn); });
}

// -------------------------------------------------------------------------------------------------
// Hit tests

bool UQuorvinScreenObject::AbsoluteRectContainsPoint(FIntPoint Point) const
{
    return GetAbsoluteRect().Contains(Point);
}

UQuorvinScreenObject* UQuorvinScreenObject::GetTopmostChildScreenObjectAtCoords(FIntPoint Location)
{
    // Only this object's absolute rect is tested first; the result is the first object, in the
    // order GetChildScreenObjects(true) returns, whose draw rect contains the point, with no
    // visibility test.
    if (!AbsoluteRectContainsPoint(Location))
    {
        return nullptr;
    }
    for (UQuorvinScreenObject* Object : GetChildScreenObjects(true))
    {
        if (Object->GetDrawRect().Contains(Location))
        {
            return Object;
        }
    }
    return nullptr;
}

UQuorvinScreenObject* UQuorvinScreenObject::GetTopmostScreenObjectContainingPoint(const FQVCoord& Point)
{
    // An invisible object hides its whole subtree from the hit test.
    if (!IsVisible(true))
    {
        return nullptr;
    }
    QV_STACK_GATE(nullptr);
    // In render order: children in front (keys 0 and above), this object, children behind.
    const TArray<UQuorvinScreenObject*> Sorted = GetSortedChildScreenObjects();
    int32 Index = 0;
    // Sorted must list non-negative layer keys first: with keys [2, 0, -1], the first two children
    // are tested, then this object's clipped draw rect, then the child with key -1.
    for (; Index < Sorted.Num() && Sorted[Index]->LayerKey.Value >= 0; ++Index)
    {
        if (UQuorvinScreenObject* Hit = Sorted[Index]->GetTopmostScreenObjectContainingPoint(Point))
        {
            return Hit;
        }
    }
    if (GetClippedDrawRect().Contains(Point.ToIntPoint()))
    {
        return this;
    }
    for (; Index < Sorted.Num(); ++Index)
    {
        if (UQuorvinScreenObject* Hit = Sorted[Index]->GetTopmostScreenObjectContainingPoint(Point))
        {
            return Hit;
        }
    }
    return nullptr;
}

UQuorvinScreenObject* UQuorvinScreenObject::GetScreenObjectByHoveredCell(const FQVCoord& Coord, const FQuorvinCell& Cell)
{
    // Cells carry the ID of the object that drew them, so a cell without a valid ID matches
    // nothing.
    if (!Cell.ScreenObjectID.IsValid())
    {
        return nullptr;
    }
    if (IsVisible(false) && GetID() == Cell.ScreenObjectID)
    {
        return this;
    }
    // Returns the first visible descendant whose ID matches the cell's.
    for (UQuorvinScreenObject* Object : GetChildScreenObjects(true))
    {
        if (Object->IsVisible(false) && Object->GetID() == Cell.ScreenObjectID)
        {
            return Object;
        }
    }
    return nullptr;
}

bool UQuorvinScreenObject::FocusScreenObjectByHoveredCell(const FQVCoord& Coord, const FQuorvinCell& Cell)
{
    if (!Cell.ScreenObjectID.IsValid())
    {
        return false;
    }
    // Focus is tried on the matching object first and then on its ancestors, in the order
    // GetParentScreenObjects returns them; the first one that accepts wins.
    if (IsVisible(true) && GetID() == Cell.ScreenObjectID && Focus())
    {
        return true;
    }
    for (UQuorvinScreenObject* Object : GetChildScreenObjects(true))
    {
        if (!Object->IsVisible(true) || Object->GetID() != Cell.ScreenObjectID)
        {
            continue;
        }
        if (Object->Focus())
        {
            return true;
        }
        for (UQuorvinScreenObject* Ancestor : Object->GetParentScreenObjects())
        {
            if (Ancestor->Focus())
            {
                return true;
            }
        }
    }
    return false;
}

FIntPoint UQuorvinScreenObject::GetAbsoluteMouseLocInTermScreen() const
{
    const UQuorvinWidget* Widget = ParentWidget.Get();
    // Without a parent widget the location is (-1, -1).
    return Widget != nullptr ? Widget->GetMousePosition() : FIntPoint(-1, -1);
}

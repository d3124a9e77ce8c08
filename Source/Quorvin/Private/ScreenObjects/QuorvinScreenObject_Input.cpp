// Screen object: focus through the host widget's focus stack, and the mouse events that bubble
// from the object where they enter up to the root screen.

#include "ScreenObjects/QuorvinScreenObject.h"

#include "UserWidgets/QuorvinWidget.h"

bool UQuorvinScreenObject::CanReceiveFocus() const
{
    return bCanReceiveFocus && bIsAlive && (bIsRootObject || RootID.IsValid());
}

bool UQuorvinScreenObject::Focus()
{
    OnTryFocus();
    UQuorvinWidget* Widget = ParentWidget.Get();
    if (Widget == nullptr || !CanReceiveFocus())
    {
        return false;
    }
    Widget->FocusScreenObject(AltFocusTarget != nullptr ? AltFocusTarget : this);
    return true;
}

void UQuorvinScreenObject::ReceiveFocus()
{
    QV_STACK_GATE_VOID();
    if (!CanReceiveFocus())
    {
        return;
    }
    Show();
    SetCellBufferMode(CellBufferMode);
    MarkRenderDirty();
    OnReceiveFocus();
    OnFocusChanged();
    if (UQuorvinScreenObject* Parent = GetParentScreenObject())
    {
        Parent->OnChildScreenObjectReceiveFocus(this, this);
    }
}

void UQuorvinScreenObject::LoseFocus()
{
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
    return Widget->IsScreenObjectFocused(AltFocusTarget != nullptr ? AltFocusTarget : this);
}

void UQuorvinScreenObject::OnChildScreenObjectReceiveFocus(UQuorvinScreenObject* CallingChild,
                                                           UQuorvinScreenObject* FocusedChildObject)
{
    QV_STACK_GATE_VOID();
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

bool UQuorvinScreenObject::ReceiveMouseUnhover(FIntPoint Location, bool bHandled)
{
    QV_STACK_GATE(false);
    if (!bHandled)
    {
        // The unhover delegates fire but do not count as handling it.
        if (MouseUnhoverDelegate.IsBound())
        {
            MouseUnhoverDelegate.Execute();
        }
        _MouseUnhoverDelegate.ExecuteIfBound();
        bHandled = OnMouseUnhover(Location);
    }
    else
    {
        OnChildHandledMouseUnhover(Location);
    }
    if (UQuorvinScreenObject* Parent = GetParentScreenObject())
    {
        bHandled = Parent->ReceiveMouseUnhover(Location, bHandled) || bHandled;
    }
    return bHandled;
}

// Screen object: visibility (hidden, soft hidden, transparent), the render-dirty mark and the
// tick and render hooks' defaults.

#include "ScreenObjects/QuorvinScreenObject.h"

#include "UserWidgets/QuorvinWidget.h"

bool UQuorvinScreenObject::IsVisible(bool bIncludeParents) const
{
    if (bHidden || MasterOpacity <= 0.0f)
    {
        return false;
    }
    QV_STACK_GATE(false);
    const UQuorvinScreenObject* Parent = GetParentScreenObject();
    return bIncludeParents && Parent != nullptr ? Parent->IsVisible(true) : true;
}

bool UQuorvinScreenObject::ShouldOccludeOthers() const
{
    return MasterOpacity >= 1.0f && GetBackgroundColor().A >= 1.0f;
}

bool UQuorvinScreenObject::Show()
{
    if (!bHidden)
    {
        return false;
    }
    bHidden = false;
    ShowLayer(LayerKeyChain);
    OnShow();
    MarkRenderDirty();
    for (UQuorvinScreenObject* Child : TArray<UQuorvinScreenObject*>(ChildScreenObjects))
    {
        if (Child != nullptr)
        {
            Child->OnShowParentScreenObject();
        }
    }
    return true;
}

bool UQuorvinScreenObject::Hide()
{
    if (bHidden)
    {
        return false;
    }
    bHidden = true;
    HideLayer(LayerKeyChain);
    if (UQuorvinWidget* Widget = ParentWidget.Get(); Widget != nullptr && IsFocused())
    {
        Widget->MaybePopScreenObjectFocusStack();
    }
    OnHide();
    for (UQuorvinScreenObject* Child : TArray<UQuorvinScreenObject*>(ChildScreenObjects))
    {
        if (Child != nullptr)
        {
            Child->OnHideParentScreenObject();
        }
    }
    return true;
}

bool UQuorvinScreenObject::SoftShow()
{
    if (!bSoftHidden)
    {
        return false;
    }
    bSoftHidden = false;
    SoftShowLayer(LayerKeyChain);
    OnSoftShow();
    MarkRenderDirty();
    return true;
}

bool UQuorvinScreenObject::SoftHide()
{
    if (bSoftHidden)
    {
        return false;
    }
    bSoftHidden = true;
    SoftHideLayer(LayerKeyChain);
    OnSoftHide();
    return true;
}

void UQuorvinScreenObject::OnShowParentScreenObject()
{
    QV_STACK_GATE_VOID();
    MarkRenderDirty();
    for (UQuorvinScreenObject* Child : TArray<UQuorvinScreenObject*>(ChildScreenObjects))
    {
        if (Child != nullptr)
        {
            Child->OnShowParentScreenObject();
        }
    }
}

void UQuorvinScreenObject::OnHideParentScreenObject()
{
    QV_STACK_GATE_VOID();
    if (UQuorvinWidget* Widget = ParentWidget.Get(); Widget != nullptr && IsFocused())
    {
        Widget->MaybePopScreenObjectFocusStack();
    }
    for (UQuorvinScreenObject* Child : TArray<UQuorvinScreenObject*>(ChildScreenObjects))
    {
        if (Child != nullptr)
        {
            Child->OnHideParentScreenObject();
        }
    }
}

void UQuorvinScreenObject::MarkRenderDirty()
{
    bRenderDirty = true;
    OnMarkRenderDirty();
}

bool UQuorvinScreenObject::ShouldTick_Implementation()
{
    return IsVisible(true) || bTicksWhenHidden;
}

bool UQuorvinScreenObject::ShouldRender_Implementation()
{
    return IsVisible(true) && bRenderDirty;
}

/*
 * Stacks every tab's content in one overlay for a tab box and keeps only the child that last took
 * focus visible. SetTabBox links the overlay back to its box, which the removal hook then notifies
 * so the box can drop the tab. Window titles and tab names come from the first visible child,
 * which is normally the focused tab.
 */
#include "ScreenObjects/Elements/QVTabContentsOverlay.h"

#include "ScreenObjects/Elements/QVTabBox.h"

UQVTabContentsOverlay::UQVTabContentsOverlay() = default;

void UQVTabContentsOverlay::SetTabBox(UQVTabBox* _TabBox)
{
    TabBox = _TabBox;
}

UQVTabBox* UQVTabContentsOverlay::GetTabBox() const
{
    return TabBox.Get();
}

void UQVTabContentsOverlay::ExtraScreenObjectInit_Implementation()
{
    Super::ExtraScreenObjectInit_Implementation();
    SetChildLayoutMode(EQuorvinChildLayoutMode::Overlay);
    SetBoxStyle(EQuorvinBoxStyle::NoBorder);
    SetHorizontalSizingMode(EQuorvinSizingMode::Fill);
    SetVerticalSizingMode(EQuorvinSizingMode::Fill);
}

UQuorvinScreenObject* UQVTabContentsOverlay::GetFirstVisibleChild() const
{
    // Children are visited in sorted order, so when more than one is visible the first by key
    // wins.
    for (UQuorvinScreenObject* Child : GetSortedChildScreenObjects())
    {
        if (Child->IsVisible(false))
        {
            return Child;
        }
    }
    return nullptr;
}

FString UQVTabContentsOverlay::GetWindowTitle() const
{
    const UQuorvinScreenObject* Child = GetFirstVisibleChild();
    return Child != nullptr ? Child->GetWindowTitle() : Super::GetWindowTitle();
}

FString UQVTabContentsOverlay::GetTabName() const
{
    const UQuorvinScreenObject* Child = GetFirstVisibleChild();
    // With no visible child it falls back to its own window title, which in turn falls back to the
    // base class.
    return Child != nullptr ? Child->GetTabName() : GetWindowTitle();
}

void UQVTabContentsOverlay::ExtraOnChildScreenObjectReceiveFocus_Implementation(UQuorvinScreenObject* CallingChild,
                                                                                UQuorvinScreenObject* FocusedChildObject)
{
    if (CallingChild == nullptr)
    {
        return;
    }
    for (UQuorvinScreenObject* Child : GetChildScreenObjects(false))
    {
        // Hiding every other child is what leaves only the newly focused tab drawn.
        if (Child != CallingChild)
        {
            Child->Hide();
        }
    }
}

void UQVTabContentsOverlay::OnRemoveScreenObject_Implementation(UQuorvinScreenObject* RemovingObject)
{
    // Runs the base removal first, then lets the tab box drop the matching tab and, if the box is
    // now empty, orphan itself.
    Super::OnRemoveScreenObject_Implementation(RemovingObject);
    if (UQVTabBox* Box = TabBox.Get())
    {
        Box->OnTabRemoved(RemovingObject);
    }
}

/*
 * A box moved by dragging it with the mouse. A press records the pointer and the current offset
 * and registers the box with its parent widget. A move sets the offset to the starting offset plus
 * the pointer's travel. A release clears the drag state and ends the widget's drag. The box can
 * also be moved to the front on its own presses and on presses its children handle.
 */
#include "ScreenObjects/Elements/QVDraggableBox.h"

#include "QVElementMath.h"

#include "UserWidgets/QuorvinWidget.h"

UQVDraggableBox::UQVDraggableBox() = default;

bool UQVDraggableBox::OnMouseButtonDown_Implementation(FIntPoint Location, const FKey& Button)
{
    DragStartLocation = Location;
    DragOffset = GetOffset();
    DragStartOffset = DragOffset;
    bDragging = true;
    if (bMoveToFrontWhenClicked)
    {
        MoveToFront();
    }
    if (UQuorvinWidget* Widget = GetParentWidget_())
    {
        Widget->BeginDragging(this);
    }
    return true;
}

bool UQVDraggableBox::OnMouseMove_Implementation(FIntPoint Location)
{
    if (bDragging)
    {
        // Example: offset (5, 3), pressed at (10, 10), pointer now at (14, 8) gives (9, 1). The
        // sum is taken in 64 bits and clamped to the int32 range.
        DragOffset = FIntPoint(QVElementMath::Saturate(static_cast<int64>(DragStartOffset.X) + Location.X - DragStartLocation.X),
                               QVElementMath::Saturate(static_cast<int64>(DragStartOffset.Y) + Location.Y - DragStartLocation.Y));
        SetOffset(DragOffset);
    }
    // Mouse moves are reported as handled even when no drag is in progress.
    return true;
}

bool UQVDraggableBox::OnMouseButtonUp_Implementation(FIntPoint Location, const FKey& Button)
{
    bDragging = false;
    DragStartLocation = FIntPoint(0, 0);
    DragOffset = FIntPoint(0, 0);
    if (UQuorvinWidget* Widget = GetParentWidget_())
    {
        Widget->EndDragging();
    }
    return true;
}

void UQVDraggableBox::OnChildHandledMouseButtonDown_Implementation(FIntPoint Location, const FKey& Button)
{
    if (bMoveToFrontWhenClicked)
    {
        MoveToFront();
    }
}

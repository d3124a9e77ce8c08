/*
 * Gives a single-slot widget the child's desired size plus the padding, then places the child
 * inside the padded area according to the slot's alignment.
 */
#include "Widgets/SCompoundWidget.h"

FVector2D SCompoundWidget::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    // Reads the child's DesiredSize, which SlatePrepass computes for the children before their
    // parent.
    return ChildSlot.Widget->GetDesiredSize() + ChildSlot.SlotPadding.GetDesiredSize();
}

void SCompoundWidget::OnArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& ArrangedChildren) const
{
    FVector2D Offset;
    FVector2D Size;
    AlignChild(AllottedGeometry.GetLocalSize(), ChildSlot.Widget->GetDesiredSize(), ChildSlot.HorizontalAlignment,
               ChildSlot.VerticalAlignment, ChildSlot.SlotPadding, Offset, Size);
    ArrangedChildren.Add(FArrangedWidget(ChildSlot.Widget, AllottedGeometry.MakeChild(Offset, Size)));
}

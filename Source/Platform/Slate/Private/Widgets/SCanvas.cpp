/*
 * Places each child freely: its slot gives a position and a size, and the alignment chooses which
 * point of the child sits at that position.
 */
#include "Widgets/SCanvas.h"

#include "SlotArray.h"

SCanvas::FSlot& SCanvas::AddSlot()
{
    // Slots stay in the order added, and that order is the order they are arranged in.
    Slots.Add(MakeUnique<FSlot>());
    Invalidate(EInvalidateWidgetReason::Layout);
    return *Slots.Last();
}

bool SCanvas::RemoveSlot(const TSharedRef<SWidget>& Widget)
{
    return RemoveSlotHolding(*this, Slots, Widget);
}

void SCanvas::ClearChildren()
{
    Slots.Empty();
    Invalidate(EInvalidateWidgetReason::Layout);
}

TArray<TSharedRef<SWidget>> SCanvas::GetChildWidgets() const
{
    return SlotWidgets(Slots);
}

FVector2D SCanvas::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    // A canvas takes what it is given; it asks for nothing itself.
    return FVector2D(0.0, 0.0);
}

// The position is the anchor point. For example, size (100,40) at (200,50) with centre/bottom
// alignment gives offset (150,10). Left and top alignment place the child's corner at the
// position.
void SCanvas::OnArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& ArrangedChildren) const
{
    for (const TUniquePtr<FSlot>& Slot : Slots)
    {
        const FVector2D Size = Slot->SlotSize;
        FVector2D Offset = Slot->SlotPosition;
        if (Slot->HorizontalAlignment == HAlign_Center)
        {
            Offset.X -= Size.X * 0.5;
        }
        else if (Slot->HorizontalAlignment == HAlign_Right)
        {
            Offset.X -= Size.X;
        }
        if (Slot->VerticalAlignment == VAlign_Center)
        {
            Offset.Y -= Size.Y * 0.5;
        }
        else if (Slot->VerticalAlignment == VAlign_Bottom)
        {
            Offset.Y -= Size.Y;
        }
        ArrangedChildren.Add(FArrangedWidget(Slot->Widget, AllottedGeometry.MakeChild(Offset, Size)));
    }
}

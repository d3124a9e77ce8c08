/*
 * Stacks children over the same area in ascending ZOrder. Slots stay sorted by ZOrder, so array
 * order is paint order. The overlay's desired size is the largest child's size on each axis.
 */
#include "Widgets/SOverlay.h"

#include "SlotArray.h"

#include <algorithm>

SOverlay::FOverlaySlot& SOverlay::AddSlot()
{
    // One above the last, which is the highest order: slots with orders 0 and 3 give 4, and no
    // slots give 0.
    return AddSlot(Slots.Num() > 0 ? Slots.Last()->ZOrder + 1 : 0);
}

SOverlay::FOverlaySlot& SOverlay::AddSlot(int32 ZOrder)
{
    // Above every slot of a lower or equal order, below those of a higher one.
    int32 Index = 0;
    // Inserts after every equal order: into [0,2,2,5], a new 2 goes at index 3, so among equal
    // orders the later slot draws on top.
    while (Index < Slots.Num() && Slots[Index]->ZOrder <= ZOrder)
    {
        ++Index;
    }
    Slots.Insert(MakeUnique<FOverlaySlot>(ZOrder), Index);
    Invalidate(EInvalidateWidgetReason::Layout);
    return *Slots[Index];
}

bool SOverlay::RemoveSlot(int32 ZOrder)
{
    // Removes only the first slot with that order, even when several share it.
    for (int32 Index = 0; Index < Slots.Num(); ++Index)
    {
        if (Slots[Index]->ZOrder == ZOrder)
        {
            Slots.RemoveAt(Index);
            Invalidate(EInvalidateWidgetReason::Layout);
            return true;
        }
    }
    return false;
}

bool SOverlay::RemoveSlot(const TSharedRef<SWidget>& Widget)
{
    return RemoveSlotHolding(*this, Slots, Widget);
}

void SOverlay::ClearChildren()
{
    Slots.Empty();
    Invalidate(EInvalidateWidgetReason::Layout);
}

TArray<TSharedRef<SWidget>> SOverlay::GetChildWidgets() const
{
    return SlotWidgets(Slots);
}

FVector2D SOverlay::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    FVector2D Size(0.0, 0.0);
    for (const TUniquePtr<FOverlaySlot>& Slot : Slots)
    {
        const FVector2D Child = Slot->Widget->GetDesiredSize() + Slot->SlotPadding.GetDesiredSize();
        // Taken per axis: children of (100,20) and (40,60), each with no padding, give (100,60).
        Size = FVector2D(std::max(Size.X, Child.X), std::max(Size.Y, Child.Y));
    }
    return Size;
}

void SOverlay::OnArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& ArrangedChildren) const
{
    for (const TUniquePtr<FOverlaySlot>& Slot : Slots)
    {
        FVector2D Offset;
        FVector2D Size;
        // Each child is aligned within the whole allotted area on its own, so children overlap and
        // are arranged in ZOrder.
        AlignChild(AllottedGeometry.GetLocalSize(), Slot->Widget->GetDesiredSize(), Slot->HorizontalAlignment,
                   Slot->VerticalAlignment, Slot->SlotPadding, Offset, Size);
        ArrangedChildren.Add(FArrangedWidget(Slot->Widget, AllottedGeometry.MakeChild(Offset, Size)));
    }
}

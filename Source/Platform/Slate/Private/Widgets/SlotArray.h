#pragma once

// What panels with an array of slots share: finding a slot by its widget and listing the widgets.

#include "Templates/UniquePtr.h"
#include "Widgets/SWidget.h"

template <typename SlotType>
int32 FindSlotHolding(const TArray<TUniquePtr<SlotType>>& Slots, const TSharedRef<SWidget>& Widget)
{
    for (int32 Index = 0; Index < Slots.Num(); ++Index)
    {
        if (Slots[Index]->GetWidget() == Widget)
        {
            return Index;
        }
    }
    return INDEX_NONE;
}

/** Removes the slot holding Widget and asks Panel to be laid out again; false when none holds it. */
template <typename SlotType>
bool RemoveSlotHolding(SWidget& Panel, TArray<TUniquePtr<SlotType>>& Slots, const TSharedRef<SWidget>& Widget)
{
    const int32 Index = FindSlotHolding(Slots, Widget);
    if (Index == INDEX_NONE)
    {
        return false;
    }
    Slots.RemoveAt(Index);
    Panel.Invalidate(EInvalidateWidgetReason::Layout);
    return true;
}

template <typename SlotType>
TArray<TSharedRef<SWidget>> SlotWidgets(const TArray<TUniquePtr<SlotType>>& Slots)
{
    TArray<TSharedRef<SWidget>> Widgets;
    for (const TUniquePtr<SlotType>& Slot : Slots)
    {
        Widgets.Add(Slot->GetWidget());
    }
    return Widgets;
}

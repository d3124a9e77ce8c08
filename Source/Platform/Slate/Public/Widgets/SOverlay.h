#pragma once

// SOverlay: children stacked on top of each other, each in a slot with a Z order. Slots are kept
// sorted by Z order (a new slot goes above those with the same order); higher orders are painted
// later and hit by the mouse first.

#include "Layout/Margin.h"
#include "SlateExport.h"
#include "Templates/UniquePtr.h"
#include "Widgets/SNullWidget.h"
#include "Widgets/SWidget.h"

class SLATE_API SOverlay : public SWidget
{
public:
    class FOverlaySlot
    {
    public:
        explicit FOverlaySlot(int32 InZOrder) : ZOrder(InZOrder) {}

        FOverlaySlot& HAlign(EHorizontalAlignment InAlign) { HorizontalAlignment = InAlign; return *this; }
        FOverlaySlot& VAlign(EVerticalAlignment InAlign) { VerticalAlignment = InAlign; return *this; }
        FOverlaySlot& Padding(const FMargin& InPadding) { SlotPadding = InPadding; return *this; }
        FOverlaySlot& operator[](const TSharedRef<SWidget>& InWidget) { Widget = InWidget; return *this; }
        FOverlaySlot& Expose(FOverlaySlot*& OutSlot) { OutSlot = this; return *this; }

        void AttachWidget(const TSharedRef<SWidget>& InWidget) { Widget = InWidget; }
        const TSharedRef<SWidget>& GetWidget() const { return Widget; }
        int32 GetZOrder() const { return ZOrder; }
        EHorizontalAlignment GetHorizontalAlignment() const { return HorizontalAlignment; }
        EVerticalAlignment GetVerticalAlignment() const { return VerticalAlignment; }

    private:
        friend class SOverlay;
        TSharedRef<SWidget> Widget = SNullWidget::NullWidget;
        int32 ZOrder = 0;
        EHorizontalAlignment HorizontalAlignment = HAlign_Fill;
        EVerticalAlignment VerticalAlignment = VAlign_Fill;
        FMargin SlotPadding;
    };

    SLATE_BEGIN_ARGS(SOverlay) {}
    SLATE_END_ARGS()

    void Construct(const FArguments& InArgs) {}

    FName GetType() const override { return FName(TEXT("SOverlay")); }

    /** A new empty slot above every slot there is. */
    FOverlaySlot& AddSlot();
    /** A new empty slot at ZOrder; negative orders are orders like any other (below 0). */
    FOverlaySlot& AddSlot(int32 ZOrder);
    /** Removes the first slot with ZOrder; false when there is none. */
    bool RemoveSlot(int32 ZOrder);
    /** Removes the slot holding Widget; false when no slot holds it. */
    bool RemoveSlot(const TSharedRef<SWidget>& Widget);
    void ClearChildren();
    int32 GetNumWidgets() const { return Slots.Num(); }
    /** The slots in painting order (lowest Z order first). */
    const FOverlaySlot& GetSlot(int32 Index) const { return *Slots[Index]; }

    TArray<TSharedRef<SWidget>> GetChildWidgets() const override;

protected:
    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void OnArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& ArrangedChildren) const override;

private:
    TArray<TUniquePtr<FOverlaySlot>> Slots;
};

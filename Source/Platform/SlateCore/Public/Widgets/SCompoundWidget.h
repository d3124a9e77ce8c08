/*
 * ChildSlot holds one child, the shared null widget until one is attached, together with its
 * alignment and padding. The layout overrides use that slot to size and place the child.
 * GetChildWidgets always reports exactly one child, including the null widget.
 */
#pragma once

// SCompoundWidget: a widget with one child in its ChildSlot (aligned and padded).

#include "Layout/Margin.h"
#include "Widgets/SNullWidget.h"
#include "Widgets/SWidget.h"

class SLATECORE_API SCompoundWidget : public SWidget
{
public:
    // Each setter returns the slot so calls chain, and operator[] lets the child be given in
    // bracket syntax.
    struct FSimpleSlot
    {
        FSimpleSlot& HAlign(EHorizontalAlignment InAlign) { HorizontalAlignment = InAlign; return *this; }
        FSimpleSlot& VAlign(EVerticalAlignment InAlign) { VerticalAlignment = InAlign; return *this; }
        FSimpleSlot& Padding(const FMargin& InPadding) { SlotPadding = InPadding; return *this; }
        FSimpleSlot& operator[](const TSharedRef<SWidget>& InWidget) { Widget = InWidget; return *this; }
        void AttachWidget(const TSharedRef<SWidget>& InWidget) { Widget = InWidget; }
        const TSharedRef<SWidget>& GetWidget() const { return Widget; }

        // Never null: an empty slot holds SNullWidget::NullWidget rather than nothing.
        TSharedRef<SWidget> Widget = SNullWidget::NullWidget;
        EHorizontalAlignment HorizontalAlignment = HAlign_Fill;
        EVerticalAlignment VerticalAlignment = VAlign_Fill;
        FMargin SlotPadding;
    };

    TArray<TSharedRef<SWidget>> GetChildWidgets() const override { return {ChildSlot.Widget}; }

protected:
    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void OnArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& ArrangedChildren) const override;

    FSimpleSlot ChildSlot;
};

#pragma once

// SCanvas: children at explicit positions and sizes (slate units, from the canvas's top-left).
// A slot's alignment says which point of the child sits at the position: Left/Top puts the
// child's top-left corner there, Center its middle, Right/Bottom its far edge. Later slots are
// painted over earlier ones.

#include "SlateExport.h"
#include "Templates/UniquePtr.h"
#include "Widgets/SNullWidget.h"
#include "Widgets/SWidget.h"

class SLATE_API SCanvas : public SWidget
{
public:
    class FSlot
    {
    public:
        FSlot& Position(const FVector2D& InPosition) { SlotPosition = InPosition; return *this; }
        FSlot& Size(const FVector2D& InSize) { SlotSize = InSize; return *this; }
        FSlot& HAlign(EHorizontalAlignment InAlign) { HorizontalAlignment = InAlign; return *this; }
        FSlot& VAlign(EVerticalAlignment InAlign) { VerticalAlignment = InAlign; return *this; }
        FSlot& operator[](const TSharedRef<SWidget>& InWidget) { Widget = InWidget; return *this; }
        FSlot& Expose(FSlot*& OutSlot) { OutSlot = this; return *this; }

        void SetPosition(const FVector2D& InPosition) { SlotPosition = InPosition; }
        void SetSize(const FVector2D& InSize) { SlotSize = InSize; }
        FVector2D GetPosition() const { return SlotPosition; }
        FVector2D GetSize() const { return SlotSize; }
        void AttachWidget(const TSharedRef<SWidget>& InWidget) { Widget = InWidget; }
        const TSharedRef<SWidget>& GetWidget() const { return Widget; }
        EHorizontalAlignment GetHorizontalAlignment() const { return HorizontalAlignment; }
        EVerticalAlignment GetVerticalAlignment() const { return VerticalAlignment; }

    private:
        friend class SCanvas;
        TSharedRef<SWidget> Widget = SNullWidget::NullWidget;
        FVector2D SlotPosition = FVector2D(0.0, 0.0);
        FVector2D SlotSize = FVector2D(1.0, 1.0);
        EHorizontalAlignment HorizontalAlignment = HAlign_Left;
        EVerticalAlignment VerticalAlignment = VAlign_Top;
    };

    SLATE_BEGIN_ARGS(SCanvas) {}
    SLATE_END_ARGS()

    void Construct(const FArguments& InArgs) {}

    FName GetType() const override { return FName(TEXT("SCanvas")); }

    /** A new slot above the others, holding the null widget until one is attached. */
    FSlot& AddSlot();
    bool RemoveSlot(const TSharedRef<SWidget>& Widget);
    void ClearChildren();
    int32 NumSlots() const { return Slots.Num(); }
    const FSlot& GetSlot(int32 Index) const { return *Slots[Index]; }

    TArray<TSharedRef<SWidget>> GetChildWidgets() const override;

protected:
    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void OnArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& ArrangedChildren) const override;

private:
    TArray<TUniquePtr<FSlot>> Slots;
};

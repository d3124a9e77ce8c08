/*
 * Paints a tinted box brush over its allotted area, then paints its one child, which is placed in
 * ChildSlot with padding and alignment.
 */
#include "Widgets/Layout/SBorder.h"

void SBorder::Construct(const FArguments& InArgs)
{
    BorderImage = InArgs._BorderImage;
    BorderBackgroundColor = InArgs._BorderBackgroundColor;
    ChildSlot.Padding(InArgs._Padding).HAlign(InArgs._HAlign).VAlign(InArgs._VAlign);
    if (InArgs._Content.IsValid())
    {
        ChildSlot.AttachWidget(InArgs._Content.ToSharedRef());
    }
}

int32 SBorder::OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId,
                       float InheritedOpacity) const
{
    FLinearColor Tint = BorderBackgroundColor.GetSpecifiedColor();
    // Scales only alpha, so a parent's fade makes the border translucent without changing its
    // colour.
    Tint.A *= InheritedOpacity;
    FSlateDrawElement::MakeBox(OutDrawElements, LayerId, AllottedGeometry, BorderImage, Tint);
    // The box is added to the draw list before the children are painted.
    return PaintArrangedChildren(AllottedGeometry, OutDrawElements, LayerId, InheritedOpacity);
}

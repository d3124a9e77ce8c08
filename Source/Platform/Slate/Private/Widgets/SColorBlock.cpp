/*
 * Fills its area with one flat colour; a colour change only asks for a repaint.
 */
#include "Widgets/Colors/SColorBlock.h"

#include "Styling/SlateBrush.h"

void SColorBlock::Construct(const FArguments& InArgs)
{
    Color = InArgs._Color;
    BlockSize = InArgs._Size;
}

void SColorBlock::SetColor(const FLinearColor& InColor)
{
    // Only an actual change invalidates, so setting the same colour every frame costs nothing.
    if (Color != InColor)
    {
        Color = InColor;
        Invalidate(EInvalidateWidgetReason::Paint);
    }
}

int32 SColorBlock::OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId,
                           float InheritedOpacity) const
{
    // A brush without a resource fills with its tint.
    static const FSlateBrush Solid;
    FLinearColor Tint = Color;
    Tint.A *= InheritedOpacity;
    FSlateDrawElement::MakeBox(OutDrawElements, LayerId, AllottedGeometry, &Solid, Tint);
    // Has no children, so it uses no layer beyond its own.
    return LayerId;
}

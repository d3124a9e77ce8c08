/*
 * Turns a brush and a geometry into one draw element on the given layer. Null and no-draw brushes
 * are skipped, and so is any result that would be fully transparent.
 */
#include "Rendering/DrawElements.h"

void FSlateDrawElement::MakeBox(FSlateWindowElementList& ElementList, int32 LayerId, const FGeometry& PaintGeometry,
                                const FSlateBrush* Brush, const FLinearColor& Tint)
{
    if (Brush == nullptr || Brush->DrawAs == ESlateBrushDrawType::NoDrawType)
    {
        return;
    }
    const FLinearColor& BrushTint = Brush->TintColor.GetSpecifiedColor();
    // Colours multiply channel by channel; for example, a tint alpha of 0.5 times a brush alpha of
    // 0.5 gives 0.25.
    const FLinearColor Combined(Tint.R * BrushTint.R, Tint.G * BrushTint.G, Tint.B * BrushTint.B, Tint.A * BrushTint.A);
    // An alpha of zero or below would draw nothing, so no element is added.
    if (Combined.A <= 0.0f)
    {
        return;
    }
    FSlateDrawElement Element;
    Element.Position = PaintGeometry.GetAbsolutePosition();
    Element.Size = PaintGeometry.GetAbsoluteSize();
    Element.Scale = PaintGeometry.Scale;
    Element.LayerId = LayerId;
    Element.Brush = *Brush;
    Element.Tint = Combined;
    ElementList.AddElement(Element);
}

/*
 * Draws a brush tinted by a colour. Its desired size is the brush's image size, so swapping the
 * brush triggers a new layout while a colour change only triggers a repaint.
 */
#include "Widgets/Images/SImage.h"

void SImage::Construct(const FArguments& InArgs)
{
    Image = InArgs._Image;
    ColorAndOpacity = InArgs._ColorAndOpacity;
}

void SImage::SetImage(const FSlateBrush* InImage)
{
    // Brushes are compared by pointer; a different brush may change the desired size, so the
    // layout is invalidated.
    if (Image != InImage)
    {
        Image = InImage;
        Invalidate(EInvalidateWidgetReason::Layout);
    }
}

void SImage::SetColorAndOpacity(const FSlateColor& InColor)
{
    if (!(ColorAndOpacity == InColor))
    {
        ColorAndOpacity = InColor;
        Invalidate(EInvalidateWidgetReason::Paint);
    }
}

FVector2D SImage::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    // With no brush the image asks for no space.
    return Image != nullptr ? Image->ImageSize : FVector2D(0.0, 0.0);
}

int32 SImage::OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId,
                      float InheritedOpacity) const
{
    FLinearColor Tint = ColorAndOpacity.GetSpecifiedColor();
    // The inherited opacity scales only the alpha.
    Tint.A *= InheritedOpacity;
    FSlateDrawElement::MakeBox(OutDrawElements, LayerId, AllottedGeometry, Image, Tint);
    return LayerId;
}

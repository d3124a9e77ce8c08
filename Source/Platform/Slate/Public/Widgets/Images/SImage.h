#pragma once

// SImage: draws a brush over its whole area; it wants the brush's image size.

#include "SlateExport.h"
#include "Styling/SlateBrush.h"
#include "Widgets/SWidget.h"

class SLATE_API SImage : public SWidget
{
public:
    SLATE_BEGIN_ARGS(SImage) : _Image(nullptr), _ColorAndOpacity(FLinearColor::White) {}
    /** The brush is not copied: it must outlive the image (or be replaced). */
    SLATE_ARGUMENT(const FSlateBrush*, Image)
    SLATE_ARGUMENT(FSlateColor, ColorAndOpacity)
    SLATE_END_ARGS()

    void Construct(const FArguments& InArgs);

    FName GetType() const override { return FName(TEXT("SImage")); }
    void SetImage(const FSlateBrush* InImage);
    const FSlateBrush* GetImage() const { return Image; }
    void SetColorAndOpacity(const FSlateColor& InColor);

protected:
    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    int32 OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId,
                  float InheritedOpacity) const override;

private:
    const FSlateBrush* Image = nullptr;
    FSlateColor ColorAndOpacity;
};

/*
 * A childless widget that keeps one colour and a desired size, 16 by 16 unless set; SetColor and
 * GetColor change and read the colour, and the drawing itself is done in its OnPaint override.
 */
#pragma once

// SColorBlock: a rectangle of one colour.

#include "SlateExport.h"
#include "Widgets/SWidget.h"

class SLATE_API SColorBlock : public SWidget
{
public:
    SLATE_BEGIN_ARGS(SColorBlock) : _Color(FLinearColor::White), _Size(FVector2D(16.0, 16.0)) {}
    SLATE_ARGUMENT(FLinearColor, Color)
    SLATE_ARGUMENT(FVector2D, Size)
    SLATE_END_ARGS()

    void Construct(const FArguments& InArgs);

    FName GetType() const override { return FName(TEXT("SColorBlock")); }
    void SetColor(const FLinearColor& InColor);
    FLinearColor GetColor() const { return Color; }

protected:
    // LayoutScaleMultiplier is ignored, so the desired size stays BlockSize at any DPI scale.
    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override { return BlockSize; }
    int32 OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId,
                  float InheritedOpacity) const override;

private:
    FLinearColor Color = FLinearColor::White;
    FVector2D BlockSize = FVector2D(16.0, 16.0);
};

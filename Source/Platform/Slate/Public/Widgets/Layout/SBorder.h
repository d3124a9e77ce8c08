#pragma once

// SBorder: one child, padded and aligned, over a brush (drawn with BorderBackgroundColor). With a
// Border brush only a frame is drawn; with an Image or Box brush the whole area is filled.

#include "SlateExport.h"
#include "Styling/SlateBrush.h"
#include "Widgets/SCompoundWidget.h"

class SLATE_API SBorder : public SCompoundWidget
{
public:
    SLATE_BEGIN_ARGS(SBorder)
        : _BorderImage(nullptr), _BorderBackgroundColor(FLinearColor::White), _Padding(FMargin(2.0f)),
          _HAlign(HAlign_Fill), _VAlign(VAlign_Fill)
    {
    }
    SLATE_ARGUMENT(const FSlateBrush*, BorderImage)
    SLATE_ARGUMENT(FSlateColor, BorderBackgroundColor)
    SLATE_ARGUMENT(FMargin, Padding)
    SLATE_ARGUMENT(EHorizontalAlignment, HAlign)
    SLATE_ARGUMENT(EVerticalAlignment, VAlign)
    SLATE_DEFAULT_SLOT(FArguments, Content)
    SLATE_END_ARGS()

    void Construct(const FArguments& InArgs);

    FName GetType() const override { return FName(TEXT("SBorder")); }
    void SetContent(const TSharedRef<SWidget>& InContent) { ChildSlot.AttachWidget(InContent); }
    void SetBorderImage(const FSlateBrush* InBrush) { BorderImage = InBrush; }
    void SetBorderBackgroundColor(const FSlateColor& InColor) { BorderBackgroundColor = InColor; }
    void SetPadding(const FMargin& InPadding) { ChildSlot.Padding(InPadding); }

protected:
    int32 OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId,
                  float InheritedOpacity) const override;

private:
    const FSlateBrush* BorderImage = nullptr;
    FSlateColor BorderBackgroundColor;
};

/*
 * Holds its child only through a weak pointer, so the child lives only as long as its other owners
 * keep it. Construct and SetContent both just replace that pointer, and ChildWidgetIsValid tells
 * whether it still points at a live widget.
 */
#pragma once

// SWeakWidget: shows a widget it does not keep alive; once that widget is gone it shows nothing.

#include "Widgets/SWidget.h"

class SLATECORE_API SWeakWidget : public SWidget
{
public:
    SLATE_BEGIN_ARGS(SWeakWidget) {}
    SLATE_ARGUMENT(TSharedPtr<SWidget>, PossiblyNullContent)
    SLATE_END_ARGS()

    void Construct(const FArguments& InArgs) { WeakChild = InArgs._PossiblyNullContent; }

    FName GetType() const override { return FName(TEXT("SWeakWidget")); }
    void SetContent(const TSharedRef<SWidget>& InWidget) { WeakChild = InWidget; }
    bool ChildWidgetIsValid() const { return WeakChild.IsValid(); }
    TWeakPtr<SWidget> GetChildWidget() const { return WeakChild; }
    TArray<TSharedRef<SWidget>> GetChildWidgets() const override;

protected:
    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void OnArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& ArrangedChildren) const override;

private:
    // Empty when the widget was built without content or with a null PossiblyNullContent.
    TWeakPtr<SWidget> WeakChild;
};

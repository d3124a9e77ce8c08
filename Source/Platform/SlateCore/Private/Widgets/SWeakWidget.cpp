/*
 * Shows a child that is held only weakly. Each call pins it again, and once the child is destroyed
 * there are no children, no desired size and nothing to arrange.
 */
#include "Widgets/SWeakWidget.h"

TArray<TSharedRef<SWidget>> SWeakWidget::GetChildWidgets() const
{
    const TSharedPtr<SWidget> Child = WeakChild.Pin();
    if (!Child.IsValid())
    {
        return {};
    }
    return {Child.ToSharedRef()};
}

FVector2D SWeakWidget::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    const TSharedPtr<SWidget> Child = WeakChild.Pin();
    return Child.IsValid() ? Child->GetDesiredSize() : FVector2D(0.0, 0.0);
}

void SWeakWidget::OnArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& ArrangedChildren) const
{
    const TSharedPtr<SWidget> Child = WeakChild.Pin();
    if (Child.IsValid())
    {
        // The child fills the whole area whatever its own desired size.
        ArrangedChildren.Add(FArrangedWidget(Child.ToSharedRef(), AllottedGeometry.MakeChild(FVector2D(0.0, 0.0), AllottedGeometry.GetLocalSize())));
    }
}

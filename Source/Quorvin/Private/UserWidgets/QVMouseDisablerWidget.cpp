/*
 * An invisible, non-focusable border that hides the cursor and takes every mouse press, so clicks
 * never reach whatever lies behind it.
 */
#include "UserWidgets/QVMouseDisablerWidget.h"

#include "Widgets/Layout/SBorder.h"

UQVMouseDisablerWidget::UQVMouseDisablerWidget()
{
    SetIsFocusable(false);
    SetVisibility(ESlateVisibility::Visible);
}

FReply UQVMouseDisablerWidget::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
    // Marking each press handled stops it from reaching widgets underneath.
    return FReply::Handled();
}

TSharedRef<SWidget> UQVMouseDisablerWidget::RebuildWidget()
{
    if (!RootBorder.IsValid())
    {
        RootBorder = SNew(SBorder);
        RootBorder->SetCursor(EMouseCursor::None);
        // Zero opacity keeps it unseen, while the Visible setting in the constructor keeps it
        // hit-testable.
        RootBorder->SetRenderOpacity(0.0f);
    }
    return RootBorder.ToSharedRef();
}

#include "Components/PanelWidget.h"

#include "Blueprint/UserWidget.h"
#include "Components/Overlay.h"
#include "Widgets/SOverlay.h"

bool UPanelWidget::AddChild(UWidget* Child)
{
    if (Child == nullptr || Child == this || Children.Contains(Child))
    {
        return false;
    }
    if (UPanelWidget* Previous = Child->GetParent())
    {
        Previous->RemoveChild(Child);
    }
    Children.Add(Child);
    Child->ParentPanel = this;
    Invalidate();
    return true;
}

bool UPanelWidget::RemoveChild(UWidget* Child)
{
    if (Child == nullptr || Children.Remove(Child) == 0)
    {
        return false;
    }
    Child->ParentPanel = nullptr;
    Invalidate();
    return true;
}

void UPanelWidget::ClearChildren()
{
    for (UWidget* Child : Children)
    {
        if (Child != nullptr)
        {
            Child->ParentPanel = nullptr;
        }
    }
    Children.Empty();
    Invalidate();
}

void UPanelWidget::Invalidate()
{
    // A built Slate widget is rebuilt around the new children right away, so whoever shows it
    // keeps showing the current children. The old one lives until then, so children that stay do
    // not lose their Slate widgets (and are not constructed again).
    if (MyWidget.IsValid())
    {
        const TSharedPtr<SWidget> Old = MoveTemp(MyWidget);
        MyWidget.Reset();
        TakeWidget();
    }
}

TSharedRef<SWidget> UPanelWidget::TakeWidget()
{
    if (MyWidget.IsValid())
    {
        return MyWidget.ToSharedRef();
    }
    TArray<TSharedRef<SWidget>> ChildWidgets;
    for (UWidget* Child : Children)
    {
        if (UUserWidget* UserWidget = Cast<UUserWidget>(Child))
        {
            ChildWidgets.Add(UserWidget->TakeWidget());
        }
        else if (UPanelWidget* Panel = Cast<UPanelWidget>(Child))
        {
            ChildWidgets.Add(Panel->TakeWidget());
        }
    }
    TSharedRef<SWidget> Built = RebuildWidget(ChildWidgets);
    MyWidget = Built;
    return Built;
}

TSharedRef<SWidget> UPanelWidget::RebuildWidget(const TArray<TSharedRef<SWidget>>& ChildWidgets)
{
    return SNullWidget::NullWidget;
}

TSharedRef<SWidget> UOverlay::RebuildWidget(const TArray<TSharedRef<SWidget>>& ChildWidgets)
{
    TSharedRef<SOverlay> Overlay = SNew(SOverlay);
    for (const TSharedRef<SWidget>& Child : ChildWidgets)
    {
        Overlay->AddSlot()[Child];
    }
    return Overlay;
}

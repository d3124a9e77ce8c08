#pragma once

// UPanelWidget: a widget that holds other widgets. A child knows its panel (UWidget::GetParent)
// until it is removed. The panel's Slate widget is built on the first TakeWidget and rebuilt when
// its children change; a child's Slate widget is its own (user widgets and panels).

#include "CoreMinimal.h"
#include "Components/Widget.h"
#include "Widgets/SWidget.h"
#include "PanelWidget.generated.h"

UCLASS(Abstract)
class UMG_API UPanelWidget : public UWidget
{
    GENERATED_BODY()

public:
    /** Adds Child at the end (taking it out of any other panel); false for null or a child already here. */
    bool AddChild(UWidget* Child);
    /** False when Child is not a child of this panel. */
    bool RemoveChild(UWidget* Child);
    void ClearChildren();
    int32 GetChildrenCount() const { return Children.Num(); }
    UWidget* GetChildAt(int32 Index) const { return Children.IsValidIndex(Index) ? Children[Index] : nullptr; }

    /** The panel's Slate widget, built when it has none. */
    TSharedRef<SWidget> TakeWidget();
    TSharedPtr<SWidget> GetCachedWidget() const { return MyWidget; }

protected:
    /** Builds the panel's Slate widget around ChildWidgets, in child order. */
    virtual TSharedRef<SWidget> RebuildWidget(const TArray<TSharedRef<SWidget>>& ChildWidgets);

private:
    void Invalidate();

    UPROPERTY()
    TArray<UWidget*> Children;

    TSharedPtr<SWidget> MyWidget;
};

/*
 * UUserWidget::TakeWidget builds one of these around the content and keeps only a weak pointer to
 * it. This widget keeps the user widget through a strong pointer, so ownership runs one way:
 * whoever holds the Slate widget keeps the object alive. The user widget makes this class a friend
 * so it can reach its private destroy notice and the hooks that follow it.
 */
#pragma once

// SObjectWidget: the Slate widget of a user widget. It holds the user widget's content, keeps the
// user widget alive while it exists, and passes ticks, input and focus events to the user widget's
// Native handlers.

#include "UObject/StrongObjectPtr.h"
#include "Widgets/SCompoundWidget.h"

class UUserWidget;

class UMG_API SObjectWidget : public SCompoundWidget
{
public:
    SLATE_BEGIN_ARGS(SObjectWidget) {}
    // Content is the widget's single child, passed through the default slot.
    SLATE_DEFAULT_SLOT(FArguments, Content)
    SLATE_END_ARGS()

    void Construct(const FArguments& InArgs, UUserWidget* InWidgetObject);
    // Destroying this widget also releases the strong reference, leaving the user widget free to
    // be collected.
    ~SObjectWidget() override;

    FName GetType() const override { return FName(TEXT("SObjectWidget")); }
    // Raw pointer, valid while this widget still holds its strong reference.
    UUserWidget* GetWidgetObject() const { return WidgetObject.Get(); }

    bool SupportsKeyboardFocus() const override;
    bool GetCursor(EMouseCursor::Type& OutCursor) const override;
    void Tick(const FGeometry& AllottedGeometry, const double InCurrentTime, const float InDeltaTime) override;

    FReply OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
    FReply OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
    FReply OnKeyChar(const FGeometry& MyGeometry, const FCharacterEvent& InCharacterEvent) override;
    FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    FReply OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    FReply OnMouseWheel(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    FReply OnMouseButtonDoubleClick(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    void OnMouseEnter(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    void OnMouseLeave(const FPointerEvent& MouseEvent) override;
    FReply OnFocusReceived(const FGeometry& MyGeometry, const FFocusEvent& InFocusEvent) override;
    void OnFocusLost(const FFocusEvent& InFocusEvent) override;
    void OnFocusChanging(const FWeakWidgetPath& PreviousFocusPath, const FWidgetPath& NewWidgetPath,
                         const FFocusEvent& InFocusEvent) override;

private:
    // Roots the user widget against garbage collection for this widget's lifetime. The user widget
    // points back only weakly (MyWidget), so the two form no cycle.
    TStrongObjectPtr<UUserWidget> WidgetObject;
};

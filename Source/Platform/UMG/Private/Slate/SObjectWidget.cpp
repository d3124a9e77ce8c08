/*
 * A Slate widget that stands in for a user widget object in the Slate tree. It shows the content
 * it was constructed with and forwards ticks, keyboard, mouse and focus events to the object's
 * Native handlers. With no object, replies are Unhandled and the other events do nothing. Its
 * destructor tells the object, which is how the object learns that its Slate widget is gone and
 * runs its destruct.
 */
#include "Slate/SObjectWidget.h"

#include "Blueprint/UserWidget.h"

void SObjectWidget::Construct(const FArguments& InArgs, UUserWidget* InWidgetObject)
{
    WidgetObject.Reset(InWidgetObject);
    // Without content the child slot is left as it was.
    if (InArgs._Content.IsValid())
    {
        ChildSlot.AttachWidget(InArgs._Content.ToSharedRef());
    }
}

SObjectWidget::~SObjectWidget()
{
    // Skipped when the object is already gone; otherwise the object can pair its NativeDestruct
    // with this widget's end.
    if (UUserWidget* Widget = WidgetObject.Get())
    {
        Widget->OnSlateWidgetDestroyed();
    }
}

bool SObjectWidget::SupportsKeyboardFocus() const
{
    // Focusable only while the object exists and says it is.
    return WidgetObject && WidgetObject->GetIsFocusable();
}

bool SObjectWidget::GetCursor(EMouseCursor::Type& OutCursor) const
{
    // The object's cursor wins; when it sets none, the cursor reported by this widget's SWidget
    // base is used.
    return (WidgetObject && WidgetObject->GetCursor(OutCursor)) || SWidget::GetCursor(OutCursor);
}

void SObjectWidget::Tick(const FGeometry& AllottedGeometry, const double InCurrentTime, const float InDeltaTime)
{
    if (WidgetObject)
    {
        // Only the delta time is passed on; the current time is dropped.
        WidgetObject->NativeTick(AllottedGeometry, InDeltaTime);
    }
}

// Returns the object's reply for the call, or Unhandled when there is no object, so Slate passes
// the event on.
#define QV_FORWARD_REPLY(Call) return WidgetObject ? WidgetObject->Call : FReply::Unhandled()

FReply SObjectWidget::OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent)
{
    QV_FORWARD_REPLY(NativeOnKeyDown(MyGeometry, InKeyEvent));
}

FReply SObjectWidget::OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent)
{
    QV_FORWARD_REPLY(NativeOnKeyUp(MyGeometry, InKeyEvent));
}

FReply SObjectWidget::OnKeyChar(const FGeometry& MyGeometry, const FCharacterEvent& InCharacterEvent)
{
    QV_FORWARD_REPLY(NativeOnKeyChar(MyGeometry, InCharacterEvent));
}

FReply SObjectWidget::OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
    QV_FORWARD_REPLY(NativeOnMouseButtonDown(MyGeometry, MouseEvent));
}

FReply SObjectWidget::OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
    QV_FORWARD_REPLY(NativeOnMouseButtonUp(MyGeometry, MouseEvent));
}

FReply SObjectWidget::OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
    QV_FORWARD_REPLY(NativeOnMouseMove(MyGeometry, MouseEvent));
}

FReply SObjectWidget::OnMouseWheel(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
    QV_FORWARD_REPLY(NativeOnMouseWheel(MyGeometry, MouseEvent));
}

FReply SObjectWidget::OnMouseButtonDoubleClick(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
    QV_FORWARD_REPLY(NativeOnMouseButtonDoubleClick(MyGeometry, MouseEvent));
}

FReply SObjectWidget::OnFocusReceived(const FGeometry& MyGeometry, const FFocusEvent& InFocusEvent)
{
    QV_FORWARD_REPLY(NativeOnFocusReceived(MyGeometry, InFocusEvent));
}

#undef QV_FORWARD_REPLY

void SObjectWidget::OnMouseEnter(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
    if (WidgetObject)
    {
        WidgetObject->NativeOnMouseEnter(MyGeometry, MouseEvent);
    }
}

void SObjectWidget::OnMouseLeave(const FPointerEvent& MouseEvent)
{
    if (WidgetObject)
    {
        WidgetObject->NativeOnMouseLeave(MouseEvent);
    }
}

void SObjectWidget::OnFocusLost(const FFocusEvent& InFocusEvent)
{
    if (WidgetObject)
    {
        WidgetObject->NativeOnFocusLost(InFocusEvent);
    }
}

void SObjectWidget::OnFocusChanging(const FWeakWidgetPath& PreviousFocusPath, const FWidgetPath& NewWidgetPath,
                                    const FFocusEvent& InFocusEvent)
{
    if (WidgetObject)
    {
        WidgetObject->NativeOnFocusChanging(PreviousFocusPath, NewWidgetPath, InFocusEvent);
    }
}

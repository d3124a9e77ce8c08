/*
 * A focusable check box drawn as one text child that holds a mark string and an optional label.
 * Init creates the child and takes the starting state from bStartsChecked. Check, Uncheck and
 * ToggleChecked change the state and call ReportStateChange, which fires both delegates and then
 * rebuilds the text. Each setter for the label, its side or the mark strings stores its value and
 * rebuilds the text; the rebuild inverts the mark's fragment while the box has focus. The space
 * key, when focused, and a press of any mouse button both toggle the box.
 */
#include "ScreenObjects/Elements/QVCheckBox.h"

#include "Filters/QVInvertFilter.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "ScreenObjects/Elements/QVTextFrag.h"

UQVCheckBox::UQVCheckBox()
{
    bCanReceiveFocus = true;
}

void UQVCheckBox::ExtraScreenObjectInit_Implementation()
{
    Super::ExtraScreenObjectInit_Implementation();
    SetVerticalAlign(EQuorvinVerticalAlign::Top);
    SetHorizontalAlign(EQuorvinHorizontalAlign::Left);
    SetHorizontalSizingMode(EQuorvinSizingMode::Auto);
    SetVerticalSizingMode(EQuorvinSizingMode::Auto);

    CheckBoxText = NewObject<UQVTextElement>(GetTransientPackage());
    AddScreenObject(CheckBoxText, 0, false);
    CheckBoxText->SetHorizontalSizingMode(EQuorvinSizingMode::Auto);
    CheckBoxText->SetVerticalSizingMode(EQuorvinSizingMode::Auto);
    CheckBoxText->SetVerticalAlign(EQuorvinVerticalAlign::Top);
    CheckBoxText->SetHorizontalAlign(EQuorvinHorizontalAlign::Left);

    // The state is assigned directly rather than through Check, so no delegate fires for the
    // starting value.
    bChecked = bStartsChecked;
    // UpdateCheckBoxText returns early while CheckBoxText is null, so setters called before init
    // only store their values; this call draws them.
    UpdateCheckBoxText();
}

void UQVCheckBox::Check()
{
    // Acts only on a real change, so repeated Check calls never fire the delegates twice.
    if (!bChecked)
    {
        bChecked = true;
        ReportStateChange();
    }
}

void UQVCheckBox::Uncheck()
{
    if (bChecked)
    {
        bChecked = false;
        ReportStateChange();
    }
}

void UQVCheckBox::ToggleChecked()
{
    if (bChecked)
    {
        Uncheck();
    }
    else
    {
        Check();
    }
}

void UQVCheckBox::ReportStateChange()
{
    // The native delegate runs before the other, and both run before the text is rebuilt: handlers
    // see the new bChecked while the old mark is still shown.
    CheckStateChangedNativeDelegate.ExecuteIfBound();
    _CheckStateChangedDelegate.ExecuteIfBound();
    UpdateCheckBoxText();
}

void UQVCheckBox::SetLabel(FString _Label)
{
    Label = MoveTemp(_Label);
    UpdateCheckBoxText();
}

void UQVCheckBox::SetLabelOnLeft(bool bIsOnLeft)
{
    bLabelIsOnLeft = bIsOnLeft;
    UpdateCheckBoxText();
}

void UQVCheckBox::SetCheckedString(FString String)
{
    CheckedString = MoveTemp(String);
    UpdateCheckBoxText();
}

void UQVCheckBox::SetUncheckedString(FString String)
{
    UncheckedString = MoveTemp(String);
    UpdateCheckBoxText();
}

void UQVCheckBox::UpdateCheckBoxText()
{
    if (CheckBoxText == nullptr)
    {
        return;
    }
    FString LabelPart;
    if (!Label.IsEmpty())
    {
        // The space goes between label and mark. Example: label "Mute" gives "Mute " then the mark
        // when on the left, and the mark then " Mute" when on the right; an empty label still adds
        // an empty fragment.
        LabelPart = bLabelIsOnLeft ? Label + TEXT(" ") : TEXT(" ") + Label;
    }
    const FString& Mark = bChecked ? CheckedString : UncheckedString;

    CheckBoxText->Reset();
    UQVTextFrag* MarkFrag = nullptr;
    if (bLabelIsOnLeft)
    {
        CheckBoxText->AddText(LabelPart);
        MarkFrag = CheckBoxText->AddText(Mark);
    }
    else
    {
        MarkFrag = CheckBoxText->AddText(Mark);
        CheckBoxText->AddText(LabelPart);
    }
    // The filter lives on the fragment, so the next rebuild drops it with the old fragment.
    if (MarkFrag != nullptr && IsFocused())
    {
        // Focus is read at rebuild time, and OnFocusChanged rebuilds, so the inverted mark follows
        // focus.
        MarkFrag->AddNewFilter<UQVInvertFilter>();
    }
}

void UQVCheckBox::OnFocusChanged_Implementation()
{
    UpdateCheckBoxText();
}

bool UQVCheckBox::OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent)
{
    // Ctrl+Alt combinations and keys arriving while unfocused are passed on unhandled.
    if ((KeyEvent.bAnyCtrl && KeyEvent.bAnyAlt) || !IsFocused())
    {
        return false;
    }
    if (KeyEvent.Key == EKeys::SpaceBar)
    {
        ToggleChecked();
        return true;
    }
    return false;
}

bool UQVCheckBox::OnMouseButtonDown_Implementation(FIntPoint Location, const FKey& Button)
{
    // Any button toggles and the click location is ignored; the press is always reported as
    // handled.
    ToggleChecked();
    return true;
}

/*
 * Builds a labelled input field: a horizontal box holds a label text and a text input, and focus
 * is passed on to the input. Label and FieldText are stored values that are pushed into the
 * children at init and whenever they are set, so values set before init show once the children
 * exist. An enter key on the input is passed on through this field's own delegates.
 */
#include "ScreenObjects/Elements/QVTextField.h"

#include "ScreenObjects/Elements/QVBoxElement.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "ScreenObjects/Elements/QVTextInputElement.h"

UQVTextField::UQVTextField()
{
    bCanReceiveFocus = true;
}

void UQVTextField::ExtraScreenObjectInit_Implementation()
{
    Super::ExtraScreenObjectInit_Implementation();
    SetVerticalAlign(EQuorvinVerticalAlign::Top);
    SetHorizontalAlign(EQuorvinHorizontalAlign::Left);
    SetHorizontalSizingMode(EQuorvinSizingMode::Fill);
    SetVerticalSizingMode(EQuorvinSizingMode::Auto);

    RootBox = AddNewScreenObject<UQVBoxElement>(0, false);
    RootBox->SetChildLayoutMode(EQuorvinChildLayoutMode::Horizontal);
    RootBox->SetHorizontalSizingMode(EQuorvinSizingMode::Fill);
    RootBox->SetVerticalSizingMode(EQuorvinSizingMode::Auto);

    LabelText = RootBox->AddNewScreenObject<UQVTextElement>(0, false);
    LabelText->SetVerticalAlign(EQuorvinVerticalAlign::Top);
    LabelText->SetHorizontalAlign(EQuorvinHorizontalAlign::Left);
    LabelText->SetHorizontalSizingMode(EQuorvinSizingMode::Auto);
    LabelText->SetVerticalSizingMode(EQuorvinSizingMode::Auto);
    // One blank column between the label and the input.
    LabelText->SetMargin(FQVIntMargin(0, 0, 1, 0));

    InputText = RootBox->AddNewScreenObject<UQVTextInputElement>(MAX_int32, false);
    InputText->SetVerticalAlign(EQuorvinVerticalAlign::Top);
    InputText->SetHorizontalAlign(EQuorvinHorizontalAlign::Left);
    InputText->SetHorizontalSizingMode(EQuorvinSizingMode::Fill);
    InputText->SetVerticalSizingMode(EQuorvinSizingMode::Auto);
    InputText->SetBackgroundColor(FLinearColor::Blue, false);
    InputText->NativeEnterKeyDelegate.BindUObject(this, &UQVTextField::OnEnterKey);

    SetAltFocusTarget(InputText);
    SetLabel(Label);
    InputText->SetBuf(FieldText);
}

FString UQVTextField::GetFieldText() const
{
    return InputText != nullptr ? InputText->GetInputBuffer() : FString();
}

bool UQVTextField::IsFieldTextNumeric() const
{
    // False while the input does not exist yet.
    return InputText != nullptr && GetFieldText().IsNumeric();
}

int32 UQVTextField::GetFieldText_AsInt() const
{
    // Text that is not numeric yields 0.
    return IsFieldTextNumeric() ? FCString::Atoi(*GetFieldText()) : 0;
}

void UQVTextField::SetFieldText(FString String)
{
    FieldText = MoveTemp(String);
    if (InputText != nullptr)
    {
        InputText->SetBuf(FieldText);
    }
}

void UQVTextField::SetLabel(FString _Label)
{
    Label = MoveTemp(_Label);
    if (RootBox == nullptr || LabelText == nullptr)
    {
        return;
    }
    // An empty label detaches the label element from the box; a later non-empty label attaches it
    // again at index 0.
    if (Label.IsEmpty())
    {
        LabelText->MakeOrphan();
        return;
    }
    LabelText->Reset();
    LabelText->AddText(Label);
    if (LabelText->GetParentScreenObject() != RootBox)
    {
        RootBox->AddScreenObject(LabelText, 0, false);
    }
}

void UQVTextField::SetMaxCharacters(int32 Max)
{
    if (InputText != nullptr)
    {
        InputText->SetMaxCharacters(Max);
    }
}

void UQVTextField::OnEnterKey()
{
    // NativeEnterKeyDelegate runs before _EnterKeyDelegate.
    NativeEnterKeyDelegate.ExecuteIfBound();
    _EnterKeyDelegate.ExecuteIfBound();
}

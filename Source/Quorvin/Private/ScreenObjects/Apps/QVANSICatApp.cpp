/*
 * Builds an ANSI file viewer: a file-path dialog and an info bar, plus a file renderer that is
 * attached to the app only after a load succeeds. The path comes from either the command arguments
 * or the dialog's input field. Arguments that name a filter class known to the parent widget
 * become filters on the app, and the rest are joined into the path. LoadFile reads the baud-rate,
 * width and height fields before every load and either swaps the dialog for the renderer or shows
 * the dialog again with a fading error. Key handling toggles the info bar, reopens the dialog,
 * redraws, quits and moves focus through the dialog's inputs with Tab.
 */
#include "ScreenObjects/Apps/QVANSICatApp.h"

#include "Filters/QVColorShiftFilter.h"
#include "Gadgets/QVFadeOpacityGadget.h"
#include "ScreenObjects/Elements/QVBoxElement.h"
#include "ScreenObjects/Elements/QVCheckBox.h"
#include "ScreenObjects/Elements/QVColorBlockElement.h"
#include "ScreenObjects/Elements/QVDrawBlocksElement.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "ScreenObjects/Elements/QVTextField.h"
#include "ScreenObjects/Elements/QVTextInputElement.h"
#include "ScreenObjects/QVANSIFileRenderer.h"
#include "UObject/Package.h"
#include "UserWidgets/QuorvinWidget.h"

namespace
{
// ANSICAT in block letters.
const TCHAR* const TitleBlocks = TEXT(" 1111   11   1   11111  1  11111   1111   11111\n")
                                 TEXT("1    1  1 1  1  1       1  1      1    1    1\n")
                                 TEXT("111111  1  1 1   1111   1  1      111111    1\n")
                                 TEXT("1    1  1   11       1  1  1      1    1    1\n")
                                 TEXT("1    1  1    1  11111   1  11111  1    1    1");

// Creates T in the transient package and attaches it to Parent before returning it, so the caller
// configures an object that is already in the tree.
template <typename T>
T* NewChild(UQuorvinScreenObject* Parent)
{
    T* Child = NewObject<T>(GetTransientPackage());
    Parent->AddScreenObject(Child);
    return Child;
}

// Makes a one-row text field of the given width whose Enter key calls OnEnter on App, with a
// one-row bottom margin when bMarginBelow is set; the text is capped at ten characters.
UQVTextField* NewField(UQVBoxElement* Parent, const TCHAR* Label, const TCHAR* Text, int32 Width, bool bMarginBelow,
                       UQVANSICatApp* App, void (UQVANSICatApp::*OnEnter)())
{
    UQVTextField* Field = NewObject<UQVTextField>(GetTransientPackage());
    Field->SetLabel(Label);
    Field->SetFieldText(Text);
    Field->NativeEnterKeyDelegate.BindUObject(App, OnEnter);
    Field->SetHorizontalSizingMode(EQuorvinSizingMode::Fixed);
    Field->SetFixedSize(FIntPoint(Width, 1));
    if (bMarginBelow)
    {
        Field->SetMargin(FQVIntMargin(0, 0, 0, 1));
    }
    Parent->AddScreenObject(Field);
    Field->SetMaxCharacters(10);
    return Field;
}
} // namespace

UQVANSICatApp::UQVANSICatApp()
{
    CmdName = TEXT("ANSICat");
    AppName = TEXT("ANSI Cat");
    AuthorName = TEXT("HALVEX");
    AppDescription = TEXT("Print an ANSI / Code Page 437 file to the screen.\n\nIf the first parameter is an integer, the output will ")
                     TEXT("wrap after that many columns. Set this to the width of the textmode piece for best results.\n\ne.g.\n")
                     TEXT("    ansicat [path to file]\n    ansicat [wrap width] [path to file]");
}

void UQVANSICatApp::ExtraScreenObjectInit_Implementation()
{
    // If this reaches ProcessArguments_Implementation before ANSIRenderer exists, that method
    // returns at once; the call at the end of this method runs once every element is built.
    ProcessCachedArguments();

    RootBox = NewObject<UQVBoxElement>(GetTransientPackage());
    AddScreenObject(RootBox, 0, false);
    // Overlay layout stacks the dialog and any error message in the same area instead of laying
    // them out in a row or column.
    RootBox->SetChildLayoutMode(EQuorvinChildLayoutMode::Overlay);

    FilePathDialog = NewChild<UQVBoxElement>(RootBox);
    FilePathDialog->SetChildLayoutMode(EQuorvinChildLayoutMode::Vertical);
    FilePathDialog->SetHorizontalSizingMode(EQuorvinSizingMode::Fixed);
    FilePathDialog->SetVerticalSizingMode(EQuorvinSizingMode::Auto);
    FilePathDialog->SetFixedSize(FIntPoint(48, 1));

    UQVDrawBlocksElement* Title = NewObject<UQVDrawBlocksElement>(GetTransientPackage());
    Title->SetBlocksString(TitleBlocks);
    Title->SetBlockColor(FLinearColor::Blue);
    Title->SetMargin(FQVIntMargin(0, 0, 0, 2));
    Title->SetVerticalAlign(EQuorvinVerticalAlign::Center);
    Title->SetHorizontalAlign(EQuorvinHorizontalAlign::Center);
    Title->SetVerticalSizingMode(EQuorvinSizingMode::Auto);
    Title->SetHorizontalSizingMode(EQuorvinSizingMode::Auto);
    FilePathDialog->AddScreenObject(Title);
    // The colour shift filter is added only after the title is attached to the dialog.
    Title->AddNewFilter<UQVColorShiftFilter>();

    UQVTextElement* Prompt = NewObject<UQVTextElement>(GetTransientPackage());
    Prompt->SetVerticalSizingMode(EQuorvinSizingMode::Auto);
    Prompt->SetMargin(FQVIntMargin(0, 0, 0, 1));
    FilePathDialog->AddScreenObject(Prompt);
    Prompt->AddText(TEXT("Enter file path or URL of ANSI file:"));

    FilePathInput = NewObject<UQVTextInputElement>(GetTransientPackage());
    FilePathInput->SetVerticalSizingMode(EQuorvinSizingMode::Auto);
    FilePathInput->SetHorizontalAlign(EQuorvinHorizontalAlign::Left);
    FilePathInput->SetMargin(FQVIntMargin(0, 0, 0, 1));
    FilePathInput->SetBackgroundColor(FLinearColor::Blue);
    FilePathInput->NativeEnterKeyDelegate.BindUObject(this, &UQVANSICatApp::OnEnterKey);
    FilePathDialog->AddScreenObject(FilePathInput);

    LimitBaudRateCheckBox = NewObject<UQVCheckBox>(GetTransientPackage());
    LimitBaudRateCheckBox->SetMargin(FQVIntMargin(0, 0, 0, 1));
    LimitBaudRateCheckBox->SetLabelOnLeft(true);
    LimitBaudRateCheckBox->SetLabel(TEXT("Limit Baud Rate"));
    FilePathDialog->AddScreenObject(LimitBaudRateCheckBox);
    // Starting checked matches the renderer's own default of bLimitBaudRate = true set below.
    LimitBaudRateCheckBox->Check();

    // Defaults are 57600 baud and an 80 by 25 size; only the last field has no bottom margin.
    // Enter in any field loads the path from FilePathInput.
    BaudRateLimitTextField = NewField(FilePathDialog, TEXT("Baud Rate Limit"), TEXT("57600"), 27, true, this, &UQVANSICatApp::OnEnterKey);
    WidthTextField = NewField(FilePathDialog, TEXT("Width "), TEXT("80"), 18, true, this, &UQVANSICatApp::OnEnterKey);
    HeightTextField = NewField(FilePathDialog, TEXT("Height"), TEXT("25"), 18, false, this, &UQVANSICatApp::OnEnterKey);

    // The info bar is a child of the app rather than RootBox, so it stays visible when RootBox is
    // hidden after a load; the h key toggles it.
    InfoBox = NewObject<UQVBoxElement>(GetTransientPackage());
    AddScreenObject(InfoBox);
    InfoBox->SetChildLayoutMode(EQuorvinChildLayoutMode::Overlay);
    InfoBox->SetHorizontalSizingMode(EQuorvinSizingMode::Fill);
    InfoBox->SetVerticalSizingMode(EQuorvinSizingMode::Fixed);
    InfoBox->SetVerticalAlign(EQuorvinVerticalAlign::Bottom);
    UQVColorBlockElement* InfoBackground = NewObject<UQVColorBlockElement>(GetTransientPackage());
    InfoBackground->BlockColor = FLinearColor::Blue;
    InfoBox->AddScreenObject(InfoBackground);
    UQVTextElement* InfoText = NewObject<UQVTextElement>(GetTransientPackage());
    InfoText->SetHorizontalSizingMode(EQuorvinSizingMode::Auto);
    InfoText->SetVerticalSizingMode(EQuorvinSizingMode::Auto);
    InfoText->SetForegroundColor(FLinearColor::White);
    InfoBox->AddScreenObject(InfoText);
    InfoText->AddText(TEXT("o: Open File | r: Redraw | h: Hide/Show Info | q: Quit"));

    // The renderer is not attached here; LoadFile adds it on success. Its 80x50 size and 100000
    // baud limit are overwritten from the fields by each LoadFile.
    ANSIRenderer = NewObject<UQVANSIFileRenderer>(GetTransientPackage());
    ANSIRenderer->SetHorizontalSizingMode(EQuorvinSizingMode::Fixed);
    ANSIRenderer->SetVerticalSizingMode(EQuorvinSizingMode::Fixed);
    ANSIRenderer->SetFixedSize(FIntPoint(80, 50));
    ANSIRenderer->SetHorizontalAlign(EQuorvinHorizontalAlign::Center);
    ANSIRenderer->SetVerticalAlign(EQuorvinVerticalAlign::Center);
    ANSIRenderer->bLimitBaudRate = true;
    ANSIRenderer->BaudRateLimit = 100000;

    SetAltFocusTarget(FilePathInput);
    // This order sets the Tab cycle used by FocusNext.
    Focusable = {FilePathInput, LimitBaudRateCheckBox, BaudRateLimitTextField, WidthTextField, HeightTextField};

    ProcessCachedArguments();
}

void UQVANSICatApp::ProcessArguments_Implementation(const TArray<FString>& Args)
{
    if (ANSIRenderer == nullptr || Args.Num() == 0)
    {
        return;
    }
    TArray<FString> Remaining = Args;
    UQuorvinWidget* Widget = ParentWidget.Get();
    // Walks backwards so RemoveAt does not shift entries that have not been checked yet. With
    // arguments A, B, C where only B names a filter, B is applied and the path becomes "A C".
    for (int32 Index = Remaining.Num() - 1; Index >= 0; --Index)
    {
        if (Widget != nullptr && Widget->GetFilterClass(FName(*Remaining[Index])) != nullptr)
        {
            AddNewFilter(FName(*Remaining[Index]));
            Remaining.RemoveAt(Index);
        }
    }
    // If every argument was a filter name, the joined path is empty and LoadFile returns without
    // doing anything.
    LoadFile(FString::Join(Remaining, TEXT(" ")));
}

void UQVANSICatApp::LoadFile(const FString& FilePath)
{
    if (ANSIRenderer == nullptr || RootBox == nullptr || FilePathDialog == nullptr || FilePath.IsEmpty())
    {
        return;
    }
    // The baud limit stays on only when the box is checked and the limit field is numeric;
    // non-numeric width or height falls back to 80 or 25.
    ANSIRenderer->Reset(false);
    ANSIRenderer->bLimitBaudRate = LimitBaudRateCheckBox->IsChecked();
    if (BaudRateLimitTextField->IsFieldTextNumeric())
    {
        ANSIRenderer->BaudRateLimit = BaudRateLimitTextField->GetFieldText_AsInt();
    }
    else
    {
        ANSIRenderer->bLimitBaudRate = false;
    }
    const int32 Width = WidthTextField->IsFieldTextNumeric() ? WidthTextField->GetFieldText_AsInt() : 80;
    const int32 Height = HeightTextField->IsFieldTextNumeric() ? HeightTextField->GetFieldText_AsInt() : 25;
    ANSIRenderer->SetFixedSize(FIntPoint(Width, Height));

    const bool bLoaded = ANSIRenderer->LoadFile(FilePath);
    // Alt focus is cleared before Focus so the app takes focus itself. On success the dialog is
    // hidden and the renderer attached in its place.
    SetAltFocusTarget(nullptr);
    if (bLoaded)
    {
        Focus();
        RootBox->Hide();
        AddScreenObject(ANSIRenderer, 0, false);
        return;
    }
    Focus();
    // On failure the renderer is detached, the input gets alt focus again and the dialog is shown.
    // This is the same sequence the o key runs.
    ANSIRenderer->MakeOrphan();
    SetAltFocusTarget(FilePathInput);
    RootBox->Show();
    Focus();
    // Each failed load adds a new message to RootBox. After a one-second delay it fades to zero
    // opacity over three seconds.
    UQVTextElement* Message = NewObject<UQVTextElement>(GetTransientPackage());
    Message->SetWrapMode(EQuorvinTextWrapMode::Word);
    Message->SetHorizontalSizingMode(EQuorvinSizingMode::Fill);
    Message->SetVerticalSizingMode(EQuorvinSizingMode::Auto);
    Message->SetHorizontalAlign(EQuorvinHorizontalAlign::Center);
    Message->SetVerticalAlign(EQuorvinVerticalAlign::Bottom);
    Message->SetMargin(FQVIntMargin(0, 1, 0, 3));
    Message->SetForegroundColor(FLinearColor(0.5f, 0.5f, 0.0f, 1.0f));
    RootBox->AddScreenObject(Message);
    Message->AddText(TEXT("COULD NOT OPEN FILE:\n\n") + FilePath);
    if (UQVFadeOpacityGadget* Fade = Message->AddNewGadget<UQVFadeOpacityGadget>())
    {
        Fade->TargetOpacity = 0.0f;
        Fade->FadeTime = 3.0f;
        Fade->StartDelay = 1.0f;
    }
}

void UQVANSICatApp::OnEnterKey()
{
    if (FilePathInput != nullptr)
    {
        // The path always comes from FilePathInput, whichever field received Enter.
        LoadFile(FilePathInput->GetInputBuffer());
    }
}

void UQVANSICatApp::FocusNext()
{
    // With nothing focused, Focused stays INDEX_NONE (-1), so the search starts at index 0.
    int32 Focused = INDEX_NONE;
    for (int32 Index = 0; Index < Focusable.Num(); ++Index)
    {
        if (Focusable[Index] != nullptr && Focusable[Index]->IsFocused())
        {
            Focused = Index;
            break;
        }
    }
    for (int32 Index = Focused + 1; Index < Focusable.Num(); ++Index)
    {
        if (Focusable[Index] != nullptr)
        {
            Focusable[Index]->Focus();
            return;
        }
    }
    // Wraps around. With five entries and HeightTextField (index 4) focused, the loop finds
    // nothing after it and focus returns to index 0. Null entries are skipped.
    if (Focusable.Num() > 0 && Focusable[0] != nullptr)
    {
        Focusable[0]->Focus();
    }
}

bool UQVANSICatApp::OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent)
{
    // Ctrl+Alt combinations are left unhandled for other handlers.
    if (KeyEvent.bAnyCtrl && KeyEvent.bAnyAlt)
    {
        return false;
    }
    // Every character key is consumed, including unmatched ones. A character event never reaches
    // the Tab or Ctrl checks below.
    if (KeyEvent.bIsCharacter)
    {
        const FString Key = KeyEvent.Character.ToLower();
        if (Key == TEXT("h") && InfoBox != nullptr)
        {
            InfoBox->IsHidden() ? InfoBox->Show() : InfoBox->Hide();
        }
        else if (Key == TEXT("o") && RootBox != nullptr && ANSIRenderer != nullptr)
        {
            SetAltFocusTarget(nullptr);
            Focus();
            ANSIRenderer->MakeOrphan();
            RootBox->Show();
            SetAltFocusTarget(FilePathInput);
            Focus();
        }
        else if (Key == TEXT("q"))
        {
            Close();
        }
        else if (Key == TEXT("r") && ANSIRenderer != nullptr)
        {
            ANSIRenderer->Redraw();
        }
        return true;
    }
    if (KeyEvent.Key == EKeys::Tab)
    {
        FocusNext();
        return true;
    }
    if (KeyEvent.bAnyCtrl && KeyEvent.Key == EKeys::BackSpace && FilePathInput != nullptr && FilePathInput->IsFocused())
    {
        FilePathInput->Reset();
        return true;
    }
    if (KeyEvent.bAnyCtrl && KeyEvent.Key == EKeys::C)
    {
        Close();
        return true;
    }
    return false;
}

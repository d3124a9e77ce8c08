#include "ScreenObjects/Apps/QVBaseShellApp.h"

#include "ScreenObjects/Elements/QVBoxElement.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "ScreenObjects/Elements/QVTextFrag.h"
#include "ScreenObjects/Elements/QVTextInputElement.h"
#include "Structs/QVKeyEvent.h"

// The element tree, output lines, prompt, keys, focus and scrolling of the shell. Line
// resolution, commands and aliases are in QVBaseShellApp_Commands.cpp.

namespace
{
/** The input line always lays out after every output line. */
constexpr int32 InputSubLayer = MAX_int32;
}

UQVBaseShellApp::UQVBaseShellApp()
{
    CmdName = NAME_None;
    AppName = TEXT("Base Shell");
    AppDescription = TEXT("Quorvin base shell applet.");
    AuthorName = TEXT("HALVEX");
}

void UQVBaseShellApp::ExtraScreenObjectInit_Implementation()
{
    ProcessArguments(CmdLineArgs);

    VertElem = NewObject<UQVBoxElement>(GetTransientPackage());
    AddScreenObject(VertElem, 0, false);
    VertElem->SetChildLayoutMode(EQuorvinChildLayoutMode::Vertical);
    if (VertElem->SetBoxStyle(EQuorvinBoxStyle::NoBorder))
    {
        VertElem->MarkRenderDirty();
    }
    VertElem->SetHorizontalSizingMode(EQuorvinSizingMode::Fill);
    VertElem->SetVerticalSizingMode(EQuorvinSizingMode::Fill);
    VertElem->SetMargin(FQVIntMargin(1, 0, 0, 0));
    VertElem->SetPadding(FQVIntMargin(0, 0, 0, 0));
    VertElem->SetScrollEnabled(true, true);
    VertElem->MarkRenderDirty();

    InputElem = NewObject<UQVTextInputElement>(GetTransientPackage());
    VertElem->AddScreenObject(InputElem, InputSubLayer, false);
    InputElem->SetHorizontalSizingMode(EQuorvinSizingMode::Fill);
    InputElem->SetVerticalSizingMode(EQuorvinSizingMode::Auto);
    InputElem->SetHorizontalAlign(EQuorvinHorizontalAlign::Left);
    InputElem->SetVerticalAlign(EQuorvinVerticalAlign::Top);
    InputElem->NativeEnterKeyDelegate.BindUObject(this, &UQVBaseShellApp::OnEnterKey);

    UpdateInputHeader();
}

// -------------------------------------------------------------------------------------------------
// Output

UQVTextFrag* UQVBaseShellApp::AddLine(const FQVGlyphString& Line)
{
    if (VertElem == nullptr)
    {
        return nullptr;
    }
    LastLineElem = NewObject<UQVTextElement>(GetTransientPackage());
    FQuorvinScreenObjectLayoutOptions Layout = LastLineElem->GetLayoutOptions();
    Layout.Offset = FIntPoint(0, 0);
    Layout.Margin = FQVIntMargin(0, 0, 0, 0);
    Layout.Padding = FQVIntMargin(0, 0, 0, 0);
    Layout.HorizontalSizingMode = EQuorvinSizingMode::Fill;
    Layout.VerticalSizingMode = EQuorvinSizingMode::Auto;
    // At the left edge, under the prompt they echo, as the input line is: a text element would
    // otherwise centre each line on its own.
    Layout.HorizontalAlign = EQuorvinHorizontalAlign::Left;
    Layout.VerticalAlign = EQuorvinVerticalAlign::Top;
    LastLineElem->SetLayoutOptions(Layout);
    LastLineElem->MarkRenderDirty();
    VertElem->AddScreenObject(LastLineElem, 0, false);
    UQVTextFrag* Frag = LastLineElem->AddText(Line);
    ScrollToBottom();
    return Frag;
}

UQVTextFrag* UQVBaseShellApp::AddLine(const FQuorvinString& Line)
{
    return AddLine(FQVGlyphString(Line));
}

UQVTextFrag* UQVBaseShellApp::AddLine(const FString& Line)
{
    FQuorvinString String;
    String.String = Line;
    return AddLine(String);
}

void UQVBaseShellApp::K2_AddLine(const FQuorvinString& Line, UQVTextElement*& LineElement, UQVTextFrag*& TextFrag)
{
    TextFrag = AddLine(Line);
    LineElement = LastLineElem;
}

UQVTextFrag* UQVBaseShellApp::AddBlankLine()
{
    return AddLine(FQVGlyphString());
}

void UQVBaseShellApp::Clear()
{
    if (VertElem == nullptr || InputElem == nullptr)
    {
        return;
    }
    // The box lays its children out again after every removal: scrolled to the top and emptied
    // from the last line up, the lines that stay keep their places, so each removal moves nothing
    // (emptied from the top, every removal would move every line below it).
    VertElem->SetScrollOffset_Immediate(0);
    for (UQuorvinScreenObject* Child : VertElem->GetSortedChildScreenObjects())
    {
        VertElem->RemoveScreenObject(Child);
    }
    VertElem->AddScreenObject(InputElem, InputSubLayer, false);
    InputElem->Focus();
}

// -------------------------------------------------------------------------------------------------
// Prompt and input

void UQVBaseShellApp::UpdateInputHeader()
{
    if (InputElem == nullptr)
    {
        return;
    }
    FString Header = Username;
    if (!Username.IsEmpty())
    {
        Header += TEXT("@");
    }
    Header += Hostname + PromptString;
    InputElem->SetHeader(Header);
}

void UQVBaseShellApp::SetHostname(FString _Hostname)
{
    Hostname = _Hostname;
    UpdateInputHeader();
}

void UQVBaseShellApp::SetUsername(FString _Username)
{
    Username = _Username;
    UpdateInputHeader();
}

void UQVBaseShellApp::SetPromptString(FString _PromptString)
{
    PromptString = _PromptString;
    UpdateInputHeader();
}

void UQVBaseShellApp::EchoInputLine()
{
    AddLine(InputElem->ToGlyphString());
}

void UQVBaseShellApp::ClearInputBuf()
{
    if (InputElem != nullptr)
    {
        // Empties the buffer, puts the cursor at 0 (moving the cursor object) and marks it dirty.
        InputElem->Reset();
    }
}

void UQVBaseShellApp::OnEnterKey()
{
    if (InputElem == nullptr)
    {
        return;
    }
    const FString Text = InputElem->GetInputBuffer();
    if (!Text.IsEmpty() && bEnableHistory)
    {
        History.Add(Text);
        HistoryIndex = History.Num();
    }
    EchoInputLine();
    ProcessCommand(Text, false);
    ClearInputBuf();
    ScrollToBottom();
}

void UQVBaseShellApp::BrowseHistory(int32 Step)
{
    if (Step < 0)
    {
        HistoryIndex = HistoryIndex <= 0 ? 0 : HistoryIndex - 1;
    }
    else
    {
        HistoryIndex = FMath::Min(HistoryIndex + 1, History.Num());
    }
    if (History.IsValidIndex(HistoryIndex))
    {
        InputElem->SetBuf(History[HistoryIndex]);
    }
    else if (Step > 0)
    {
        InputElem->Reset();
    }
    ScrollToBottom();
}

// -------------------------------------------------------------------------------------------------
// Keys

bool UQVBaseShellApp::OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent)
{
    if (VertElem == nullptr || InputElem == nullptr || !InputElem->IsFocused())
    {
        return false;
    }
    if (KeyEvent.bAnyCtrl && KeyEvent.bAnyAlt)
    {
        // Left to the widget's hotkeys.
        return false;
    }
    const FKey& Key = KeyEvent.Key;
    if (!KeyEvent.bAnyCtrl)
    {
        if (Key == EKeys::Enter)
        {
            // The input element acts on the carriage-return character.
            return true;
        }
        if ((Key == EKeys::Up || Key == EKeys::Down) && bEnableHistory)
        {
            BrowseHistory(Key == EKeys::Up ? -1 : 1);
            return true;
        }
        return false;
    }
    if (Key == EKeys::C)
    {
        // The line is abandoned, not the shell: shells do not close on Ctrl+C.
        EchoInputLine();
        ClearInputBuf();
        ScrollToBottom();
        return true;
    }
    if (Key == EKeys::Home)
    {
        ScrollToTop();
        return true;
    }
    if (Key == EKeys::End)
    {
        ScrollToBottom();
        return true;
    }
    return false;
}

void UQVBaseShellApp::OnChildHandledKeyDown_Implementation(const FQVKeyEvent& KeyEvent, UQuorvinScreenObject* Handler)
{
    if (Handler != nullptr && Handler == InputElem && InputElem->IsFocused() && VertElem != nullptr)
    {
        VertElem->ScrollToBottom();
    }
}

// -------------------------------------------------------------------------------------------------
// Focus and the running applet

void UQVBaseShellApp::OnReceiveFocus_Implementation()
{
    if (RunningApplet != nullptr && RunningApplet->Focus())
    {
        return;
    }
    if (VertElem != nullptr)
    {
        VertElem->Show();
    }
    if (InputElem != nullptr)
    {
        InputElem->Focus();
    }
}

void UQVBaseShellApp::OnRemoveScreenObject_Implementation(UQuorvinScreenObject* RemovingObject)
{
    if (RemovingObject != nullptr && RemovingObject == RunningApplet)
    {
        RunningApplet = nullptr;
        Focus();
    }
}

FString UQVBaseShellApp::GetWindowTitle() const
{
    return RunningApplet != nullptr ? RunningApplet->GetWindowTitle() : CmdName.ToString();
}

FString UQVBaseShellApp::GetTabName() const
{
    return RunningApplet != nullptr ? RunningApplet->GetTabName() : GetWindowTitle();
}

// -------------------------------------------------------------------------------------------------
// Scrolling

void UQVBaseShellApp::Scroll(int32 ScrollDistance)
{
    if (VertElem != nullptr)
    {
        VertElem->Scroll(ScrollDistance);
    }
}

void UQVBaseShellApp::ScrollUp()
{
    if (VertElem != nullptr)
    {
        VertElem->ScrollUp();
    }
}

void UQVBaseShellApp::ScrollDown()
{
    if (VertElem != nullptr)
    {
        VertElem->ScrollDown();
    }
}

void UQVBaseShellApp::ScrollToTop()
{
    if (VertElem != nullptr)
    {
        VertElem->ScrollToTop();
    }
}

void UQVBaseShellApp::ScrollToBottom()
{
    if (VertElem != nullptr)
    {
        VertElem->ScrollToBottom();
    }
}

void UQVBaseShellApp::OnScreenRectChanged_Implementation()
{
    bScrollToBottomPending = true;
    // The column's own layout pass also runs in frames in which no time passes (a host waiting for
    // a font size to be applied), which end no tick: it takes the end into view there too, so where
    // the view ends up does not depend on the frame in which the new size arrived.
    if (VertElem != nullptr)
    {
        VertElem->ScrollToBottom();
    }
}

bool UQVBaseShellApp::OnTickEnd_Implementation(float DeltaTime)
{
    if (bScrollToBottomPending && VertElem != nullptr)
    {
        bScrollToBottomPending = false;
        // Clamped at once to the scrollable range: content minus the visible extent, or 0.
        VertElem->SetScrollOffset_Immediate(MAX_int32 - 1);
        VertElem->MarkRenderDirty();
        VertElem->RecalcLayoutMetrics();
    }
    return false;
}

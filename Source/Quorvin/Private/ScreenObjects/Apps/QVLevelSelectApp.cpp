/*
 * An applet that lists a fixed set of level names, sorted, in a borderless scrollable box. Up and
 * Down move an inverted highlight with wrap-around, and Space or Enter opens the highlighted level
 * through the owning player's console. Every move rebuilds the whole list from LevelNames and
 * SelectedIndex.
 */
#include "ScreenObjects/Apps/QVLevelSelectApp.h"

#include "GameFramework/PlayerController.h"
#include "InputCoreTypes.h"
#include "ScreenObjects/Apps/QVAppLayout.h"
#include "ScreenObjects/Elements/QVBoxElement.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "UserWidgets/QuorvinWidget.h"

UQVLevelSelectApp::UQVLevelSelectApp()
{
    CmdName = FName(TEXT("LevelSelect"));
    AppName = TEXT("Level Select");
    AppDescription = TEXT("Select a level to open from a list of all available levels.");
    AuthorName = TEXT("HALVEX");
}

void UQVLevelSelectApp::ExtraScreenObjectInit_Implementation()
{
    ProcessCachedArguments();
    SelectedIndex = 0;
    LevelNames.Reset();
    // Removes children left from any earlier initialisation before the list box is made again.
    RemoveAllScreenObjects();
    LevelNames = {TEXT("Quorvin_VOID"),          TEXT("Quorvin_FullScreen"),      TEXT("Quorvin_FullScreen_Windowed"),
                  TEXT("Quorvin_MonitorStream"), TEXT("Quorvin_SceneCaptureDemo"), TEXT("Quorvin_IncomingMission"),
                  TEXT("Quorvin_VT100"),         TEXT("Quorvin_1702Monitor"),     TEXT("Quorvin_3D_Depth_Actor")};
    // The comparison ignores case, so capital letters do not change the order.
    LevelNames.Sort([](const FString& A, const FString& B) { return A.Compare(B, ESearchCase::IgnoreCase) < 0; });

    ListBox = NewObject<UQVBoxElement>(this);
    AddScreenObject(ListBox, 0, false);
    // Centred in the applet and sized to its content.
    ListBox->SetLayoutOptions(QVAppLayout::AutoSized(0, EQuorvinHorizontalAlign::Center, EQuorvinVerticalAlign::Center));
    ListBox->MarkRenderDirty();
    ListBox->SetForegroundColorMode(EQuorvinScreenObjectColorMode::TermTheme);
    ListBox->SetForegroundColor(FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    FQuorvinBoxElementOptions Box;
    Box.ChildLayoutMode = EQuorvinChildLayoutMode::Vertical;
    Box.BoxStyle = EQuorvinBoxStyle::NoBorder;
    Box.BorderColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    Box.BackgroundColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
    Box.bFastBorder = true;
    Box.bFastBackground = true;
    // Scrollable without a visible bar, so only the entries show.
    Box.bCanScroll = true;
    Box.bShowScrollBar = false;
    ListBox->SetBoxOptions(Box);
    RefreshList();
}

void UQVLevelSelectApp::RefreshList()
{
    if (ListBox == nullptr)
    {
        return;
    }
    // Each refresh throws away the old entries and makes new ones, so the highlight follows
    // SelectedIndex without tracking the previous entry.
    ListBox->RemoveAllScreenObjects();
    // With an empty list the upper bound is 0, so the index stays 0 and the loop draws nothing.
    SelectedIndex = FMath::Clamp(SelectedIndex, 0, FMath::Max(LevelNames.Num() - 1, 0));
    for (int32 Index = 0; Index < LevelNames.Num(); ++Index)
    {
        UQVTextElement* Entry = NewObject<UQVTextElement>(ListBox);
        ListBox->AddScreenObject(Entry, 0, false);
        Entry->SetLayoutOptions(QVAppLayout::AutoSized(0, EQuorvinHorizontalAlign::Left, EQuorvinVerticalAlign::Top));
        Entry->SetForegroundColorMode(EQuorvinScreenObjectColorMode::TermTheme);
        Entry->SetBackgroundColorMode(EQuorvinScreenObjectColorMode::Transparent);
        Entry->SetText(LevelNames[Index]);
        if (Index == SelectedIndex)
        {
            Entry->Invert();
        }
    }
}

void UQVLevelSelectApp::OpenSelectedLevel()
{
    const UQuorvinWidget* Widget = GetParentWidget().Get();
    if (Widget == nullptr || !LevelNames.IsValidIndex(SelectedIndex))
    {
        return;
    }
    if (APlayerController* Player = Widget->GetOwningPlayer())
    {
        // Runs the engine's "open" console command with the level name, for example "open
        // Quorvin_VT100".
        Player->ConsoleCommand(TEXT("open ") + LevelNames[SelectedIndex], true);
    }
}

bool UQVLevelSelectApp::OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent)
{
    // Ctrl+C closes the applet.
    if (Super::OnKeyDown_Implementation(KeyEvent))
    {
        return true;
    }
    if (KeyEvent.bAnyCtrl || KeyEvent.bAnyAlt)
    {
        return false;
    }
    if (KeyEvent.Key == EKeys::SpaceBar || KeyEvent.Key == EKeys::Enter)
    {
        OpenSelectedLevel();
        return true;
    }
    if (KeyEvent.Key == EKeys::Up || KeyEvent.Key == EKeys::Down)
    {
        const int32 Count = LevelNames.Num();
        if (Count > 0)
        {
            // Count is added before the modulo so that Up from 0 wraps to the end: with 9 names,
            // (0 - 1 + 9) % 9 = 8, and Down from 8 gives 0.
            SelectedIndex = KeyEvent.Key == EKeys::Up ? (SelectedIndex - 1 + Count) % Count : (SelectedIndex + 1) % Count;
        }
        // Refreshes even when there are no names, which leaves the box empty.
        RefreshList();
        return true;
    }
    return false;
}

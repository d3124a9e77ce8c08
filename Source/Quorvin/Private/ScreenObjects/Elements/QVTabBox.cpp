/*
 * Builds a tab container: a vertical box with an optional bar of text labels above an overlay that
 * holds every tab's content, with only the focused content shown. TabsContent and TabsText are
 * parallel lists indexed by tab number, and FocusedTab picks the shown entry. SwitchToTab clamps
 * that index, updates visibility, gives focus and rebuilds the labels. Contents leave only through
 * the overlay, whose removal hook calls OnTabRemoved to drop the entry and, when enabled, orphan
 * the whole box once it is empty. ExtraScreenObjectInit must run before AddTab, and Ctrl+Alt key
 * chords drive switching, moving, opening and closing tabs.
 */
#include "ScreenObjects/Elements/QVTabBox.h"

#include "Debug/QVLogUtils.h"
#include "ScreenObjects/Apps/QuorvinApp.h"
#include "ScreenObjects/Elements/QVTabContentsOverlay.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "UserWidgets/QuorvinWidget.h"

// The command name under which the parent widget is asked for the app class that Ctrl+Alt+T opens
// as a new tab.
const FName UQVTabBox::ShellCmdName(TEXT("QUORSHELL"));

UQVTabBox::UQVTabBox() = default;

// -------------------------------------------------------------------------------------------------
// Set-up and names

void UQVTabBox::ExtraScreenObjectInit_Implementation()
{
    Super::ExtraScreenObjectInit_Implementation();
    SetChildLayoutMode(EQuorvinChildLayoutMode::Vertical);
    SetBoxStyle(EQuorvinBoxStyle::NoBorder);
    SetHorizontalSizingMode(EQuorvinSizingMode::Fill);
    SetVerticalSizingMode(EQuorvinSizingMode::Fill);

    // The bar is made now but joins the tree only while there are two tabs or more.
    TabsBar = NewObject<UQVBoxElement>(GetTransientPackage());
    TabsBar->SetChildLayoutMode(EQuorvinChildLayoutMode::Horizontal);
    TabsBar->SetBoxStyle(EQuorvinBoxStyle::NoBorder);
    TabsBar->SetHorizontalSizingMode(EQuorvinSizingMode::Fill);
    TabsBar->SetVerticalSizingMode(EQuorvinSizingMode::Fixed);
    // A fixed height of one row keeps the bar to a single line of labels, and horizontal scrolling
    // lets ScrollToChild bring a label that does not fit into view.
    TabsBar->SetFixedSize(FIntPoint(1, 1));
    TabsBar->SetMargin(FQVIntMargin());
    TabsBar->SetPadding(FQVIntMargin());
    TabsBar->SetScrollEnabled(true, false);

    ContentOverlay = NewObject<UQVTabContentsOverlay>(GetTransientPackage());
    ContentOverlay->SetTabBox(this);
    // The overlay goes in at key 0, and the bar is later added at MIN_int32 so that it sorts above
    // it.
    AddScreenObject(ContentOverlay, 0, false);
}

FString UQVTabBox::GetWindowTitle() const
{
    // Before any content is added the overlay has no children, so a fixed title is returned
    // instead of the overlay's own fallback.
    if (ContentOverlay != nullptr && ContentOverlay->GetNumChildScreenObjects() > 0)
    {
        return ContentOverlay->GetWindowTitle();
    }
    return TEXT("TAB BOX");
}

FString UQVTabBox::GetTabName() const
{
    if (ContentOverlay != nullptr && ContentOverlay->GetNumChildScreenObjects() > 0)
    {
        return ContentOverlay->GetTabName();
    }
    return TEXT("TAB BOX");
}

// -------------------------------------------------------------------------------------------------
// Tabs

bool UQVTabBox::AddTab(UQuorvinScreenObject* Content, bool bSwitchTo)
{
    if (TabsBar == nullptr || ContentOverlay == nullptr)
    {
        QVLogUtils::Error(
            TEXT("ERROR :: UQVTabBox::AddTab() :: Tried to add tab before ScreenObjectInit() was called. Tab not added."));
        return false;
    }
    // The overlay refuses a content it already holds, one of this tab box's own ancestors and a
    // dead one; recording such a content would make a tab that shows nothing and cannot be closed.
    if (Content == nullptr || !ContentOverlay->AddScreenObject(Content, 0, false))
    {
        return false;
    }
    // A new tab goes right after the focused one. With FocusedTab 1 of three tabs it is inserted
    // at 2. With FocusedTab 2 of three, index 3 is past the end, so it is appended, which is the
    // same place.
    int32 Index = FocusedTab + 1;
    if (Index < 0 || Index >= TabsContent.Num())
    {
        Index = TabsContent.Add(Content);
    }
    else
    {
        TabsContent.Insert(Content, Index);
    }
    RebuildTabsBar();
    if (bSwitchTo)
    {
        SwitchToTab(Index, true);
    }
    else
    {
        // Without switching, the same content stays focused because the new one went after it.
        // Visibility is still refreshed, so the new content is hidden.
        SwitchToTab(FocusedTab, false);
    }
    return true;
}

void UQVTabBox::CloseTab(int32 TabNum)
{
    // Fewer than two tabs is refused, so the last tab cannot be closed this way; TabsContent
    // itself is not changed here.
    if (ContentOverlay == nullptr || TabsContent.Num() < 2 || !TabsContent.IsValidIndex(TabNum))
    {
        return;
    }
    // The overlay reports the removal back through OnTabRemoved.
    ContentOverlay->RemoveScreenObject(TabsContent[TabNum]);
}

void UQVTabBox::SwitchToTab(int32 TabNum, bool bFocus)
{
    if (TabsContent.Num() == 0)
    {
        return;
    }
    // Clamped so any number lands on a tab: asking for 9 with three tabs gives tab 2, and a
    // negative number gives tab 0.
    FocusedTab = FMath::Clamp(TabNum, 0, TabsContent.Num() - 1);
    ShowOnlyFocusedContent();
    if (bFocus && TabsContent[FocusedTab] != nullptr)
    {
        TabsContent[FocusedTab]->Focus();
    }
    // Labels are rebuilt after FocusedTab changes, so the inverted styling follows the new focus.
    RebuildTabsBar();
}

void UQVTabBox::ShowOnlyFocusedContent()
{
    // Focus hides the other contents when it arrives, but a tab added without focus, or a content
    // that cannot take focus, would otherwise be drawn over the focused tab.
    for (int32 Index = 0; Index < TabsContent.Num(); ++Index)
    {
        if (UQuorvinScreenObject* Content = TabsContent[Index])
        {
            if (Index == FocusedTab)
            {
                Content->Show();
            }
            else
            {
                Content->Hide();
            }
        }
    }
}

void UQVTabBox::SwitchToNextTab()
{
    if (TabsBar == nullptr)
    {
        return;
    }
    // Wraps by the label count: from the last of three labels, Next is 3 and becomes 0.
    const int32 Next = FocusedTab + 1;
    SwitchToTab(Next >= TabsText.Num() ? 0 : Next, true);
}

void UQVTabBox::SwitchToPreviousTab()
{
    if (TabsBar == nullptr)
    {
        return;
    }
    const int32 Previous = FocusedTab - 1;
    // From the first label, Previous is -1 and wraps to the last label.
    SwitchToTab(Previous < 0 ? TabsText.Num() - 1 : Previous, true);
}

void UQVTabBox::MoveFocusedTabLeft()
{
    const int32 Count = TabsContent.Num();
    if (Count < 2)
    {
        return;
    }
    // Clamped first because FocusedTab can be out of range. After RemoveAt there are Count - 1
    // entries, and FocusedTab still holds the old index when it is used below.
    FocusedTab = FMath::Clamp(FocusedTab, 0, Count - 1);
    UQuorvinScreenObject* Content = TabsContent[FocusedTab];
    TabsContent.RemoveAt(FocusedTab);
    // The first tab wraps to the end: with three tabs, tab 0 is appended and becomes tab 2. Any
    // other tab swaps places with its left neighbour.
    if (FocusedTab == 0)
    {
        TabsContent.Add(Content);
        SwitchToTab(Count - 1, true);
    }
    else
    {
        TabsContent.Insert(Content, FocusedTab - 1);
        SwitchToTab(FocusedTab - 1, true);
    }
}

void UQVTabBox::MoveFocusedTabRight()
{
    const int32 Count = TabsContent.Num();
    if (Count < 2)
    {
        return;
    }
    FocusedTab = FMath::Clamp(FocusedTab, 0, Count - 1);
    UQuorvinScreenObject* Content = TabsContent[FocusedTab];
    TabsContent.RemoveAt(FocusedTab);
    // The last tab wraps to the front: with three tabs, tab 2 moves to 0. Any other tab swaps with
    // its right neighbour.
    if (FocusedTab == Count - 1)
    {
        TabsContent.Insert(Content, 0);
        SwitchToTab(0, true);
    }
    else
    {
        TabsContent.Insert(Content, FocusedTab + 1);
        SwitchToTab(FocusedTab + 1, true);
    }
}

void UQVTabBox::OnTabRemoved(UQuorvinScreenObject* Content)
{
    if (Content == nullptr)
    {
        return;
    }
    // Remove returns how many entries matched, so only a content that was a tab causes a rebuild.
    // The switch re-clamps FocusedTab when the removed tab was last: focus on 2 of three becomes
    // 1.
    if (TabsContent.Remove(Content) > 0)
    {
        RebuildTabsBar();
        SwitchToTab(FocusedTab, true);
    }
    // Checked even when the content was not a tab, so any removal that empties the overlay
    // dismantles the box.
    if (ShouldOrphanWhenEmpty())
    {
        FocusedTab = 0;
        // The labels leave the bar too: the bar outlives them, and a tab box added again later
        // would otherwise show them before its new ones.
        for (UQVTextElement* Text : TabsText)
        {
            if (Text != nullptr)
            {
                Text->MakeOrphan();
            }
        }
        TabsText.Empty();
        TabsContent.Empty();
        MakeOrphan();
    }
}

bool UQVTabBox::ShouldOrphanWhenEmpty() const
{
    // True only when orphaning is enabled and the overlay has no contents left.
    return bMakeOrphanWhenEmpty && ContentOverlay != nullptr && ContentOverlay->GetNumChildScreenObjects() == 0;
}

// -------------------------------------------------------------------------------------------------
// The bar of labels

void UQVTabBox::SetTabText(UQVTextElement* Text, const FString& Name, int32 TabNum)
{
    if (Text == nullptr)
    {
        return;
    }
    // Tab numbers show from 1. The text is cut to MaxTabTextLength before the trailing space is
    // added, so a label takes at most MaxTabTextLength + 1 cells.
    const FString Label = FString::Printf(TEXT("[%d] %s"), TabNum + 1, *Name).Left(MaxTabTextLength) + TEXT(" ");
    Text->Reset();
    Text->AddText(Label);
    // Only the focused tab's label is drawn normally.
    Text->SetInvert(TabNum != FocusedTab);
}

UQVTextElement* UQVTabBox::CreateTabText(const FString& Name, int32 TabNum)
{
    UQVTextElement* Text = NewObject<UQVTextElement>(GetTransientPackage());
    // Auto width fits the label text, and the fixed height of one matches the one-row bar.
    Text->SetHorizontalSizingMode(EQuorvinSizingMode::Auto);
    Text->SetVerticalSizingMode(EQuorvinSizingMode::Fixed);
    Text->SetFixedSize(FIntPoint(1, 1));
    SetTabText(Text, Name, TabNum);
    return Text;
}

void UQVTabBox::AddToTabsBar(const FString& Name)
{
    if (TabsBar == nullptr)
    {
        return;
    }
    // The label is numbered from the bar's current child count, not from TabsContent.
    UQVTextElement* Text = CreateTabText(Name, TabsBar->GetNumChildScreenObjects());
    TabsBar->AddScreenObject(Text, 0, false);
    TabsText.Add(Text);
}

void UQVTabBox::ScrollFocusedLabelIntoView()
{
    if (TabsText.IsValidIndex(FocusedTab) && TabsText[FocusedTab] != nullptr)
    {
        // Passes the side chosen by the last key, so the label scrolls in from the direction of
        // travel.
        TabsBar->ScrollToChild(TabsText[FocusedTab], bScrollTabsBarLeft);
    }
}

void UQVTabBox::RebuildTabsBar()
{
    if (TabsBar == nullptr || TabsContent.Num() == 0)
    {
        return;
    }
    // Existing labels are reused by index and only relabelled, and missing ones are created and
    // appended. Null contents are skipped.
    for (int32 Index = 0; Index < TabsContent.Num(); ++Index)
    {
        const UQuorvinScreenObject* Content = TabsContent[Index];
        if (Content == nullptr)
        {
            continue;
        }
        const FString Name = Content->GetTabName();
        if (TabsText.IsValidIndex(Index))
        {
            SetTabText(TabsText[Index], Name, Index);
        }
        else
        {
            UQVTextElement* Text = CreateTabText(Name, Index);
            TabsBar->AddScreenObject(Text, 0, false);
            TabsText.Add(Text);
        }
    }
    // Labels beyond the tab count are popped and orphaned; after closing one of three tabs, the
    // third label goes here.
    while (TabsText.Num() > TabsContent.Num())
    {
        UQVTextElement* Text = TabsText.Pop();
        if (Text != nullptr)
        {
            Text->MakeOrphan();
        }
    }
    ScrollFocusedLabelIntoView();
    // With a single tab the bar leaves the tree, so the one content takes the whole box.
    if (TabsContent.Num() >= 2)
    {
        // The lowest key puts the bar on the top row of the vertical layout.
        if (TabsBar->GetParentScreenObject() == nullptr)
        {
            AddScreenObject(TabsBar, MIN_int32, false);
        }
    }
    else if (TabsBar->GetParentScreenObject() != nullptr)
    {
        TabsBar->MakeOrphan();
    }
}

void UQVTabBox::RefreshTabsBar()
{
    if (TabsBar == nullptr || TabsContent.Num() == 0)
    {
        return;
    }
    // Only relabels, over the shorter of the two lists; it creates and removes no labels and never
    // moves the bar.
    const int32 Count = FMath::Min(TabsContent.Num(), TabsText.Num());
    for (int32 Index = 0; Index < Count; ++Index)
    {
        if (TabsContent[Index] != nullptr && TabsText[Index] != nullptr)
        {
            SetTabText(TabsText[Index], TabsContent[Index]->GetTabName(), Index);
        }
    }
    ScrollFocusedLabelIntoView();
}

// -------------------------------------------------------------------------------------------------
// Focus and keys

void UQVTabBox::OnTryFocus_Implementation()
{
    // An empty box that is set to orphan removes itself instead of taking focus. Otherwise focus
    // passes to the focused tab's content.
    if (ShouldOrphanWhenEmpty())
    {
        MakeOrphan();
    }
    else
    {
        SwitchToTab(FocusedTab, true);
    }
}

void UQVTabBox::ExtraOnChildScreenObjectReceiveFocus_Implementation(UQuorvinScreenObject* CallingChild,
                                                                    UQuorvinScreenObject* FocusedChildObject)
{
    // A focus change inside can change a tab's name, so the labels are refreshed.
    RefreshTabsBar();
}

void UQVTabBox::AddShellTab()
{
    const UQuorvinWidget* Widget = GetParentWidget_();
    // The shell class comes from the parent widget's registered app classes. Without a widget or a
    // registration, nothing opens.
    UClass* ShellClass = Widget != nullptr ? Widget->GetTerminalAppClass(ShellCmdName) : nullptr;
    if (ShellClass == nullptr)
    {
        QVLogUtils::Error(FString::Printf(
            TEXT("ERROR :: UQVTabBox::OnKeyDown() :: No applet is registered under the command name '%s'. Tab not added."),
            *ShellCmdName.ToString()));
        return;
    }
    // The opened app goes after the focused tab and is shown. AddTab returns false without changes
    // if Open gives null.
    AddTab(UQuorvinApp::Open(GetParentWidget(), TSubclassOf<UQuorvinApp>(ShellClass), TArray<FString>()), true);
}

bool UQVTabBox::OnKeyDown_Implementation(const FQVKeyEvent& KeyEvent)
{
    const UQuorvinWidget* Widget = GetParentWidget_();
    // Handles only Ctrl+Alt without Shift, and only when the widget enables its default bindings.
    // Other keys return false, leaving them unhandled.
    if (Widget == nullptr || !Widget->bEnableDefaultKeyBindings || !KeyEvent.bAnyCtrl || !KeyEvent.bAnyAlt ||
        KeyEvent.bAnyShift)
    {
        return false;
    }
    const int32 Code = KeyEvent.CharacterCode;
    if (Code >= '0' && Code <= '9')
    {
        // 1 to 9 are the first nine tabs, 0 the tenth.
        const int32 Target = Code == '0' ? 9 : Code - '1';
        // The bar scrolls from the left when the target comes before the current tab: '3' while on
        // tab 5 gives Target 2. A target past the last tab is clamped by SwitchToTab.
        bScrollTabsBarLeft = Target < FocusedTab;
        SwitchToTab(Target, true);
        return true;
    }
    // The bar scrolls from the side the key moves towards.
    struct FTabKey
    {
        // A reference to the engine's static key, so each entry is compared against that key
        // object directly.
        const FKey& Key;
        bool bScrollLeft;
        void (UQVTabBox::*Action)();
    };
    // Built on the first call. T opens a shell tab, L and H switch tabs, K and J move the focused
    // tab, and BackSpace closes it.
    static const FTabKey TabKeys[] = {
        {EKeys::T, false, &UQVTabBox::AddShellTab},
        {EKeys::L, false, &UQVTabBox::SwitchToNextTab},
        {EKeys::H, true, &UQVTabBox::SwitchToPreviousTab},
        {EKeys::K, true, &UQVTabBox::MoveFocusedTabLeft},
        {EKeys::J, false, &UQVTabBox::MoveFocusedTabRight},
        {EKeys::BackSpace, false, &UQVTabBox::CloseFocusedTab},
    };
    for (const FTabKey& TabKey : TabKeys)
    {
        if (KeyEvent.Key == TabKey.Key)
        {
            bScrollTabsBarLeft = TabKey.bScrollLeft;
            (this->*TabKey.Action)();
            return true;
        }
    }
    return false;
}

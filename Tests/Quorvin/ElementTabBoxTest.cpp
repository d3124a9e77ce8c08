// The tab box in a scene: tabs added, switched, moved and closed, the bar of labels drawn only
// with two tabs or more, the Ctrl+Alt key table, the new-shell key, names, and the tab box leaving
// its parent once its last content has gone.

#include "ElementBoxTestFixture.h"
#include "ElementTabTestObjects.h"
#include "Logging/LogCapture.h"
#include "ScreenObjects/Apps/QVQuorShellApp.h"
#include "ScreenObjects/Elements/QVTabBox.h"
#include "ScreenObjects/Elements/QVTextInputElement.h"
#include "ScreenObjects/Elements/QVTabContentsOverlay.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "UserWidgets/QuorvinWidget.h"

namespace
{
class FTabBoxTest : public FQVElementTest
{
protected:
    UQVTabBox* AddTabBox() { return AddElement<UQVTabBox>(Screen); }

    static UQVTabTestContent* MakeContent(const FString& Name, TCHAR Glyph)
    {
        UQVTabTestContent* Content = NewObject<UQVTabTestContent>();
        Content->Name = Name;
        Content->Glyph = Glyph;
        return Content;
    }

    /** A tab box over the whole terminal with one tab per name; the glyph of each is its name's first letter. */
    UQVTabBox* AddTabBoxWith(const TArray<FString>& Names)
    {
        UQVTabBox* Box = AddTabBox();
        for (const FString& Name : Names)
        {
            EXPECT_TRUE(Box->AddTab(MakeContent(Name, Name[0]), true));
        }
        return Box;
    }

    /** The tab contents' names in tab order, joined by blanks. */
    static FString Order(const UQVTabBox* Box)
    {
        TArray<FString> Names;
        for (const UQuorvinScreenObject* Content : Box->GetTabsContent())
        {
            Names.Add(Content->GetWindowTitle());
        }
        return FString::Join(Names, TEXT(" "));
    }

    static FQVKeyEvent CtrlAlt(const FKey& InKey, TCHAR Character = 0, bool bShift = false, bool bAlt = true)
    {
        FQVModifierKeys Modifiers;
        Modifiers.bLeftCtrl = true;
        Modifiers.bRightAlt = bAlt;
        Modifiers.bLeftShift = bShift;
        return FQVKeyEvent(InKey, Character, 0, false, Modifiers);
    }

    /** Sends a key down to the focused object, from where it bubbles up the tree. */
    bool Press(const FQVKeyEvent& Event)
    {
        UQuorvinScreenObject* Focused = Widget->GetFocusedScreenObject();
        EXPECT_NE(Focused, nullptr);
        return Focused != nullptr && Focused->ReceiveKeyDown(Event, nullptr);
    }
};
}

TEST_F(FTabBoxTest, OneTabHasNoBarAndASecondPutsTheBarOnTop)
{
    UQVTabBox* Box = AddTabBoxWith({TEXT("alpha")});
    Frame();
    EXPECT_EQ(Grid(20, 2), TEXT("aaaaaaaaaaaaaaaaaaaa|aaaaaaaaaaaaaaaaaaaa|")) << "the content fills the whole box";
    EXPECT_EQ(Box->GetTabsBar()->GetParentScreenObject(), nullptr);

    UQVTabTestContent* Beta = MakeContent(TEXT("beta"), 'b');
    ASSERT_TRUE(Box->AddTab(Beta));
    Frame();
    const FString Picture = Grid(20, 3);
    EXPECT_EQ(Picture, TEXT("[1] alpha [2] beta .|bbbbbbbbbbbbbbbbbbbb|bbbbbbbbbbbbbbbbbbbb|"));
    EXPECT_EQ(Order(Box), TEXT("alpha beta")) << "the new tab is right of the old one";
    EXPECT_EQ(Box->GetFocusedTab(), 1);
    EXPECT_TRUE(Beta->IsFocused());
    // Only the focused tab's label is drawn normally.
    EXPECT_EQ(CellAt(0, 0).CellStyle, EQuorvinCellStyle::Invert);
    EXPECT_EQ(CellAt(10, 0).CellStyle, EQuorvinCellStyle::Normal);

    Box->SwitchToTab(0);
    Frame();
    EXPECT_EQ(Grid(20, 2), TEXT("[1] alpha [2] beta .|aaaaaaaaaaaaaaaaaaaa|"));
    EXPECT_EQ(CellAt(0, 0).CellStyle, EQuorvinCellStyle::Normal);
    EXPECT_EQ(CellAt(10, 0).CellStyle, EQuorvinCellStyle::Invert);

    Box->CloseTab(1);
    Frame();
    EXPECT_EQ(Box->GetTabsBar()->GetParentScreenObject(), nullptr) << "back to one tab, the bar leaves";
    EXPECT_EQ(Grid(20, 1), TEXT("aaaaaaaaaaaaaaaaaaaa|"));
}

TEST_F(FTabBoxTest, LabelsAreCutToTheirLongestLength)
{
    UQVTabBox* Box = AddTabBoxWith({TEXT("a"), TEXT("a very long name here"), TEXT("exactly twelve")});
    ASSERT_EQ(Box->GetTabsText().Num(), 3);
    EXPECT_EQ(Box->GetTabsText()[0]->GetTextAsString(), TEXT("[1] a "));
    EXPECT_EQ(Box->GetTabsText()[1]->GetTextAsString(), TEXT("[2] a very long  "));
    EXPECT_EQ(Box->GetTabsText()[2]->GetTextAsString(), TEXT("[3] exactly twel "));

    // A content that renames itself tells the tab box, which rewrites its label.
    Cast<UQVTabTestContent>(Box->GetTabsContent()[0])->Name = TEXT("renamed");
    Box->OnContentTabNameChanged();
    EXPECT_EQ(Box->GetTabsText()[0]->GetTextAsString(), TEXT("[1] renamed "));
}

TEST_F(FTabBoxTest, TheKeyTable)
{
    struct FCase
    {
        const TCHAR* Name;
        int32 StartTab;
        FQVKeyEvent Event;
        bool bHandled;
        const TCHAR* Order;
        int32 Focused;
    };
    const FCase Cases[] = {
        {TEXT("1"), 1, CtrlAlt(EKeys::One, '1'), true, TEXT("a b c"), 0},
        {TEXT("3"), 1, CtrlAlt(EKeys::Three, '3'), true, TEXT("a b c"), 2},
        {TEXT("0 with fewer than ten tabs"), 0, CtrlAlt(EKeys::Zero, '0'), true, TEXT("a b c"), 2},
        {TEXT("9 with fewer than nine tabs"), 0, CtrlAlt(EKeys::Nine, '9'), true, TEXT("a b c"), 2},
        {TEXT("L"), 1, CtrlAlt(EKeys::L), true, TEXT("a b c"), 2},
        {TEXT("L wraps"), 2, CtrlAlt(EKeys::L), true, TEXT("a b c"), 0},
        {TEXT("H"), 1, CtrlAlt(EKeys::H), true, TEXT("a b c"), 0},
        {TEXT("H wraps"), 0, CtrlAlt(EKeys::H), true, TEXT("a b c"), 2},
        {TEXT("K"), 1, CtrlAlt(EKeys::K), true, TEXT("b a c"), 0},
        {TEXT("K on the first tab makes it the last"), 0, CtrlAlt(EKeys::K), true, TEXT("b c a"), 2},
        {TEXT("J"), 1, CtrlAlt(EKeys::J), true, TEXT("a c b"), 2},
        {TEXT("J on the last tab makes it the first"), 2, CtrlAlt(EKeys::J), true, TEXT("c a b"), 0},
        {TEXT("BackSpace"), 1, CtrlAlt(EKeys::BackSpace), true, TEXT("a c"), 1},
        {TEXT("BackSpace on the last tab"), 2, CtrlAlt(EKeys::BackSpace), true, TEXT("a b"), 1},
        {TEXT("with Shift"), 1, CtrlAlt(EKeys::L, 0, true), false, TEXT("a b c"), 1},
        {TEXT("Shift+digit"), 1, CtrlAlt(EKeys::One, '1', true), false, TEXT("a b c"), 1},
        {TEXT("Ctrl without Alt"), 1, CtrlAlt(EKeys::L, 0, false, false), false, TEXT("a b c"), 1},
        {TEXT("another key"), 1, CtrlAlt(EKeys::X), false, TEXT("a b c"), 1},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
        UQVTabBox* Box = AddTabBoxWith({TEXT("a"), TEXT("b"), TEXT("c")});
        Box->SwitchToTab(Case.StartTab);
        EXPECT_EQ(Press(Case.Event), Case.bHandled);
        EXPECT_EQ(Order(Box), Case.Order);
        EXPECT_EQ(Box->GetFocusedTab(), Case.Focused);
        EXPECT_TRUE(Box->GetTabsContent()[Box->GetFocusedTab()]->IsFocused());
        for (int32 Index = 0; Index < Box->GetNumTabs(); ++Index)
        {
            EXPECT_EQ(Box->GetTabsContent()[Index]->IsVisible(false), Index == Case.Focused) << Index;
            // Labels follow their tabs: rewritten by index after a move.
            EXPECT_TRUE(Box->GetTabsText()[Index]->GetTextAsString().StartsWith(
                FString::Printf(TEXT("[%d] %s"), Index + 1, *Box->GetTabsContent()[Index]->GetWindowTitle())));
        }
        Box->MakeOrphan();
    }
}

TEST_F(FTabBoxTest, KeysScrollTheBarFromTheSideTheyMoveTo)
{
    // Five six-cell labels on a 20-cell bar. A key that moves left brings the focused label's far
    // edge to the bar's end; one that moves right brings its near edge to the bar's start (as far
    // as the bar can scroll). Steps run in order, each from where the last one left the bar.
    AddTabBoxWith({TEXT("a"), TEXT("b"), TEXT("c"), TEXT("d"), TEXT("e")});
    Frame();
    const struct
    {
        const TCHAR* Name;
        FQVKeyEvent Event;
        const TCHAR* Row;
    } Steps[] = {
        {TEXT("digit of the focused tab"), CtrlAlt(EKeys::Five, '5'), TEXT("b [3] c [4] d [5] e |")},
        {TEXT("digit left of the focus"), CtrlAlt(EKeys::Two, '2'), TEXT("[1] a [2] b [3] c [4|")},
        {TEXT("digit right of the focus"), CtrlAlt(EKeys::Four, '4'), TEXT("b [3] c [4] d [5] e |")},
        {TEXT("back to the second"), CtrlAlt(EKeys::Two, '2'), TEXT("[1] a [2] b [3] c [4|")},
        {TEXT("next, label in view"), CtrlAlt(EKeys::L), TEXT("[1] a [2] b [3] c [4|")},
        {TEXT("next"), CtrlAlt(EKeys::L), TEXT("b [3] c [4] d [5] e |")},
        {TEXT("and back again"), CtrlAlt(EKeys::Two, '2'), TEXT("[1] a [2] b [3] c [4|")},
        {TEXT("move right, label in view"), CtrlAlt(EKeys::J), TEXT("[1] a [2] c [3] b [4|")},
        {TEXT("move right"), CtrlAlt(EKeys::J), TEXT("c [3] d [4] b [5] e |")},
        // A label already in view leaves the bar where it is, unless the whole way to its far
        // edge fits the bar: then the bar shows its start.
        {TEXT("next, label in view past the first view"), CtrlAlt(EKeys::L), TEXT("c [3] d [4] b [5] e |")},
        {TEXT("previous, label in view past the first view"), CtrlAlt(EKeys::H), TEXT("c [3] d [4] b [5] e |")},
        {TEXT("previous, label within the first view"), CtrlAlt(EKeys::H), TEXT("[1] a [2] c [3] d [4|")},
    };
    for (const auto& Step : Steps)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Step.Name));
        EXPECT_TRUE(Press(Step.Event));
        Frame();
        EXPECT_EQ(Grid(20, 1), Step.Row);
    }
}

TEST_F(FTabBoxTest, KeysNeedTheWidgetsKeyBindings)
{
    UQVTabBox* Box = AddTabBoxWith({TEXT("a"), TEXT("b")});
    Widget->bEnableDefaultKeyBindings = false;
    EXPECT_FALSE(Press(CtrlAlt(EKeys::H)));
    EXPECT_EQ(Box->GetFocusedTab(), 1);
    Widget->bEnableDefaultKeyBindings = true;
    EXPECT_TRUE(Press(CtrlAlt(EKeys::H)));
    EXPECT_EQ(Box->GetFocusedTab(), 0);
}

TEST_F(FTabBoxTest, TheNewShellKeyOpensTheRegisteredShellApplet)
{
    UQVTabBox* Box = AddTabBoxWith({TEXT("a"), TEXT("b")});
    Box->SwitchToTab(0);
    {
        FLogCapture Capture;
        EXPECT_TRUE(Press(CtrlAlt(EKeys::T)));
        EXPECT_TRUE(Capture.Contains(TEXT("ERROR :: UQVTabBox::OnKeyDown() :: No applet is registered under the command name 'QUORSHELL'")));
        EXPECT_EQ(Order(Box), TEXT("a b")) << "nothing added without a shell applet";
    }

    Widget->BuildRegistries();
    EXPECT_FALSE(Press(CtrlAlt(EKeys::T, 0, true))) << "Ctrl+Alt+Shift+T does nothing";
    EXPECT_EQ(Box->GetNumTabs(), 2);
    EXPECT_TRUE(Press(CtrlAlt(EKeys::T)));
    ASSERT_EQ(Box->GetNumTabs(), 3);
    UQuorvinScreenObject* Shell = Box->GetTabsContent()[1];
    ASSERT_TRUE(Shell->IsA<UQVQuorShellApp>()) << "right of the focused tab";
    EXPECT_EQ(Box->GetFocusedTab(), 1);
    EXPECT_TRUE(Cast<UQVQuorShellApp>(Shell)->InputElem->IsFocused()) << "the shell passes its focus to its input line";
    EXPECT_EQ(Box->GetTabsText()[1]->GetTextAsString(), TEXT("[2] QuorShell "));
}

TEST_F(FTabBoxTest, ATabAddedWithoutFocusStaysHidden)
{
    UQVTabBox* Box = AddTabBoxWith({TEXT("a"), TEXT("b")});
    Box->SwitchToTab(0);
    UQVTabTestContent* Late = MakeContent(TEXT("z"), 'z');
    ASSERT_TRUE(Box->AddTab(Late, false));
    Frame();
    EXPECT_EQ(Order(Box), TEXT("a z b")) << "right of the focused tab";
    EXPECT_EQ(Box->GetFocusedTab(), 0);
    EXPECT_TRUE(Box->GetTabsContent()[0]->IsFocused());
    EXPECT_FALSE(Late->IsVisible(false));
    EXPECT_EQ(Grid(20, 2), TEXT("[1] a [2] z [3] b ..|aaaaaaaaaaaaaaaaaaaa|"));

    // A content that cannot take the focus is still the only one shown once switched to.
    UQVTabTestContent* Plain = MakeContent(TEXT("p"), 'p');
    Plain->SetFocusable(false);
    ASSERT_TRUE(Box->AddTab(Plain, true));
    Frame();
    EXPECT_EQ(Box->GetFocusedTab(), 1);
    EXPECT_EQ(Grid(20, 2), TEXT("[1] a [2] p [3] z [4|pppppppppppppppppppp|"));
}

TEST_F(FTabBoxTest, OutOfRangeAndLastTabCloses)
{
    UQVTabBox* Box = AddTabBoxWith({TEXT("a")});
    Box->CloseTab(0);
    EXPECT_EQ(Box->GetNumTabs(), 1) << "the last tab cannot be closed";
    Box->AddTab(MakeContent(TEXT("b"), 'b'));
    for (const int32 TabNum : {-1, 2, 100})
    {
        Box->CloseTab(TabNum);
        EXPECT_EQ(Order(Box), TEXT("a b")) << TabNum;
    }
    Box->SwitchToTab(-5);
    EXPECT_EQ(Box->GetFocusedTab(), 0);
    Box->SwitchToTab(50);
    EXPECT_EQ(Box->GetFocusedTab(), 1);
    EXPECT_FALSE(Box->AddTab(nullptr));
    EXPECT_EQ(Box->GetNumTabs(), 2);

    // A content the overlay refuses is no tab: it would show nothing and could not be closed.
    UQVBoxElement* Holder = AddElement<UQVBoxElement>(Screen);
    UQVTabBox* Inner = AddElement<UQVTabBox>(Holder);
    UQVTabTestContent* Once = MakeContent(TEXT("once"), 'o');
    ASSERT_TRUE(Inner->AddTab(Once));
    const struct
    {
        const TCHAR* Name;
        UQuorvinScreenObject* Content;
    } Refused[] = {{TEXT("a content already in a tab"), Once}, {TEXT("the tab box itself"), Inner}, {TEXT("an ancestor"), Holder}};
    for (const auto& Case : Refused)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
        EXPECT_FALSE(Inner->AddTab(Case.Content));
        EXPECT_EQ(Order(Inner), TEXT("once"));
        EXPECT_EQ(Inner->GetTabsBar()->GetParentScreenObject(), nullptr) << "still one tab, so no bar";
    }
    EXPECT_TRUE(Holder->IsVisible(false));
    EXPECT_TRUE(Once->IsVisible(false));

    UQVTabBox* Detached = NewObject<UQVTabBox>();
    FLogCapture Capture;
    EXPECT_FALSE(Detached->AddTab(MakeContent(TEXT("x"), 'x')));
    EXPECT_TRUE(Capture.Contains(
        TEXT("ERROR :: UQVTabBox::AddTab() :: Tried to add tab before ScreenObjectInit() was called. Tab not added.")));
}

TEST_F(FTabBoxTest, LeavesItsParentWhenTheLastContentGoes)
{
    UQVTabBox* Box = AddTabBoxWith({TEXT("a"), TEXT("b")});
    Box->bMakeOrphanWhenEmpty = true;
    UQuorvinScreenObject* First = Box->GetTabsContent()[0];
    Box->GetTabsContent()[1]->MakeOrphan();
    EXPECT_EQ(Order(Box), TEXT("a"));
    EXPECT_TRUE(First->IsFocused()) << "the remaining tab takes the focus";
    EXPECT_EQ(Box->GetParentScreenObject(), Screen);
    First->MakeOrphan();
    EXPECT_EQ(Box->GetParentScreenObject(), nullptr);
    EXPECT_EQ(Box->GetNumTabs(), 0);

    // Added again, it starts afresh: the bar holds only the new tabs' labels.
    ASSERT_TRUE(Screen->AddScreenObject(Box));
    Box->AddTab(MakeContent(TEXT("c"), 'c'));
    Box->AddTab(MakeContent(TEXT("d"), 'd'));
    EXPECT_EQ(Box->GetTabsBar()->GetNumChildScreenObjects(), 2);
    Frame();
    EXPECT_EQ(Grid(12, 1), TEXT("[1] c [2] d |"));
    Box->MakeOrphan();

    // Without the switch the empty tab box stays.
    UQVTabBox* Kept = AddTabBoxWith({TEXT("k")});
    Kept->GetTabsContent()[0]->MakeOrphan();
    EXPECT_EQ(Kept->GetParentScreenObject(), Screen);
    Kept->Focus();
    EXPECT_EQ(Kept->GetParentScreenObject(), Screen);

    // Set afterwards, it takes effect when the tab box is next asked to take the focus.
    Kept->bMakeOrphanWhenEmpty = true;
    Kept->Focus();
    EXPECT_EQ(Kept->GetParentScreenObject(), nullptr);
}

TEST_F(FTabBoxTest, NamesComeFromTheShownContent)
{
    UQVTabBox* Box = AddTabBox();
    EXPECT_EQ(Box->GetWindowTitle(), TEXT("TAB BOX"));
    EXPECT_EQ(Box->GetTabName(), TEXT("TAB BOX"));
    EXPECT_EQ(Box->GetContentOverlay()->GetWindowTitle(), TEXT("ScreenObject"));
    EXPECT_EQ(Box->GetContentOverlay()->GetTabName(), TEXT("ScreenObject"));

    Box->AddTab(MakeContent(TEXT("first"), 'f'));
    Box->AddTab(MakeContent(TEXT("second"), 's'));
    EXPECT_EQ(Box->GetWindowTitle(), TEXT("second"));
    EXPECT_EQ(Box->GetTabName(), TEXT("second"));
    Box->SwitchToTab(0);
    EXPECT_EQ(Box->GetWindowTitle(), TEXT("first"));
}

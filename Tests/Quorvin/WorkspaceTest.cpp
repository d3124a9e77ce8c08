// The 3D workspace as a terminal's root screen, with its real worker and cell buffer: applets
// opened at addresses into tab boxes on grid layers, the Ctrl+Alt navigation keys, the fading
// corner note, the floating shell on empty addresses and its commit by a typed key, the address
// list, and the grid layer's own bookkeeping.

#include "ElementTabTestObjects.h"
#include "Logging/LogCapture.h"
#include "RootScreenTestFixture.h"
#include "ScreenObjectSceneFixture.h"
#include "ScreenObjects/Elements/QVTabBox.h"
#include "ScreenObjects/Elements/QVTextElement.h"
#include "ScreenObjects/Elements/QVWorkspaceGrid2D.h"
#include "WorkspaceTestObjects.h"

namespace
{
// Builds the workspace root screen by calling CreateRootScreen on the widget, not QuorvinInit, so
// no start-up applets exist and each test drives frames itself. SetUp runs three frames before
// asserting a 20 by 5 terminal, so every test starts with a settled size. Tests open applets at
// addresses X.Y.Z, where Z is the workspace layer key and X, Y the location on that layer's grid.
class FWorkspaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // AddToRoot keeps the widget from being collected while the test runs; TearDown removes it
        // from the root before CollectGarbage.
        Widget = NewObject<UQVWorkspaceTestWidget>();
        Widget->AddToRoot();
        Widget->TermThemesDataTable = QVRootScreenTest::MakeThemesTable();
        // The registries are built before SetApplet maps the workspace's shell command name to the
        // typing shell class. That mapping is what makes moving to an empty address float a
        // UQVTypingShellApp; tests that set it back to null see no floating shell.
        Widget->BuildRegistries();
        Widget->SetApplet(UQuorvinScreen3DWorkspace::ShellCmdName, UQVTypingShellApp::StaticClass());
        // Cast yields null if CreateRootScreen made anything but the test workspace, and the
        // assertion then ends SetUp before the worker is fetched.
        Workspace = Cast<UQVTestWorkspace>(Widget->CreateRootScreen(UQVTestWorkspace::StaticClass()));
        ASSERT_NE(Workspace, nullptr);
        // The worker is held here so Frame can step it directly; TearDown drops this reference
        // before the root screen is released.
        Worker = Workspace->GetWorker();
        ASSERT_TRUE(Worker.IsValid());
        // Three frames give the terminal time to learn its size, which the next assertion pins at
        // 20 columns by 5 rows; every expected row string below is 20 characters long and row 4 is
        // the bottom.
        for (int32 Index = 0; Index < 3; ++Index)
        {
            Frame();
        }
        ASSERT_EQ(Workspace->GetTermSize(), FIntPoint(20, 5));
    }

    void TearDown() override
    {
        // The fixture's worker reference is dropped first, so only the root screen still refers to
        // the worker when ReleaseRootScreen runs.
        Worker.Reset();
        Widget->ReleaseRootScreen();
        Widget->RemoveFromRoot();
        CollectGarbage();
    }

    /** One terminal frame of DeltaTime seconds: next engine frame, RootTick, one worker iteration. */
    void Frame(float DeltaTime = 1.0f / 60.0f)
    {
        // Advancing the global frame counter makes each call look like a new engine frame to the
        // workspace.
        GFrameCounter.fetch_add(1);
        // The pixel size comes from QVRootScreenTest's width and height with fixed font scaling,
        // which is what yields the 20 by 5 terminal. The worker step that follows must succeed; a
        // failed ASSERT here returns only from Frame, and the test carries on.
        Workspace->RootTick(DeltaTime, FIntPoint(QVRootScreenTest::Width, QVRootScreenTest::Height),
                            EQuorvinFontScalingMode::Fixed);
        ASSERT_TRUE(Worker->Step());
    }

    /** The terminal's cell buffer as drawn now. */
    TSharedRef<FQVBufferProbe> Screen()
    {
        // A first frame gets pending changes drawn. The probe is then queued under the workspace's
        // ID, and the second frame's worker step runs it. One call therefore advances time by two
        // frames of 1/60 s, which the corner note timing depends on.
        Frame();
        const TSharedRef<FQVBufferProbe> Probe = MakeShared<FQVBufferProbe>(Workspace->GetID().GetID());
        Worker->EnqueuePayload(Probe);
        Frame();
        // bRan shows the worker actually ran the probe; otherwise its cells would be stale or
        // empty.
        EXPECT_TRUE(Probe->bRan);
        return Probe;
    }

    /** Row Y of a drawn terminal: '.' where no cell is, else the glyph. */
    static FString RowOf(const FQVBufferProbe& Probe, int32 Y)
    {
        FString Text;
        // The loop stops at the probe's width or at the first index past the cell array, whichever
        // comes first. A short buffer gives a shorter string rather than an out-of-range read.
        // With width 20, row 4 starts at index 80.
        for (int32 X = 0; X < Probe.Width && Probe.TopCells.IsValidIndex(Y * Probe.Width + X); ++X)
        {
            const FQuorvinCell& Cell = Probe.TopCells[Y * Probe.Width + X];
            // A cell never drawn shows as '.', a drawn space as ' '. That is how " 2.0.1
            // ............." tells the note's seven padded cells apart from the empty rest of the
            // row.
            Text.AppendChar(Cell.bEmpty ? TEXT('.') : static_cast<TCHAR>(Cell.Glyph));
        }
        return Text;
    }

    /** Row Y of the terminal as drawn now. */
    FString Row(int32 Y) { return RowOf(*Screen(), Y); }

    /** A key pressed on the terminal widget, with Ctrl and Alt unless told otherwise. */
    bool Press(const FKey& Key, bool bShift = false, bool bAlt = true)
    {
        // In Unreal's modifier order the arguments are left and right Shift, left and right Ctrl,
        // left and right Alt, then Command and Caps Lock. So this always holds left Ctrl, adds
        // left Alt unless bAlt is false, and adds left Shift when asked.
        const FModifierKeysState Modifiers(bShift, false, true, false, bAlt, false, false, false, false);
        // The handled flag is what the navigation cases compare with their expected bHandled; an
        // unhandled key returns false.
        return Widget->NativeOnKeyDown(FGeometry(), FKeyEvent(Key, Modifiers, 0, false, 0, 0)).IsEventHandled();
    }

    bool Type(TCHAR Character)
    {
        // A bare character event with no modifiers, as typing would send; in the shell tests it is
        // what commits a floating shell.
        return Widget->NativeOnKeyChar(FGeometry(), FCharacterEvent(Character, FModifierKeysState(), 0, false))
            .IsEventHandled();
    }

    /** Opens "glyph <Glyph>" at Address, creating what is missing. */
    UQuorvinApp* OpenGlyph(const FIntVector& Address, TCHAR Glyph, bool bCreateIfEmpty = true)
    {
        // The glyph becomes the applet's one-character argument, so OpenGlyph(A, 'a') opens "glyph
        // a". With bCreateIfEmpty false it succeeds only where a tab box already exists.
        return Workspace->OpenTerminalAddress_(Address, UQVGlyphApp::StaticClass(), FString(1, &Glyph), bCreateIfEmpty);
    }

    /** A terminal "glyph a" at 0.0.0 (kept in Below), then Ctrl+Alt+Right: the floating shell at 1.0.0. */
    UQuorvinApp* FloatShellBesideATerminal()
    {
        // Below is kept so later tests can close or refocus the terminal under the floating shell.
        Below = OpenGlyph(FIntVector(0, 0, 0), 'a');
        EXPECT_NE(Below, nullptr);
        // Right moves the address from 0.0.0 to 1.0.0. Nothing is there, so the workspace floats
        // its shell, and that shell is returned.
        EXPECT_TRUE(Press(EKeys::Right));
        return Workspace->GetFloatingShell();
    }

    // Null both when no child holds layer key Z and when the child there is not a grid layer.
    UQVWorkspaceGrid2D* Layer(int32 Z) const { return Cast<UQVWorkspaceGrid2D>(Workspace->GetChildScreenObjectAtLayer(Z)); }

    UQVTabBox* TabBoxAt(const FIntVector& Address) const
    {
        const UQVWorkspaceGrid2D* Grid = Layer(Address.Z);
        // Only a tab box counts as an address's terminal; any other object at the grid location
        // yields null, as does a missing layer.
        return Grid != nullptr ? Cast<UQVTabBox>(Grid->GetGridObj(FQVCoord(Address.X, Address.Y))) : nullptr;
    }

    FString NoteText() const
    {
        const UQVTextElement* Note = Workspace->GetCornerNote();
        return Note != nullptr ? Note->GetTextAsString() : FString(TEXT("<none>"));
    }

    UQVWorkspaceTestWidget* Widget = nullptr;
    UQVTestWorkspace* Workspace = nullptr;
    TSharedPtr<FQVScreenWorker> Worker;
    UQuorvinApp* Below = nullptr;
};

// Formats an address the way the note and the address list write it, e.g. (2, 0, 1) becomes
// "2.0.1" and the note text is " 2.0.1 ".
FString AddressText(const FIntVector& Address)
{
    return FString::Printf(TEXT("%d.%d.%d"), Address.X, Address.Y, Address.Z);
}
} // namespace

// -------------------------------------------------------------------------------------------------
// Opening applets at addresses

TEST_F(FWorkspaceTest, OpeningOnAFreshWorkspaceMakesTheLayerTabBoxAndNote)
{
    EXPECT_TRUE(Workspace->ScreenIsEmpty());
    // Z = 1 becomes the new layer's key and (2, 0) the tab box's location on that layer's grid.
    UQuorvinApp* First = OpenGlyph(FIntVector(2, 0, 1), 'a');
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(Workspace->GetTerminalAddress(), FIntVector(2, 0, 1));
    ASSERT_NE(Layer(1), nullptr) << "the layer takes the address's z as its layer key";
    UQVTabBox* Box = TabBoxAt(FIntVector(2, 0, 1));
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(Box->GetTabsContent(), TArray<UQuorvinScreenObject*>({First}));
    EXPECT_EQ(Widget->GetFocusedScreenObject(), First);
    EXPECT_FALSE(Workspace->ScreenIsEmpty());

    // With one tab there is no tab bar, so the applet fills the whole top row. The bottom row
    // holds the corner note " 2.0.1 " in its first seven cells, and the rest is undrawn.
    EXPECT_EQ(Row(0), TEXT("aaaaaaaaaaaaaaaaaaaa"));
    EXPECT_EQ(Row(4), TEXT(" 2.0.1 ............."));

    // Opening again at the same address adds a tab to the existing box rather than making another
    // box.
    UQuorvinApp* Second = OpenGlyph(FIntVector(2, 0, 1), 'b');
    ASSERT_NE(Second, nullptr);
    EXPECT_EQ(TabBoxAt(FIntVector(2, 0, 1)), Box) << "the same tab box takes the second applet";
    EXPECT_EQ(Box->GetNumTabs(), 2);
    EXPECT_EQ(Widget->GetFocusedScreenObject(), Second);
    EXPECT_EQ(Row(0), TEXT("glyph a [2] glyph b ")) << "with two tabs the bar takes the top row, scrolled to the new tab";
    EXPECT_EQ(Row(1), TEXT("bbbbbbbbbbbbbbbbbbbb"));
}

TEST_F(FWorkspaceTest, OpeningWithoutCreationNeedsAnExistingTabBox)
{
    // Without creation, an empty workspace gives null and makes neither layer nor box.
    EXPECT_EQ(OpenGlyph(FIntVector(0, 0, 0), 'a', false), nullptr);
    EXPECT_EQ(Workspace->GetNumChildScreenObjects(), 0) << "no layer is made";
    // A null applet and an unknown command both fail even when creation is allowed.
    EXPECT_EQ(Workspace->OpenAppAtTerminalAddress(FIntVector(0, 0, 0), nullptr, true), nullptr);
    EXPECT_EQ(Workspace->OpenCmdAtTerminalAddress(FIntVector(0, 0, 0), TEXT("nosuchapplet"), true), nullptr);

    ASSERT_NE(OpenGlyph(FIntVector(0, 0, 0), 'a'), nullptr);
    EXPECT_EQ(OpenGlyph(FIntVector(1, 0, 0), 'b', false), nullptr) << "the layer exists, the tab box does not";
    EXPECT_EQ(Workspace->GetTerminalAddress(), FIntVector(0, 0, 0));
    // The command form with creation off succeeds here because the box at 0.0.0 already exists,
    // making it that box's second tab.
    UQuorvinApp* Added = Workspace->OpenCmdAtTerminalAddress(FIntVector(0, 0, 0), TEXT("glyph c"), false);
    ASSERT_NE(Added, nullptr);
    EXPECT_EQ(TabBoxAt(FIntVector(0, 0, 0))->GetNumTabs(), 2);
}

TEST_F(FWorkspaceTest, RootScreenAppletsLandInTabsAtTheCurrentAddress)
{
    ASSERT_NE(OpenGlyph(FIntVector(3, 1, 0), 'a'), nullptr);
    // Both the command form and the class form open at the current address, 3.1.0, set by the
    // first open.
    UQuorvinApp* ByCommand = Workspace->OpenAppletCmd(TEXT("glyph b"));
    ASSERT_NE(ByCommand, nullptr);
    UQuorvinApp* ByClass = Workspace->OpenApplet(UQVGlyphApp::StaticClass(), TEXT("c"));
    ASSERT_NE(ByClass, nullptr);
    const UQVTabBox* Box = TabBoxAt(FIntVector(3, 1, 0));
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(Box->GetNumTabs(), 3);
    // Two children: the single grid layer and the corner note made when the address changed; no
    // second layer appears.
    EXPECT_EQ(Workspace->GetNumChildScreenObjects(), 2) << "one layer and the corner note";
}

TEST_F(FWorkspaceTest, AnObjectOfAnotherClassAtTheAddressIsReplaced)
{
    // A non-grid child on the layer key, and a non-tab-box object on the grid location.
    UQVTabTestContent* Squatter = NewObject<UQVTabTestContent>();
    // The squatter takes layer key 4 before any grid does, so opening at z = 4 must deal with a
    // child that is not a grid layer.
    ASSERT_TRUE(Workspace->AddScreenObject(Squatter, 4));
    ASSERT_NE(OpenGlyph(FIntVector(0, 0, 4), 'a'), nullptr);
    EXPECT_TRUE(Squatter->IsOrphan());
    ASSERT_NE(Layer(4), nullptr);

    // Without an applet to open, an empty grid location is not a valid address and the move fails.
    EXPECT_FALSE(Workspace->OpenTerminalAddress(FIntVector(1, 0, 4)));
    UQVTabTestContent* Loose = NewObject<UQVTabTestContent>();
    Layer(4)->AddToGrid(FQVCoord(1, 0), Loose, false);
    EXPECT_FALSE(Workspace->OpenTerminalAddress(FIntVector(1, 0, 4))) << "an address needs a tab box";
    // Opening with creation succeeds despite the loose object, which is orphaned and replaced by a
    // tab box.
    ASSERT_NE(OpenGlyph(FIntVector(1, 0, 4), 'b'), nullptr);
    EXPECT_TRUE(Loose->IsOrphan());
    EXPECT_NE(TabBoxAt(FIntVector(1, 0, 4)), nullptr);
}

TEST_F(FWorkspaceTest, AnAppletThatCannotTakeTheFocusIsShownAtItsAddress)
{
    ASSERT_NE(OpenGlyph(FIntVector(0, 0, 0), 'a'), nullptr);
    // The applet is opened for the widget but placed nowhere yet, then made unable to take the
    // focus before it is placed.
    UQVGlyphApp* Unfocusable = Cast<UQVGlyphApp>(UQuorvinApp::Open(TWeakObjectPtr<UQuorvinWidget>(Widget), UQVGlyphApp::StaticClass(), TEXT("u")));
    ASSERT_NE(Unfocusable, nullptr);
    Unfocusable->SetFocusable(false);
    // The workspace still moves the address to 0.0.3, hides layer 0 and draws the applet, even
    // though the focus cannot go to it.
    ASSERT_EQ(Workspace->OpenAppAtTerminalAddress(FIntVector(0, 0, 3), Unfocusable, true), Unfocusable);
    EXPECT_EQ(Workspace->GetTerminalAddress(), FIntVector(0, 0, 3));
    EXPECT_TRUE(Layer(0)->IsHidden());
    EXPECT_EQ(Row(0), TEXT("uuuuuuuuuuuuuuuuuuuu"));
}

TEST_F(FWorkspaceTest, ClosingTheLastAppletRemovesTabBoxThenLayer)
{
    UQuorvinApp* App = OpenGlyph(FIntVector(1, 1, 2), 'a');
    ASSERT_NE(App, nullptr);
    UQVWorkspaceGrid2D* Grid = Layer(2);
    UQVTabBox* Box = TabBoxAt(FIntVector(1, 1, 2));
    ASSERT_NE(Box, nullptr);
    // Closing the box's only applet removes the box, and the now empty layer removes itself from
    // the workspace.
    App->Close();
    EXPECT_TRUE(Box->IsOrphan());
    EXPECT_TRUE(Grid->IsOrphan());
    EXPECT_EQ(Layer(2), nullptr);
    EXPECT_TRUE(Workspace->ScreenIsEmpty());
    // Nothing at all is drawn on the top row once the last layer is gone.
    EXPECT_EQ(Row(0), TEXT("...................."));
}

namespace
{
/** A terminal widget on a workspace root screen, initialised, with the start-up applets "glyph s" and "glyph t". */
UQVWorkspaceTestWidget* MakeWorkspaceHost()
{
    // Unlike the fixture, this host goes through QuorvinInit with two start-up applets, which wait
    // until the terminal has its size.
    UQVWorkspaceTestWidget* Host = NewObject<UQVWorkspaceTestWidget>();
    Host->AddToRoot();
    Host->TermThemesDataTable = QVRootScreenTest::MakeThemesTable();
    Host->SetScreenClass(UQVTestWorkspace::StaticClass());
    Host->SetStartupApps({TEXT("glyph s"), TEXT("glyph t")});
    Host->QuorvinInit();
    return Host;
}

/** Frames of the widget, each with a worker iteration, until Done or a few have passed; Done then. */
bool HostFramesUntil(UQVWorkspaceTestWidget* Host, const TFunction<bool()>& Done)
{
    // At most eight frames, stopping early once Done holds; the result is Done's value after the
    // last frame.
    for (int32 Step = 0; Step < 8 && !Done(); ++Step)
    {
        GFrameCounter.fetch_add(1);
        Host->TermTick(1.0f / 60.0f);
        // A failed worker step ends the wait with false, whatever Done would say.
        if (!Host->GetRootScreen()->GetWorker()->Step())
        {
            return false;
        }
    }
    return Done();
}
} // namespace

TEST(FWorkspaceWidgetTest, StartupAppletsLandInTabsAtTheFirstAddress)
{
    UQVWorkspaceTestWidget* Host = MakeWorkspaceHost();
    const UQuorvinScreen3DWorkspace* Root = Cast<UQuorvinScreen3DWorkspace>(Host->GetRootScreen());
    ASSERT_NE(Root, nullptr);
    // They open once the terminal has its size.
    ASSERT_TRUE(HostFramesUntil(Host, [Host] { return !Host->AreStartupAppsWaiting(); }));

    // The start-up applets open at 0.0.0 as two tabs of one box, and the focus ends on the second,
    // "glyph t".
    EXPECT_EQ(Root->GetTerminalAddress(), FIntVector(0, 0, 0));
    const UQVWorkspaceGrid2D* Grid = Cast<UQVWorkspaceGrid2D>(Root->GetChildScreenObjectAtLayer(0));
    ASSERT_NE(Grid, nullptr);
    const UQVTabBox* Box = Cast<UQVTabBox>(Grid->GetGridObj(FQVCoord(0, 0)));
    ASSERT_NE(Box, nullptr);
    ASSERT_EQ(Box->GetNumTabs(), 2);
    EXPECT_EQ(Host->GetFocusedScreenObject(), Box->GetTabsContent()[1]);
    // The list has one line per address, not per tab, so both start-up applets give the single
    // line for 0.0.0.
    EXPECT_EQ(Root->TerminalAddressesToString(), TEXT("0.0.0       glyph t [YOU ARE HERE]\n"));

    // No fixture here, so each test releases the root screen, unroots the widget and collects
    // garbage itself.
    Host->ReleaseRootScreen();
    Host->RemoveFromRoot();
    CollectGarbage();
}

// An applet the workspace opens while the start-up applets wait keeps the keyboard once the terminal
// has its size: they open first, in tabs at the address of the moment, and it opens after them.
TEST(FWorkspaceWidgetTest, AnAppletOpenedWhileTheStartUpAppletsWaitKeepsTheKeyboard)
{
    // Each case names an opening path, the call that opens "glyph b" through it, and the address
    // the terminal should end on.
    const struct
    {
        const char* Name;
        TFunction<UQuorvinApp*(UQuorvinScreen3DWorkspace&)> Open;
        FIntVector Address;
    } Cases[] = {
        {"OpenAppletCmd", [](UQuorvinScreen3DWorkspace& Root) { return Root.OpenAppletCmd(TEXT("glyph b")); }, FIntVector(0, 0, 0)},
        {"OpenApplet", [](UQuorvinScreen3DWorkspace& Root) { return Root.OpenApplet(UQVGlyphApp::StaticClass(), TEXT("b")); },
         FIntVector(0, 0, 0)},
        {"OpenTerminalAddress_ elsewhere", [](UQuorvinScreen3DWorkspace& Root)
         { return Root.OpenTerminalAddress_(FIntVector(1, 0, 0), UQVGlyphApp::StaticClass(), TEXT("b"), true); },
         FIntVector(1, 0, 0)},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        UQVWorkspaceTestWidget* Host = MakeWorkspaceHost();
        UQuorvinScreen3DWorkspace* Root = Cast<UQuorvinScreen3DWorkspace>(Host->GetRootScreen());
        ASSERT_NE(Root, nullptr);
        // Right after QuorvinInit no frame has run, so the start-up applets are still waiting when
        // the case opens its applet.
        ASSERT_TRUE(Host->AreStartupAppsWaiting());
        // The call returns an applet at once even though the terminal has no size yet.
        UQuorvinApp* Opened = Case.Open(*Root);
        ASSERT_NE(Opened, nullptr);
        // The frames in which the terminal comes to know its size.
        ASSERT_TRUE(HostFramesUntil(Host, [Root] { return Root->HasSettledTermSize(); }));
        ASSERT_FALSE(Host->AreStartupAppsWaiting());

        EXPECT_EQ(Host->GetFocusedScreenObject(), Opened);
        EXPECT_EQ(Root->GetTerminalAddress(), Case.Address);
        // The start-up applets are the first tabs at the first address, each opened once.
        const UQVWorkspaceGrid2D* Grid = Cast<UQVWorkspaceGrid2D>(Root->GetChildScreenObjectAtLayer(0));
        ASSERT_NE(Grid, nullptr);
        const UQVTabBox* Box = Cast<UQVTabBox>(Grid->GetGridObj(FQVCoord(0, 0)));
        ASSERT_NE(Box, nullptr);
        const TArray<UQuorvinScreenObject*> Tabs = Box->GetTabsContent();
        ASSERT_GE(Tabs.Num(), 2);
        // In the two cases at 0.0.0 the opened applet becomes the third tab of the start-up box;
        // opened at 1.0.0 it lives in its own box and the first box keeps two tabs.
        EXPECT_EQ(Tabs.Num(), Case.Address == FIntVector(0, 0, 0) ? 3 : 2);
        EXPECT_EQ(Cast<UQVGlyphApp>(Tabs[0])->GetGlyph(), TEXT('s'));
        EXPECT_EQ(Cast<UQVGlyphApp>(Tabs[1])->GetGlyph(), TEXT('t'));

        Host->ReleaseRootScreen();
        Host->RemoveFromRoot();
        CollectGarbage();
    }
}

// -------------------------------------------------------------------------------------------------
// Navigation

TEST_F(FWorkspaceTest, NavigationKeys)
{
    // Four terminals around the origin: 'b' one column right, 'c' one row up, 'd' one layer up.
    ASSERT_NE(OpenGlyph(FIntVector(0, 0, 0), 'a'), nullptr);
    ASSERT_NE(OpenGlyph(FIntVector(1, 0, 0), 'b'), nullptr);
    ASSERT_NE(OpenGlyph(FIntVector(0, 1, 0), 'c'), nullptr);
    ASSERT_NE(OpenGlyph(FIntVector(0, 0, 1), 'd'), nullptr);

    struct FCase
    {
        const TCHAR* Name;
        FIntVector From;
        FKey Key;
        bool bShift, bAlt;
        bool bHandled;
        FIntVector To;
        /** The glyph the first row shows afterwards: the terminal there, or 'S' for the floating shell. */
        TCHAR Shown;
    };
    // Each case gives its start address, the key with its Shift and Alt state (Ctrl is always
    // held), whether the key is handled, where the address ends, and the glyph then filling the
    // top row.
    const TArray<FCase> Cases = {
        {TEXT("Right"), {0, 0, 0}, EKeys::Right, false, true, true, {1, 0, 0}, 'b'},
        {TEXT("Up"), {0, 0, 0}, EKeys::Up, false, true, true, {0, 1, 0}, 'c'},
        {TEXT("Page Up"), {0, 0, 0}, EKeys::PageUp, false, true, true, {0, 0, 1}, 'd'},
        {TEXT("Left to an empty address"), {0, 0, 0}, EKeys::Left, false, true, true, {-1, 0, 0}, 'S'},
        {TEXT("Down to an empty address"), {0, 0, 0}, EKeys::Down, false, true, true, {0, -1, 0}, 'S'},
        {TEXT("Page Down to an empty layer"), {0, 0, 0}, EKeys::PageDown, false, true, true, {0, 0, -1}, 'S'},
        {TEXT("Home"), {0, 0, 1}, EKeys::Home, false, true, true, {0, 0, 0}, 'a'},
        {TEXT("End goes back"), {0, 0, 0}, EKeys::End, false, true, true, {1, 0, 0}, 'b'},
        {TEXT("Home at home keeps the terminal shown"), {0, 0, 0}, EKeys::Home, false, true, true, {0, 0, 0}, 'a'},
        {TEXT("Shift refuses"), {0, 1, 0}, EKeys::Home, true, true, false, {0, 1, 0}, 'c'},
        {TEXT("Ctrl without Alt refuses"), {0, 1, 0}, EKeys::Right, false, false, false, {0, 1, 0}, 'c'},
        {TEXT("other keys are not navigation"), {0, 1, 0}, EKeys::Q, false, true, false, {0, 1, 0}, 'c'},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
        // Every case starts from From, arrived at from 1.0.0, with no floating shell.
        ASSERT_TRUE(Workspace->OpenTerminalAddress(FIntVector(1, 0, 0)));
        ASSERT_TRUE(Workspace->OpenTerminalAddress(Case.From));
        ASSERT_EQ(Workspace->GetFloatingShell(), nullptr);

        EXPECT_EQ(Press(Case.Key, Case.bShift, Case.bAlt), Case.bHandled);
        EXPECT_EQ(Workspace->GetTerminalAddress(), Case.To);
        // A floating shell exists exactly in the cases that expect 'S' on screen.
        EXPECT_EQ(Workspace->GetFloatingShell() != nullptr, Case.Shown == 'S');
        EXPECT_EQ(Row(0), FString::ChrN(20, Case.Shown));
        // The note and the previous address are checked only when the address moved. For example,
        // Right from 0.0.0 gives the note " 1.0.0 " and previous 0.0.0; Home at home leaves both
        // as they were.
        if (Case.To != Case.From)
        {
            EXPECT_EQ(NoteText(), TEXT(" ") + AddressText(Case.To) + TEXT(" "));
            EXPECT_EQ(Workspace->GetPreviousTerminalAddress(), Case.From);
        }
    }
}

TEST_F(FWorkspaceTest, FocusOnAnAddressWithoutALayerGoesToTheHighestLayer)
{
    ASSERT_NE(OpenGlyph(FIntVector(0, 0, 5), 'b'), nullptr);
    ASSERT_NE(OpenGlyph(FIntVector(0, 0, 0), 'a'), nullptr);
    // Without a shell applet nothing floats on the empty layer moved to.
    Widget->SetApplet(UQuorvinScreen3DWorkspace::ShellCmdName, nullptr);
    // Page Up from 0.0.0 reaches 0.0.1, which has no layer and, with the shell unregistered, shows
    // nothing.
    ASSERT_TRUE(Press(EKeys::PageUp));
    ASSERT_EQ(Workspace->GetTerminalAddress(), FIntVector(0, 0, 1));

    // With no layer at the current z, Focus picks layer 5 over layer 0 and moves the address
    // there.
    Workspace->Focus();
    EXPECT_EQ(Workspace->GetTerminalAddress(), FIntVector(0, 0, 5));
    EXPECT_EQ(Row(0), TEXT("bbbbbbbbbbbbbbbbbbbb"));
}

TEST_F(FWorkspaceTest, ClosingTheLastAppletOfTheAddressShownFallsBackToAnotherTerminal)
{
    ASSERT_NE(OpenGlyph(FIntVector(0, 0, 0), 'a'), nullptr);
    UQuorvinApp* Closing = OpenGlyph(FIntVector(1, 0, 0), 'b');
    ASSERT_NE(Closing, nullptr);
    // The box at 1.0.0 goes with its only applet. The layer's grid location falls back to 0,0, so
    // the address and the screen return to terminal 'a'.
    Closing->Close();
    EXPECT_EQ(TabBoxAt(FIntVector(1, 0, 0)), nullptr);
    ASSERT_NE(Layer(0), nullptr);
    EXPECT_EQ(Layer(0)->GetGridLoc(), FQVCoord(0, 0));
    EXPECT_EQ(Workspace->GetTerminalAddress(), FIntVector(0, 0, 0));
    EXPECT_EQ(Row(0), TEXT("aaaaaaaaaaaaaaaaaaaa"));
}

TEST_F(FWorkspaceTest, NavigationKeysNeedTheDefaultKeyBindings)
{
    ASSERT_NE(OpenGlyph(FIntVector(0, 0, 0), 'a'), nullptr);
    // With the default key bindings off, Ctrl+Alt+Right is not handled and the address stays.
    Widget->bEnableDefaultKeyBindings = false;
    EXPECT_FALSE(Press(EKeys::Right));
    EXPECT_EQ(Workspace->GetTerminalAddress(), FIntVector(0, 0, 0));
}

TEST_F(FWorkspaceTest, FocusArrivingOnAnotherLayerMovesTheAddress)
{
    ASSERT_NE(OpenGlyph(FIntVector(0, 0, 0), 'a'), nullptr);
    // Opening at 2.3.5 moves there, and opening 'c' at the origin moves back, leaving layer 5
    // hidden.
    UQuorvinApp* Other = OpenGlyph(FIntVector(2, 3, 5), 'b');
    ASSERT_NE(OpenGlyph(FIntVector(0, 0, 0), 'c'), nullptr);
    EXPECT_TRUE(Layer(5)->IsHidden());

    // Focusing an applet on a hidden layer moves the address to that applet's layer and location.
    // It also updates the widget title and the note.
    ASSERT_TRUE(Other->Focus());
    EXPECT_EQ(Workspace->GetTerminalAddress(), FIntVector(2, 3, 5));
    EXPECT_TRUE(Layer(0)->IsHidden()) << "the other layers are hidden";
    EXPECT_FALSE(Layer(5)->IsHidden());
    EXPECT_EQ(Widget->LastTitle, TEXT("glyph b"));
    EXPECT_EQ(NoteText(), TEXT(" 2.3.5 "));
    EXPECT_EQ(Row(0), TEXT("bbbbbbbbbbbbbbbbbbbb"));
}

// -------------------------------------------------------------------------------------------------
// The corner note

TEST_F(FWorkspaceTest, CornerNoteFadesAfterItsDelayAndLeaves)
{
    // The note appears when the address moves to 2.0.1; it is checked to sit on the workspace's
    // reserved note layer and never to take the focus.
    ASSERT_NE(OpenGlyph(FIntVector(2, 0, 1), 'a'), nullptr);
    UQVTextElement* Note = Workspace->GetCornerNote();
    ASSERT_NE(Note, nullptr);
    EXPECT_EQ(Note->GetLayerKey_(), UQuorvinScreen3DWorkspace::CornerNoteLayer);
    EXPECT_EQ(Row(4), TEXT(" 2.0.1 ............."));
    EXPECT_FALSE(Note->IsFocused());

    // Row() ran two frames of 1/60 s. Half a second passes before the fade starts, then the
    // opacity falls to 0 over one second.
    Frame(0.2f);
    // Two frames of 1/60 s from Row plus 0.2 and 0.2 give 0.433 s, under the half-second delay, so
    // opacity is still 1.
    Frame(0.2f);
    EXPECT_FLOAT_EQ(Note->GetMasterOpacity(), 1.0f) << "t = 0.433 s: still waiting";
    // At 0.733 s the fade is 0.233 s into its one second, so opacity is about 0.767; at 1.033 s it
    // is about 0.467.
    Frame(0.3f);
    EXPECT_NEAR(Note->GetMasterOpacity(), 1.0f - (0.7333f - 0.5f), 0.01f);
    Frame(0.3f);
    EXPECT_NEAR(Note->GetMasterOpacity(), 1.0f - (1.0333f - 0.5f), 0.01f);
    EXPECT_FALSE(Note->IsOrphan());
    // At 1.533 s the half-second delay plus one-second fade is over, so the note orphans itself
    // and the workspace forgets it.
    Frame(0.5f);
    EXPECT_TRUE(Note->IsOrphan()) << "done fading, the note removes itself";
    EXPECT_EQ(Workspace->GetCornerNote(), nullptr);
    EXPECT_EQ(Row(4), TEXT("...................."));
    EXPECT_EQ(Row(0), TEXT("aaaaaaaaaaaaaaaaaaaa"));
}

TEST_F(FWorkspaceTest, TheNoteIsOneInvertedLineCutAtTheRightEdge)
{
    // The address text " -1000000000.-1000000000.0 " is 27 characters, so the 20-column row cuts
    // it after " -1000000000.-100000" and nothing wraps onto row 3.
    ASSERT_NE(OpenGlyph(FIntVector(-1000000000, -1000000000, 0), 'a'), nullptr);
    const TSharedRef<FQVBufferProbe> Drawn = Screen();
    EXPECT_EQ(RowOf(*Drawn, 4), TEXT(" -1000000000.-100000"));
    EXPECT_EQ(RowOf(*Drawn, 3), TEXT("...................."));
    // Cell 81 is row 4, column 1, the first character of the address; it is drawn inverted.
    EXPECT_EQ(Drawn->TopCells[4 * Drawn->Width + 1].CellStyle, EQuorvinCellStyle::Invert);
}

TEST_F(FWorkspaceTest, ANewNoteReplacesTheOldOne)
{
    // The second open moves the address, so the note for 10.0.0 is orphaned and the note for 0.0.0
    // takes its place.
    ASSERT_NE(OpenGlyph(FIntVector(10, 0, 0), 'a'), nullptr);
    UQVTextElement* First = Workspace->GetCornerNote();
    ASSERT_NE(OpenGlyph(FIntVector(0, 0, 0), 'b'), nullptr);
    EXPECT_TRUE(First->IsOrphan());
    EXPECT_EQ(Row(4), TEXT(" 0.0.0 ............."));
}

// -------------------------------------------------------------------------------------------------
// The floating shell

TEST_F(FWorkspaceTest, FloatingShellIsOfferedAndDiscarded)
{
    UQuorvinApp* Shell = FloatShellBesideATerminal();
    ASSERT_NE(Shell, nullptr);
    // The floating shell is a direct child of the workspace on its own reserved layer key, not on
    // any grid layer; it has the focus and layer 0 is hidden.
    EXPECT_TRUE(Shell->IsA<UQVTypingShellApp>());
    EXPECT_EQ(Shell->GetParentScreenObject(), Workspace);
    EXPECT_EQ(Shell->GetLayerKey_(), UQuorvinScreen3DWorkspace::FloatingShellLayer);
    EXPECT_EQ(Widget->GetFocusedScreenObject(), Shell);
    EXPECT_TRUE(Layer(0)->IsHidden());
    EXPECT_FALSE(Workspace->ScreenIsEmpty());
    EXPECT_EQ(Row(0), TEXT("SSSSSSSSSSSSSSSSSSSS"));

    // Moving from 1.0.0 to 1.1.0, another empty address, keeps the same shell object floating.
    ASSERT_TRUE(Press(EKeys::Up)) << "another empty address keeps the same shell";
    EXPECT_EQ(Workspace->GetFloatingShell(), Shell);
    EXPECT_EQ(Workspace->GetTerminalAddress(), FIntVector(1, 1, 0));

    // Home goes back to 0.0.0, which has a terminal, so the shell is orphaned and the grid still
    // holds only the box at 0,0.
    ASSERT_TRUE(Press(EKeys::Home)) << "an existing address discards it";
    EXPECT_EQ(Workspace->GetFloatingShell(), nullptr);
    EXPECT_TRUE(Shell->IsOrphan());
    EXPECT_EQ(Row(0), TEXT("aaaaaaaaaaaaaaaaaaaa"));
    EXPECT_EQ(Layer(0)->GetGridMap().Num(), 1) << "the shell left nothing behind";
}

TEST_F(FWorkspaceTest, TypingIntoTheFloatingShellMakesItTheAddresssTerminal)
{
    UQVTypingShellApp* Shell = Cast<UQVTypingShellApp>(FloatShellBesideATerminal());
    ASSERT_NE(Shell, nullptr);
    const UQVTextElement* MoveNote = Workspace->GetCornerNote();

    // The typed key reaches the shell and commits it: it stops floating and becomes the only tab
    // of a new box at 1.0.0, keeping the focus.
    EXPECT_TRUE(Type('x'));
    EXPECT_EQ(Shell->Typed, TEXT("x"));
    EXPECT_EQ(Workspace->GetFloatingShell(), nullptr);
    UQVTabBox* Box = TabBoxAt(FIntVector(1, 0, 0));
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(Box->GetTabsContent(), TArray<UQuorvinScreenObject*>({Shell}));
    EXPECT_EQ(Widget->GetFocusedScreenObject(), Shell);
    EXPECT_EQ(Workspace->GetTerminalAddress(), FIntVector(1, 0, 0)) << "the shell stays where it floated";
    EXPECT_EQ(Workspace->GetPreviousTerminalAddress(), FIntVector(0, 0, 0));
    // The note from the move to 1.0.0 is still the one shown; committing makes no new note.
    EXPECT_EQ(Workspace->GetCornerNote(), MoveNote) << "the commit itself shows no note";
    EXPECT_EQ(Row(0), TEXT("SSSSSSSSSSSSSSSSSSSS"));
    EXPECT_TRUE(Type('y'));
    EXPECT_EQ(Shell->Typed, TEXT("xy"));
    // After the commit the address list holds both terminals, and the shell's line is marked as
    // the current address.
    EXPECT_EQ(Workspace->TerminalAddressesToString(), TEXT("0.0.0       glyph a\n1.0.0       SHELL [YOU ARE HERE]\n"));
}

TEST_F(FWorkspaceTest, AfterACommitTheNextAddressChangeShowsItsNote)
{
    ASSERT_NE(FloatShellBesideATerminal(), nullptr);
    ASSERT_TRUE(Type('x'));
    ASSERT_EQ(Workspace->GetFloatingShell(), nullptr);
    UQVTextElement* CommitNote = Workspace->GetCornerNote();

    // The first address change after a commit makes its own note again, e.g. " 0.0.0 " after Left
    // and " 1.0.0 " after Right.
    ASSERT_TRUE(Press(EKeys::Left));
    EXPECT_EQ(Workspace->GetTerminalAddress(), FIntVector(0, 0, 0));
    EXPECT_NE(Workspace->GetCornerNote(), CommitNote);
    EXPECT_EQ(NoteText(), TEXT(" 0.0.0 "));
    EXPECT_EQ(Row(4), TEXT(" 0.0.0 ............."));
    ASSERT_TRUE(Press(EKeys::Right));
    EXPECT_EQ(NoteText(), TEXT(" 1.0.0 "));
}

TEST_F(FWorkspaceTest, ACommitKeepsTheAddressLeftForTheShellAsThePreviousOne)
{
    // Two moves: the address left for the shell's (1.0.0) is not the terminal the focus falls
    // back on while the shell commits (0.0.0).
    ASSERT_NE(FloatShellBesideATerminal(), nullptr);
    // The shell floats from 1.0.0 on to 2.0.0 before the commit, so the previous address must be
    // 1.0.0 and not the terminal at 0.0.0.
    ASSERT_TRUE(Press(EKeys::Right));
    ASSERT_TRUE(Type('x'));
    ASSERT_NE(TabBoxAt(FIntVector(2, 0, 0)), nullptr);
    EXPECT_EQ(Workspace->GetTerminalAddress(), FIntVector(2, 0, 0));
    EXPECT_EQ(Workspace->GetPreviousTerminalAddress(), FIntVector(1, 0, 0));
}

TEST_F(FWorkspaceTest, ACommitWithNothingToFallBackOnSwallowsNoLaterNote)
{
    ASSERT_NE(FloatShellBesideATerminal(), nullptr);
    // The only terminal goes while the shell floats: when the shell commits, no other object
    // takes the focus back, so the address never moves during the commit.
    Below->Close();
    ASSERT_EQ(Layer(0), nullptr);
    EXPECT_FALSE(Workspace->ScreenIsEmpty()) << "the floating shell alone keeps the screen in use";

    ASSERT_TRUE(Type('x'));
    ASSERT_NE(TabBoxAt(FIntVector(1, 0, 0)), nullptr);
    // The note is the one for 1.0.0. The Right press after it must still produce a new note for
    // 2.0.0.
    EXPECT_EQ(NoteText(), TEXT(" 1.0.0 "));
    ASSERT_TRUE(Press(EKeys::Right));
    EXPECT_EQ(NoteText(), TEXT(" 2.0.0 "));
}

TEST_F(FWorkspaceTest, AnAppletOpenedWhereTheShellFloatsTakesItsPlace)
{
    UQuorvinApp* Shell = FloatShellBesideATerminal();
    ASSERT_NE(Shell, nullptr);
    // Opening at the current address, where the shell floats, orphans the shell and gives the new
    // applet a box of its own.
    UQuorvinApp* App = Workspace->OpenAppletCmd(TEXT("glyph b"));
    ASSERT_NE(App, nullptr);
    EXPECT_EQ(Workspace->GetFloatingShell(), nullptr);
    EXPECT_TRUE(Shell->IsOrphan());
    const UQVTabBox* Box = TabBoxAt(FIntVector(1, 0, 0));
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(Box->GetTabsContent(), TArray<UQuorvinScreenObject*>({App}));
    EXPECT_EQ(Row(0), TEXT("bbbbbbbbbbbbbbbbbbbb"));
}

TEST_F(FWorkspaceTest, KeysTakenByTabBoxesOrByNobodyDoNotCommitTheShell)
{
    UQuorvinApp* Shell = FloatShellBesideATerminal();
    ASSERT_NE(Shell, nullptr);
    // Q is handled by nobody, so the shell stays floating and uncommitted.
    EXPECT_FALSE(Press(EKeys::Q)) << "nobody takes it";
    EXPECT_EQ(Workspace->GetFloatingShell(), Shell);

    // With the applet below focused again, a tab key is taken by its tab box.
    ASSERT_TRUE(Below->Focus());
    // With the terminal below focused, L is taken by its tab box, which neither commits nor
    // orphans the floating shell.
    EXPECT_TRUE(Press(EKeys::L));
    EXPECT_EQ(Workspace->GetFloatingShell(), Shell);
    EXPECT_FALSE(Shell->IsOrphan());
}

TEST_F(FWorkspaceTest, ShellClosedWhileFloatingIsForgotten)
{
    UQuorvinApp* Shell = FloatShellBesideATerminal();
    ASSERT_NE(Shell, nullptr);
    // Closing the floating shell clears the workspace's reference to it.
    Shell->Close();
    EXPECT_EQ(Workspace->GetFloatingShell(), nullptr);

    // With the shell and the last terminal gone, nothing keeps the screen in use.
    Below->Close();
    EXPECT_TRUE(Workspace->ScreenIsEmpty()) << "no layer and no floating shell are left";
}

TEST_F(FWorkspaceTest, WithoutAShellAppletNoFloatingShellIsMade)
{
    Widget->SetApplet(UQuorvinScreen3DWorkspace::ShellCmdName, nullptr);
    UQuorvinApp* App = OpenGlyph(FIntVector(0, 0, 0), 'a');
    ASSERT_NE(App, nullptr);
    {
        FLogCapture Capture;
        // The move is still handled, but making the shell fails and an error names the missing
        // command.
        EXPECT_TRUE(Press(EKeys::Right));
        EXPECT_TRUE(Capture.Contains(TEXT("ERROR :: UQuorvinScreen3DWorkspace::CreateFloatingShell() :: No applet is "
                                          "registered under the command name 'QUORSHELL'")));
    }
    EXPECT_EQ(Workspace->GetFloatingShell(), nullptr);
    // The address moves to 1.0.0 anyway, the focus stays on 'a', and since layer 0 is hidden
    // nothing is drawn on the top row.
    EXPECT_EQ(Workspace->GetTerminalAddress(), FIntVector(1, 0, 0));
    EXPECT_EQ(Widget->GetFocusedScreenObject(), App) << "nothing else is focused";
    EXPECT_EQ(Row(0), TEXT("...................."));
}

TEST_F(FWorkspaceTest, TheWorkspacesOwnLayerKeysAreNeverTakenByALayer)
{
    UQuorvinApp* Shell = FloatShellBesideATerminal();
    UQVTextElement* Note = Workspace->GetCornerNote();
    ASSERT_NE(Shell, nullptr);
    ASSERT_NE(Note, nullptr);

    // Both reserved layer keys are refused: opening there logs an error, moving there fails, and
    // the shell and note keep their places as workspace children.
    for (const int32 Z : {UQuorvinScreen3DWorkspace::CornerNoteLayer, UQuorvinScreen3DWorkspace::FloatingShellLayer})
    {
        SCOPED_TRACE(Z);
        FLogCapture Capture;
        EXPECT_EQ(OpenGlyph(FIntVector(0, 0, Z), 'z'), nullptr);
        EXPECT_TRUE(Capture.Contains(TEXT("ERROR :: UQuorvinScreen3DWorkspace::OpenTerminalAddress() :: Layer")));
        EXPECT_FALSE(Workspace->OpenTerminalAddress(FIntVector(0, 0, Z)));
        EXPECT_EQ(Workspace->GetFloatingShell(), Shell);
        EXPECT_EQ(Workspace->GetCornerNote(), Note);
        EXPECT_EQ(Shell->GetParentScreenObject(), Workspace);
        EXPECT_EQ(Note->GetParentScreenObject(), Workspace);
    }
    EXPECT_EQ(Workspace->GetTerminalAddress(), FIntVector(1, 0, 0));

    // The highest layer a terminal can have; Page Up from there stays put.
    const FIntVector Top(0, 0, UQuorvinScreen3DWorkspace::FloatingShellLayer - 1);
    ASSERT_NE(OpenGlyph(Top, 't'), nullptr);
    EXPECT_EQ(Layer(Top.Z)->GetLayerKey_(), Top.Z);
    UQVTextElement* TopNote = Workspace->GetCornerNote();
    EXPECT_TRUE(Press(EKeys::PageUp));
    EXPECT_EQ(Workspace->GetTerminalAddress(), Top);
    EXPECT_EQ(Workspace->GetFloatingShell(), nullptr);
    EXPECT_EQ(Workspace->GetCornerNote(), TopNote);
    EXPECT_EQ(Row(0), TEXT("tttttttttttttttttttt"));
}

TEST_F(FWorkspaceTest, NavigationStopsAtTheEdgeOfTheAddressRange)
{
    // The corner has the largest x and the smallest y and z an address can hold. Right, Down and
    // Page Down are handled but leave the address at the corner rather than wrapping or floating a
    // shell.
    const FIntVector Corner(MAX_int32, MIN_int32, MIN_int32);
    ASSERT_NE(OpenGlyph(Corner, 'e'), nullptr);
    for (const FKey& Key : {EKeys::Right, EKeys::Down, EKeys::PageDown})
    {
        EXPECT_TRUE(Press(Key));
        EXPECT_EQ(Workspace->GetTerminalAddress(), Corner);
    }
    EXPECT_EQ(Workspace->GetFloatingShell(), nullptr);
    // Left moves away from the edge normally, to MAX_int32 - 1.
    EXPECT_TRUE(Press(EKeys::Left));
    EXPECT_EQ(Workspace->GetTerminalAddress(), FIntVector(MAX_int32 - 1, MIN_int32, MIN_int32));
}

// -------------------------------------------------------------------------------------------------
// The address list

TEST_F(FWorkspaceTest, AddressListFollowsLayersThenRowsThenColumns)
{
    // An empty workspace lists nothing.
    EXPECT_EQ(Workspace->TerminalAddressesToString(), TEXT(""));
    ASSERT_NE(OpenGlyph(FIntVector(1, 0, 0), 'b'), nullptr);
    ASSERT_NE(OpenGlyph(FIntVector(0, 0, 0), 'a'), nullptr);
    // Each address is padded to 12 characters, e.g. "0.0.0" plus seven spaces, and the current one
    // is marked "[YOU ARE HERE]".
    EXPECT_EQ(Workspace->TerminalAddressesToString(), TEXT("0.0.0       glyph a [YOU ARE HERE]\n"
                                                           "1.0.0       glyph b\n"));
    ASSERT_NE(OpenGlyph(FIntVector(0, -1, 0), 'c'), nullptr);
    ASSERT_NE(OpenGlyph(FIntVector(-12, 3, 7), 'd'), nullptr);
    // The list is ordered by layer, then row, then column: -12.3.7 sorts first by z, and 0.-1.0
    // comes before 0.0.0 because its y is lower.
    EXPECT_EQ(Workspace->TerminalAddressesToString(), TEXT("-12.3.7     glyph d [YOU ARE HERE]\n"
                                                           "0.-1.0      glyph c\n"
                                                           "0.0.0       glyph a\n"
                                                           "1.0.0       glyph b\n"));
}

// -------------------------------------------------------------------------------------------------
// The grid layer

TEST_F(FWorkspaceTest, GridRemovalMovesTheLocationToTheNearestEarlierOne)
{
    UQVWorkspaceGrid2D* Grid = NewObject<UQVWorkspaceGrid2D>();
    // A grid added by hand on layer key 3, apart from any address; with nothing on it, its title
    // is its own default.
    ASSERT_TRUE(Workspace->AddScreenObject(Grid, 3));
    EXPECT_EQ(Grid->GetWindowTitle(), TEXT("WORKSPACE GRID 2D"));
    TMap<FString, UQVTabTestContent*> At;
    for (const FQVCoord& Loc : {FQVCoord(5, 0), FQVCoord(0, 1), FQVCoord(2, 1), FQVCoord(9, 0)})
    {
        // Not focusable: the focus falling back to an earlier object would move the location itself.
        UQVTabTestContent* Content = NewObject<UQVTabTestContent>();
        Content->SetFocusable(false);
        Content->Name = FString::Printf(TEXT("%d,%d"), Loc.X, Loc.Y);
        // Each object is added with the flag set, so the grid's location follows the last one
        // added, (9,0).
        Grid->AddToGrid(Loc, Content, true);
        At.Add(Content->Name, Content);
    }
    EXPECT_EQ(Grid->GetGridLoc(), FQVCoord(9, 0));
    EXPECT_EQ(Grid->GetWindowTitle(), TEXT("9,0")) << "only the location added last with focus is shown";
    TArray<FQVCoord> Order;
    Grid->GetGridMap().GenerateKeyArray(Order);
    // The map is kept ordered by row, then column, so (9,0) comes before (0,1) though it was added
    // last.
    EXPECT_EQ(Order, TArray<FQVCoord>({FQVCoord(5, 0), FQVCoord(9, 0), FQVCoord(0, 1), FQVCoord(2, 1)}));

    ASSERT_EQ(Grid->FocusGridLoc(FQVCoord(2, 1)), At[TEXT("2,1")]);
    // Removing the object at the current location returns it and moves the location to the nearest
    // earlier entry in that order, (0,1).
    EXPECT_EQ(Grid->RemoveFromGrid(FQVCoord(2, 1)), At[TEXT("2,1")]);
    EXPECT_EQ(Grid->GetGridLoc(), FQVCoord(0, 1)) << "rows before columns";
    // Removing or focusing a location that holds nothing returns null.
    EXPECT_EQ(Grid->RemoveFromGrid(FQVCoord(2, 1)), nullptr);
    EXPECT_EQ(Grid->FocusGridLoc(FQVCoord(2, 1)), nullptr);

    ASSERT_NE(Grid->FocusGridLoc(FQVCoord(5, 0)), nullptr);
    Grid->RemoveFromGrid(FQVCoord(5, 0));
    // (5,0) is first in the order, so removing it leaves the location unchanged.
    EXPECT_EQ(Grid->GetGridLoc(), FQVCoord(5, 0)) << "nothing before it: the location stays";
    Grid->RemoveFromGrid(FQVCoord(0, 1));
    Grid->RemoveFromGrid(FQVCoord(9, 0));
    EXPECT_EQ(Grid->GetGridMap().Num(), 0);
    // bMakeOrphanWhenEmpty was never set on this grid, so it stays a child of the workspace when
    // empty.
    EXPECT_FALSE(Grid->IsOrphan()) << "a grid not set to leave when empty stays";
}

TEST_F(FWorkspaceTest, GridHandsOutNoObjectThatIsGarbage)
{
    UQVWorkspaceGrid2D* Grid = NewObject<UQVWorkspaceGrid2D>();
    ASSERT_TRUE(Workspace->AddScreenObject(Grid, 3));
    UQVTabTestContent* Doomed = NewObject<UQVTabTestContent>();
    Grid->AddToGrid(FQVCoord(2, 2), Doomed, false);
    ASSERT_EQ(Grid->GetGridObj(FQVCoord(2, 2)), Doomed);
    // Once the object is marked as garbage, lookup, focus and removal at its location all return
    // null.
    Doomed->MarkAsGarbage();
    EXPECT_EQ(Grid->GetGridObj(FQVCoord(2, 2)), nullptr);
    EXPECT_EQ(Grid->FocusGridLoc(FQVCoord(2, 2)), nullptr);
    EXPECT_EQ(Grid->RemoveFromGrid(FQVCoord(2, 2)), nullptr);
}

TEST_F(FWorkspaceTest, GridReplacingItsOnlyObjectDoesNotEmptyItself)
{
    UQVWorkspaceGrid2D* Grid = NewObject<UQVWorkspaceGrid2D>();
    // Set before the grid is added, so emptying it later makes it leave the workspace.
    Grid->bMakeOrphanWhenEmpty = true;
    ASSERT_TRUE(Workspace->AddScreenObject(Grid, 3));
    UQVTabTestContent* Old = NewObject<UQVTabTestContent>();
    UQVTabTestContent* New = NewObject<UQVTabTestContent>();
    Grid->AddToGrid(FQVCoord(1, 1), Old, true);
    // Adding a second object at the same location orphans the first. Since the grid never became
    // empty in between, it does not orphan itself.
    Grid->AddToGrid(FQVCoord(1, 1), New, true);
    EXPECT_TRUE(Old->IsOrphan());
    EXPECT_FALSE(Grid->IsOrphan());
    EXPECT_EQ(Grid->GetGridObj(FQVCoord(1, 1)), New);
    EXPECT_EQ(New->GetParentScreenObject(), Grid);

    // An object the grid refuses as a child holds no location either.
    UQVTabTestContent* Dead = NewObject<UQVTabTestContent>();
    // A killed object is refused as a child, so AddToGrid records no location for it and the map
    // still has one entry.
    Dead->Kill();
    Grid->AddToGrid(FQVCoord(4, 4), Dead, false);
    EXPECT_EQ(Grid->GetGridObj(FQVCoord(4, 4)), nullptr);
    EXPECT_EQ(Grid->GetGridMap().Num(), 1);

    // Removing the last object empties the grid, which orphans itself and resets its location to
    // 0,0.
    Grid->RemoveFromGrid(FQVCoord(1, 1));
    EXPECT_TRUE(Grid->IsOrphan()) << "emptied, it leaves";
    EXPECT_EQ(Grid->GetGridLoc(), FQVCoord(0, 0));
}

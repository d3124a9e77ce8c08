// The terminal widget's initialisation, frame tick, parent detection and reset, over a real root
// screen in a game world with a running engine loop.

#include "Components/Overlay.h"
#include "Framework/Application/SlateApplication.h"
#include "ScreenObjects/Apps/QVQuorShellApp.h"
#include "ScreenObjects/Apps/QVRunChildProcessApp.h"
#include "UObject/UObjectIterator.h"
#include "Widgets/SVirtualWindow.h"
#include "WidgetTestFixture.h"

#include <limits>

namespace
{
/** Which of A and B the class iterator meets first. */
UClass* FirstMet(UClass* A, UClass* B)
{
    for (TObjectIterator<UClass> It; It; ++It)
    {
        if (*It == A || *It == B)
        {
            return *It;
        }
    }
    return nullptr;
}

UDataTable* MakeTable(const TCHAR* Json)
{
    UDataTable* Table = NewObject<UDataTable>();
    FString Error;
    EXPECT_TRUE(Table->CreateTableFromJSONString(Json, TEXT("WidgetThemes"), Error)) << TCHAR_TO_UTF8(*Error);
    return Table;
}
} // namespace

TEST_F(FQVWidgetTest, RegistriesKeepTheFirstClassUnderANameAndSkipAbstractAndUnnamedOnes)
{
    Widget->QuorvinInit();
    EXPECT_EQ(Widget->GetTerminalAppClass(FName(TEXT("WIDGETTESTAPP"))),
              FirstMet(UQVWidgetTestAppFirst::StaticClass(), UQVWidgetTestAppSecond::StaticClass()));
    EXPECT_EQ(Widget->GetFilterClass(FName(TEXT("widgettestfilter"))),
              FirstMet(UQVWidgetTestFilterFirst::StaticClass(), UQVWidgetTestFilterSecond::StaticClass()));
    EXPECT_EQ(Widget->GetTerminalAppClass(FName(TEXT("WidgetTestAbstract"))), nullptr);
    EXPECT_EQ(Widget->GetTermAppMap().FindKey(UQVUnnamedApp::StaticClass()), nullptr) << "a class without a command name";
    EXPECT_EQ(Widget->GetTerminalAppClass(FName(TEXT("paint"))), UQVPaintApp::StaticClass());

    // A later initialisation adds to the maps as they stand: an entry already there stays.
    Widget->GetTermAppMapForTest().Add(FName(TEXT("paint")), UQVSelfClosingApp::StaticClass());
    Widget->HardReset();
    Frame();
    ASSERT_TRUE(Widget->IsInitialized());
    EXPECT_EQ(Widget->GetTerminalAppClass(FName(TEXT("paint"))), UQVSelfClosingApp::StaticClass());
}

TEST_F(FQVWidgetTest, ThemeFallsBackFromTheNamedRowToDefaultToTheFirstRow)
{
    struct FCase
    {
        const char* Label;
        const TCHAR* Json;
        const TCHAR* ThemeName;
        int32 ExpectedFontSize;
    };
    const TCHAR* WithDefault = TEXT(R"({"RowStruct": "QuorvinTheme", "Rows": [
        { "Name": "First", "DefaultFontSize": 11, "Font": "/Quorvin/Fonts/QuorvinDefaultFont.QuorvinDefaultFont" }, { "Name": "Default", "DefaultFontSize": 12, "Font": "/Quorvin/Fonts/QuorvinDefaultFont.QuorvinDefaultFont" },
        { "Name": "Amber", "DefaultFontSize": 13, "Font": "/Quorvin/Fonts/QuorvinDefaultFont.QuorvinDefaultFont" } ]})");
    const TCHAR* WithoutDefault = TEXT(R"({"RowStruct": "QuorvinTheme", "Rows": [
        { "Name": "First", "DefaultFontSize": 11, "Font": "/Quorvin/Fonts/QuorvinDefaultFont.QuorvinDefaultFont" }, { "Name": "Amber", "DefaultFontSize": 13, "Font": "/Quorvin/Fonts/QuorvinDefaultFont.QuorvinDefaultFont" } ]})");
    const FCase Cases[] = {
        {"named row", WithDefault, TEXT("Amber"), 13},
        {"missing row gives Default", WithDefault, TEXT("Green"), 12},
        {"no Default gives the first row", WithoutDefault, TEXT("Green"), 11},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Label);
        UQVTestTerminalWidget* Made = MakeWidget();
        Made->TermThemesDataTable = MakeTable(Case.Json);
        Made->TermThemeName = FName(Case.ThemeName);
        Made->QuorvinInit();
        ASSERT_NE(Made->GetRootScreen(), nullptr);
        EXPECT_EQ(Made->GetRootScreen()->GetNextTermTheme().DefaultFontSize, Case.ExpectedFontSize);
        // The widget took the theme too, for its window background and its theme event.
        EXPECT_EQ(Made->GetCachedTermTheme().DefaultFontSize, Case.ExpectedFontSize);
        EXPECT_NE(Made->GetWindowBackgroundDynMat(), nullptr);
    }
}

// The start-up applets wait for the terminal's size, which the first tick's host size and the
// worker's font give it; meanwhile the empty screen is not taken for one whose applets closed.
TEST_F(FQVWidgetTest, InitialisationOpensTheStartupAppsOnceTheTerminalHasItsSizeOverACopyOfTheList)
{
    Widget->SetStartupAppList({TEXT("WidgetTestChangeList"), TEXT("paint"), TEXT("nosuchapp")});
    Widget->QuorvinInit();
    UQuorvinScreen* Screen = Widget->GetRootScreen();
    ASSERT_NE(Screen, nullptr);
    EXPECT_TRUE(Widget->AreStartupAppsWaiting());
    EXPECT_EQ(Screen->GetNumChildScreenObjects(), 0) << "nothing opens before the terminal has its size";
    ASSERT_TRUE(FramesUntilStartupAppsOpen());
    EXPECT_TRUE(Screen->HasSettledTermSize());
    EXPECT_EQ(Widget->NumAllAppsClosed, 0) << "the screen waiting for its start-up applets is not an emptied one";
    // Both known applets opened although the first replaced the list; the unknown name opened nothing.
    EXPECT_EQ(Screen->GetNumChildScreenObjects(), 2);
    EXPECT_EQ(Widget->GetStartupApps(), TArray<FString>({TEXT("WidgetTestApp")}));
    EXPECT_TRUE(Widget->GetID().IsValid());
    EXPECT_EQ(&Widget->GetDebugStats(), Screen->DebugStats.Get()) << "the widget shares the screen's statistics";

    // QuorvinInit does nothing once initialised; a construction always starts over.
    Widget->QuorvinInit();
    EXPECT_EQ(Widget->GetRootScreen(), Screen);
    Widget->NativeConstruct();
    EXPECT_NE(Widget->GetRootScreen(), Screen);
    ASSERT_TRUE(FramesUntilStartupAppsOpen());
    EXPECT_EQ(Widget->GetRootScreen()->GetNumChildScreenObjects(), 1) << "the new list holds one applet";
}

// Each start-up applet is placed on a screen of the terminal's own size, the one it keeps, never
// on one still without a size (or sized by the font atlas's placeholder cell before the font
// arrived): a program it starts reads that size once.
TEST_F(FQVWidgetTest, AStartUpAppletIsPlacedAtTheTerminalsOwnSize)
{
    AQVTestTerminalHostActor* Host = World->SpawnActor<AQVTestTerminalHostActor>();
    Host->Resolution = FVector2D(412.0, 305.0);
    Widget->SetParentActor(Host);
    Widget->SetStartupAppList({TEXT("WidgetTestSizeProbe")});
    ASSERT_TRUE(FramesUntilStartupAppsOpen());
    const TArray<UQVWidgetTestSizeProbeApp*> Probes = Widget->GetRootScreen()->GetChildScreenObjectsOfClass<UQVWidgetTestSizeProbeApp>(false);
    ASSERT_EQ(Probes.Num(), 1);
    for (int32 Step = 0; Step < 3; ++Step)
    {
        Frame();
    }
    const FIntPoint Cell = Widget->GetCellSize();
    const FIntPoint Size(Widget->GetTermWidth(), Widget->GetTermHeight());
    EXPECT_EQ(Size, FIntPoint(412 / Cell.X, 305 / Cell.Y)) << "the terminal fills its host with the font's cells";
    EXPECT_EQ(Probes[0]->TermSizeAtInit, Size);
}

// An applet opened while the start-up applets wait lies above them, as if the terminal had opened
// them already: they open first, whichever way the applet is opened, so once the terminal has its
// size the applet is still on top with the keyboard.
TEST_F(FQVWidgetTest, AnAppletOpenedWhileTheStartUpAppletsWaitStaysAboveThem)
{
    // What a Blueprint does with an applet it opened itself: adds it to the root screen, focused.
    const auto AddToRoot = [](UQuorvinWidget* Host, UQuorvinApp* App)
    { return App != nullptr && Host->GetRootScreen()->AddScreenObject(App, 0, true) ? App : nullptr; };
    const struct
    {
        const char* Name;
        TFunction<UQuorvinApp*(UQuorvinWidget*)> Open;
    } Cases[] = {
        {"the widget's OpenAppletCmd", [](UQuorvinWidget* Host) { return Host->OpenAppletCmd(TEXT("WidgetTestApp")); }},
        {"the widget's OpenApplet", [](UQuorvinWidget* Host) { return Host->OpenApplet(UQVWidgetTestAppSecond::StaticClass(), TEXT("")); }},
        {"the root screen's OpenAppletCmd", [](UQuorvinWidget* Host) { return Host->GetRootScreen()->OpenAppletCmd(TEXT("WidgetTestApp")); }},
        {"the root screen's OpenApplet",
         [](UQuorvinWidget* Host) { return Host->GetRootScreen()->OpenApplet(UQVWidgetTestAppSecond::StaticClass(), TEXT("")); }},
        {"UQuorvinApp::Open by name, then added", [&AddToRoot](UQuorvinWidget* Host)
         { return AddToRoot(Host, UQuorvinApp::Open(Host, FString(TEXT("WidgetTestApp")))); }},
        {"UQuorvinApp::Open by class, then added", [&AddToRoot](UQuorvinWidget* Host)
         { return AddToRoot(Host, UQuorvinApp::Open(Host, UQVWidgetTestAppSecond::StaticClass(), FString())); }},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Widget = MakeWidget();
        Widget->SetStartupAppList({TEXT("paint")});
        Widget->QuorvinInit();
        ASSERT_TRUE(Widget->AreStartupAppsWaiting());
        UQuorvinApp* Opened = Case.Open(Widget);
        ASSERT_NE(Opened, nullptr);
        EXPECT_FALSE(Widget->AreStartupAppsWaiting());
        // The frames in which the terminal comes to know its size.
        for (int32 Step = 0; Step < 8 && !Widget->GetRootScreen()->HasSettledTermSize(); ++Step)
        {
            Frame();
        }
        Frame();
        UQuorvinScreen* Screen = Widget->GetRootScreen();
        ASSERT_TRUE(Screen->HasSettledTermSize());
        const TArray<UQVPaintApp*> Paints = Screen->GetChildScreenObjectsOfClass<UQVPaintApp>(false);
        ASSERT_EQ(Paints.Num(), 1) << "the start-up applet opened once";
        EXPECT_EQ(Screen->GetNumChildScreenObjects(), 2);
        EXPECT_LT(Paints[0]->GetLayerKey_(), Opened->GetLayerKey_()) << "the start-up applet lies beneath";
        EXPECT_FALSE(Opened->IsHidden());
        EXPECT_EQ(Widget->GetFocusedScreenObject(), Opened);
    }
}

TEST_F(FQVWidgetTest, OpeningAnAppletInitialisesFirstAndUnknownNamesGiveNull)
{
    EXPECT_FALSE(Widget->IsInitialized());
    UQuorvinApp* App = Widget->OpenAppletCmd(TEXT("paint 1 2"));
    EXPECT_TRUE(Widget->IsInitialized());
    ASSERT_NE(App, nullptr);
    EXPECT_TRUE(App->IsA(UQVPaintApp::StaticClass()));
    EXPECT_EQ(Widget->OpenAppletCmd(TEXT("nosuchapp")), nullptr);
    EXPECT_EQ(Widget->OpenAppletCmd(TEXT("")), nullptr);
    EXPECT_NE(Widget->OpenApplet(UQVPaintApp::StaticClass(), TEXT("")), nullptr);
}

TEST_F(FQVWidgetTest, TickRunsOncePerEngineFrameAndNotWhileAsleep)
{
    // With no start-up applets the screen stays empty and every tick calls OnAllAppsClosed.
    Frame();
    EXPECT_TRUE(Widget->IsInitialized());
    EXPECT_EQ(Widget->NumAllAppsClosed, 1);
    Widget->TermTick(0.016f);
    EXPECT_EQ(Widget->NumAllAppsClosed, 1) << "a second tick in the same frame does nothing";
    Frame();
    EXPECT_EQ(Widget->NumAllAppsClosed, 2);
    EXPECT_EQ(Widget->NumCloseParentWindow, 0) << "viewport mode reopens the (empty) start-up list";

    Widget->Sleep();
    Frame();
    EXPECT_EQ(Widget->NumAllAppsClosed, 2);
    Widget->Wake();
    Frame();
    EXPECT_EQ(Widget->NumAllAppsClosed, 3);
}

// A start-up applet whose program could not start shows why until a key closes it, and is not
// opened again: the screen it leaves stays empty when it was the only one, and the other start-up
// applets go on and come back as before (a shell closed with "exit" reopens). A new initialisation
// tries every line again.
TEST_F(FQVWidgetTest, AStartUpAppletThatCouldNotStartIsNotOpenedAgain)
{
    const auto Runs = [this] { return Widget->GetRootScreen()->GetChildScreenObjectsOfClass<UQVRunChildProcessApp>(false); };
    const auto Shells = [this] { return Widget->GetRootScreen()->GetChildScreenObjectsOfClass<UQVQuorShellApp>(false); };
    const auto CloseFailedRun = [this, &Runs]
    {
        ASSERT_EQ(Runs().Num(), 1);
        UQVRunChildProcessApp* Run = Runs()[0];
        EXPECT_EQ(Run->GetStartError(), FString(TEXT("qv-no-such-program: no such program on the PATH")));
        // Its tick shows the failure screen.
        for (int32 Step = 0; Step < 5 && !Run->IsProcessEnded(); ++Step)
        {
            Frame();
        }
        ASSERT_TRUE(Run->IsProcessEnded());
        FQVKeyEvent Key;
        Key.Key = EKeys::X;
        UQuorvinScreenObject* Focused = Widget->GetFocusedScreenObject();
        EXPECT_EQ(Focused, Run) << "the failure screen has the keyboard";
        EXPECT_TRUE(Focused != nullptr && Focused->ReceiveKeyDown(Key, nullptr)) << "a key closes the failure screen";
        Frame();
        EXPECT_TRUE(Run->IsDead());
    };

    Widget->SetStartupAppList({TEXT("run qv-no-such-program")});
    ASSERT_TRUE(FramesUntilStartupAppsOpen());
    EXPECT_TRUE(Widget->HaveAllStartupAppsFailed());
    ASSERT_EQ(Runs().Num(), 1);
    const FString Why = Runs()[0]->GetStartError();
    EXPECT_FALSE(Why.IsEmpty());
    EXPECT_EQ(Widget->FindStartupAppFailure(), Why) << "the widget tells why";
    CloseFailedRun();
    EXPECT_EQ(Widget->FindStartupAppFailure(), Why) << "closing the failure screen keeps the reason";
    const int32 ClosedCalls = Widget->NumAllAppsClosed;
    for (int32 Step = 0; Step < 3; ++Step)
    {
        Frame();
    }
    EXPECT_EQ(Widget->NumAllAppsClosed, ClosedCalls + 3) << "the screen stays empty";
    EXPECT_EQ(Widget->GetRootScreen()->GetNumChildScreenObjects(), 0) << "the program is not tried again";

    // With a shell beside it the shell stays; once the failure screen is closed the shell alone
    // comes back, and again after each exit.
    Widget->SetStartupAppList({TEXT("run qv-no-such-program"), TEXT("QUORSHELL")});
    Widget->NativeConstruct();
    ASSERT_TRUE(FramesUntilStartupAppsOpen());
    EXPECT_FALSE(Widget->HaveAllStartupAppsFailed());
    ASSERT_EQ(Runs().Num(), 1);
    EXPECT_EQ(Widget->FindStartupAppFailure(), Why) << "the line that failed, beside one that started";
    ASSERT_EQ(Shells().Num(), 1);
    Shells()[0]->RunLine(TEXT("exit"));
    Frame();
    EXPECT_EQ(Shells().Num(), 0) << "the failure screen still shows: nothing reopens";
    CloseFailedRun();
    Frame();
    for (int32 Exit = 0; Exit < 2; ++Exit)
    {
        ASSERT_EQ(Shells().Num(), 1) << "exit " << Exit;
        EXPECT_EQ(Runs().Num(), 0) << "exit " << Exit;
        Shells()[0]->RunLine(TEXT("exit"));
        Frame();
        Frame();
    }

    // A new initialisation starts over: the program is tried, and fails, once more.
    Widget->NativeConstruct();
    ASSERT_TRUE(FramesUntilStartupAppsOpen());
    EXPECT_EQ(Runs().Num(), 1);
    EXPECT_EQ(Shells().Num(), 1);
}

// With no start-up lines nothing failed: an empty terminal is not one whose applets all failed.
TEST_F(FQVWidgetTest, WithoutStartUpLinesNoStartUpAppletHasFailed)
{
    Frame();
    ASSERT_TRUE(Widget->GetStartupApps().IsEmpty());
    EXPECT_TRUE(Widget->GetRootScreen()->ScreenIsEmpty());
    EXPECT_FALSE(Widget->HaveAllStartupAppsFailed());
    EXPECT_TRUE(Widget->FindStartupAppFailure().IsEmpty());
}

TEST_F(FQVWidgetTest, FrameAtATimeTicksTheScreenOnlyForItsSteps)
{
    Frame();
    Widget->bFrameAtATime = true;
    Widget->FrameStepCounter = 0;
    const int32 Before = Widget->NumAllAppsClosed;
    Frame();
    Frame();
    EXPECT_EQ(Widget->NumAllAppsClosed, Before);
    Widget->FrameStepCounter = 2;
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(Widget->NumAllAppsClosed, Before + 2);

    // With the mode off the counter falls on every tick; at its lowest value it stays there.
    Widget->bFrameAtATime = false;
    Widget->FrameStepCounter = MIN_int32 + 1;
    Frame();
    Frame();
    EXPECT_EQ(Widget->FrameStepCounter, MIN_int32);
    EXPECT_EQ(Widget->NumAllAppsClosed, Before + 4) << "the screen still ticks every frame";
}

// A frame in which no time passes (a host waiting for the terminal's image) runs no frame-delayed
// action and takes no step of frame-at-a-time mode: only the frames that pass time count. The
// widget's own tick, or its actor's, is such a frame while the host holds time.
TEST_F(FQVWidgetTest, ASettleTickCountsNoFrame)
{
    struct FCase
    {
        const char* Label;
        bool bHeldTermTick;
    };
    for (const FCase& Case : {FCase{"TermSettleTick", false}, FCase{"TermTick with time held", true}})
    {
        SCOPED_TRACE(Case.Label);
        Frame();
        int32 NumRun = 0;
        Widget->FrameDelayedActions.Add(1, [&NumRun] { ++NumRun; });
        Widget->bFrameAtATime = true;
        Widget->FrameStepCounter = 1;
        for (int32 Index = 0; Index < 3; ++Index)
        {
            Loop.Tick(0.0f);
            Widget->bTimeHeld = Case.bHeldTermTick;
            Case.bHeldTermTick ? Widget->TermTick(1.0f / 60.0f) : Widget->TermSettleTick();
            Widget->bTimeHeld = false;
            StepWorker();
        }
        EXPECT_EQ(NumRun, 0);
        EXPECT_EQ(Widget->FrameStepCounter, 1);
        Frame();
        EXPECT_EQ(NumRun, 1);
        EXPECT_EQ(Widget->FrameStepCounter, 0);
        Widget->bFrameAtATime = false;
    }
}

TEST_F(FQVWidgetTest, HardResetWaitsForALaterFrameAndTheNextTickInitialisesAgain)
{
    Widget->SetStartupAppList({TEXT("paint")});
    Frame();
    UQuorvinScreen* Before = Widget->GetRootScreen();
    ASSERT_NE(Before, nullptr);
    AQVTestTerminalHostActor* Host = World->SpawnActor<AQVTestTerminalHostActor>();
    Widget->SetParentActor(Host);

    Widget->HardReset();
    Widget->HardReset();
    EXPECT_TRUE(Widget->IsHardResetPending());
    EXPECT_EQ(Widget->GetRootScreen(), Before) << "nothing happens in the frame of the request";

    // The engine frame runs the posted task, the widget's tick of the next frame finds the reset
    // done (or does it), and initialises again with a fresh screen.
    Loop.Tick(1.0f / 60.0f);
    Widget->TermTick(1.0f / 60.0f);
    EXPECT_FALSE(Widget->IsHardResetPending());
    EXPECT_TRUE(Widget->IsInitialized());
    EXPECT_NE(Widget->GetRootScreen(), Before);
    EXPECT_EQ(Widget->GetParentActor(), nullptr) << "an actor must set itself again";
    EXPECT_EQ(Widget->GetParentMode(), EQuorvinParentMode::Viewport);

    // Closing the parent window resets and sleeps: no initialisation until woken.
    Widget->OnParentWindowClosed();
    Frame();
    EXPECT_FALSE(Widget->IsInitialized());
    EXPECT_EQ(Widget->GetRootScreen(), nullptr);
    Widget->Wake();
    Frame();
    EXPECT_TRUE(Widget->IsInitialized());
}

TEST_F(FQVWidgetTest, ParentSizesRoundUpAndNonPositiveSidesBecomeOne)
{
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double Width, Height;
        FIntPoint Expected;
    } Cases[] = {
        {100.0, 100.2, FIntPoint(100, 101)}, {0.0, 0.0, FIntPoint(1, 1)}, {-5.0, 3.0001, FIntPoint(1, 4)}, {NaN, 7.0, FIntPoint(1, 7)},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(UQuorvinWidget::RoundParentSize(Case.Width, Case.Height), Case.Expected) << Case.Width << " x " << Case.Height;
    }
}

TEST_F(FQVWidgetTest, ParentModeFollowsThePanelThenTheActorThenTheViewport)
{
    AQVTestTerminalHostActor* Host = World->SpawnActor<AQVTestTerminalHostActor>();
    Host->Resolution = FVector2D(300.4, 199.0);
    FSlateApplication::Create();
    Widget->SetParentActor(Host);
    Frame();
    EXPECT_EQ(Widget->GetParentMode(), EQuorvinParentMode::QuorvinActor);
    EXPECT_EQ(Widget->GetLastParentSize(), FIntPoint(301, 199));
    ASSERT_TRUE(Widget->GetVirtualWindow().IsValid());
    EXPECT_TRUE(FSlateApplication::Get().GetVirtualWindows().Contains(Widget->GetVirtualWindow().ToSharedRef()));
    EXPECT_EQ(Widget->GetVirtualWindow()->GetClientSizeInScreen(), FVector2D(301.0, 199.0));

    // In a panel the widget is in Widget mode even with an actor, and an empty screen asks the
    // parent window to close.
    UOverlay* Panel = NewObject<UOverlay>(World);
    Panel->AddToRoot();
    Panel->AddChild(Widget);
    Frame();
    EXPECT_EQ(Widget->GetParentMode(), EQuorvinParentMode::Widget);
    EXPECT_EQ(Widget->GetLastParentSize(), FIntPoint(1, 1)) << "the panel has no geometry yet";
    EXPECT_GE(Widget->NumCloseParentWindow, 1);

    Panel->RemoveChild(Widget);
    Panel->RemoveFromRoot();
    TSharedPtr<SVirtualWindow> Window = Widget->GetVirtualWindow();
    Widget->HardReset();
    Frame();
    EXPECT_EQ(Widget->GetParentMode(), EQuorvinParentMode::Viewport);
    EXPECT_FALSE(FSlateApplication::Get().GetVirtualWindows().Contains(Window.ToSharedRef()));
    Window.Reset();
    FSlateApplication::Shutdown();
}

TEST_F(FQVWidgetTest, TickPausedTimerFiresOnceASecondAfterTheTicksStop)
{
    Widget->SetStartupAppList({TEXT("WidgetTestPausable")});
    ASSERT_TRUE(FramesUntilStartupAppsOpen());
    UQVWidgetTestPausableApp* App = nullptr;
    for (UQuorvinScreenObject* Child : Widget->GetRootScreen()->GetChildScreenObjects())
    {
        App = Cast<UQVWidgetTestPausableApp>(Child);
    }
    ASSERT_NE(App, nullptr);
    // Ticks every half second keep re-arming the timer.
    for (int32 Index = 0; Index < 4; ++Index)
    {
        World->Tick(0.5f);
        Frame();
    }
    EXPECT_EQ(App->NumTickPaused, 0);
    World->Tick(0.9f);
    EXPECT_EQ(App->NumTickPaused, 0);
    World->Tick(0.2f);
    EXPECT_EQ(App->NumTickPaused, 1);
    World->Tick(5.0f);
    EXPECT_EQ(App->NumTickPaused, 1);
}

TEST_F(FQVWidgetTest, CreateNeedsAWorldAndMakesTerminalWidgets)
{
    EXPECT_EQ(UQuorvinWidget::Create(nullptr, UQVTestTerminalWidget::StaticClass()), nullptr);
    UQuorvinWidget* Made = UQuorvinWidget::Create(World, UQVTestTerminalWidget::StaticClass());
    ASSERT_NE(Made, nullptr);
    EXPECT_TRUE(Made->IsA(UQVTestTerminalWidget::StaticClass()));
    EXPECT_TRUE(Made->GetName().StartsWith(TEXT("QuorvinWidget_")));
    UQuorvinWidget* Default = UQuorvinWidget::Create(World);
    ASSERT_NE(Default, nullptr);
    EXPECT_EQ(Default->GetClass(), UQuorvinWidget::StaticClass());
    EXPECT_TRUE(Default->GetIsFocusable());
}

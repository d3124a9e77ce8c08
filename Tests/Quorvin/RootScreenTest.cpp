// The root screen's frame, metrics, font size and theme loop, driven frame by frame with a stepped
// worker.

#include "Debug/QVLogUtils.h"
#include "Effects/QuorvinEffect.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Glyph/QVGlyphUtils.h"
#include "Logging/LogCapture.h"
#include "RootScreenTestFixture.h"
#include "Support/QVRecordingScreenObject.h"

using namespace QVRootScreenTest;

namespace
{
/** A rooted glyph-overrides table of two rows (names, codes), staged with the screen's next theme. */
UDataTable* StageGlyphOverrides(UQuorvinScreen* Screen)
{
    UDataTable* Overrides = NewObject<UDataTable>();
    Overrides->AddToRoot();
    FString Error;
    EXPECT_TRUE(Overrides->CreateTableFromJSONString(TEXT(R"({ "RowStruct": "QuorvinGlyphOverrides", "Rows": [
        { "Name": "Names", "GlyphNameMap": { "DIAMOND": 9670 } },
        { "Name": "Codes", "GlyphCodeMap": { "117": 500000 } } ] })"), TEXT("Overrides"), Error));
    FQuorvinTheme Theme = Screen->GetNextTermTheme();
    Theme.SetGlyphOverridesDataTable(Overrides);
    Screen->SetTermTheme(Theme, true);
    return Overrides;
}

/** The first row of the screen's table, as a copy. */
FQuorvinTheme ThemeRow(const UQuorvinScreen* Screen, const TCHAR* Name)
{
    const FQuorvinTheme* Row = Screen->TermThemesDataTable->FindRow<FQuorvinTheme>(FName(Name), FString(), false);
    EXPECT_NE(Row, nullptr) << TCHAR_TO_UTF8(Name);
    return Row != nullptr ? *Row : FQuorvinTheme();
}
} // namespace

TEST_F(FQVRootScreenTest, InitialisationMakesWorkerRendererAndStagesTheNamedTheme)
{
    const UQuorvinRenderer* Renderer = Screen->GetRenderer();
    ASSERT_NE(Renderer, nullptr);
    EXPECT_EQ(Worker->GetRootID().GetID(), Screen->GetID().GetID());
    EXPECT_EQ(Renderer->GetRootID().GetID(), Screen->GetID().GetID());
    EXPECT_EQ(Renderer->ParentScreen.Get(), Screen);
    EXPECT_EQ(Renderer->GetOuter(), Screen);
    EXPECT_TRUE(Renderer->OnMasterScreenRenderedDelegate.IsBound());
    EXPECT_EQ(Renderer->DebugStats.Get(), Screen->DebugStats.Get());
    EXPECT_EQ(&Widget->GetDebugStats(), Screen->DebugStats.Get()) << "the widget takes the screen's statistics";
    EXPECT_EQ(Worker->GetRunMode(), FQVScreenWorker::ERunMode::Stepped);

    // Staged with a hard update, not yet current.
    EXPECT_EQ(Screen->TermThemeName, FName(TEXT("Default")));
    EXPECT_TRUE(Screen->IsPendingHardUpdate());
    EXPECT_TRUE(Screen->GetNextTermTheme().bForceCellSize);
    EXPECT_FALSE(Screen->GetTermTheme().bForceCellSize);
    EXPECT_EQ(Screen->GetTermSize(), FIntPoint(-1, -1));

    // Without a positive host size nothing is sent and nothing ticks.
    AddChild(TEXT("C"), 0);
    Frame(FIntPoint(0, 0));
    EXPECT_EQ(Screen->GetNumThemesAwaitingConfirmation(), 0);
    EXPECT_EQ(Worker->GetAppliedThemeSequence(), 0u);
    EXPECT_EQ(Screen->GetTermSize(), FIntPoint(-1, -1));
    EXPECT_FALSE(Log.Events.Contains(TEXT("C.TickStart")));

    Frames(2);
    EXPECT_EQ(Screen->GetTermSize(), FIntPoint(20, 5));
    EXPECT_EQ(Screen->GetCellSize(), FIntPoint(10, 20));
    EXPECT_TRUE(Screen->GetTermTheme().bForceCellSize) << "confirmed by the worker";
    EXPECT_EQ(&Widget->GetTermTheme(), &Screen->GetTermTheme());
    EXPECT_TRUE(Log.Events.Contains(TEXT("C.TickStart")));
}

TEST_F(FQVRootScreenTest, ThemeNameFallsBackToDefaultThenToTheFirstRow)
{
    struct FCase
    {
        const TCHAR* Requested;
        const TCHAR* Loaded;
        const TCHAR* Message;
    };
    for (const FCase& Case : {FCase{TEXT("Free"), TEXT("Free"), nullptr},
                              FCase{TEXT("Missing"), TEXT("Default"), TEXT("Quorvin theme failed to load, could not find theme: Missing")},
                              FCase{TEXT("NoFont"), TEXT("Default"), TEXT("UQuorvinScreen LoadTermTheme(): Theme is invalid.")}})
    {
        FLogCapture Capture;
        UQuorvinScreen* Other = NewObject<UQuorvinScreen>();
        Other->SetTermThemesDataTable(Screen->TermThemesDataTable);
        Other->TermThemeName = FName(Case.Requested);
        Other->ScreenObjectInit(Widget);
        EXPECT_EQ(Other->TermThemeName, FName(Case.Loaded)) << TCHAR_TO_UTF8(Case.Requested);
        if (Case.Message != nullptr)
        {
            EXPECT_TRUE(Capture.Contains(Case.Message)) << TCHAR_TO_UTF8(Case.Message);
        }
        Other->ReleaseResources(true);
    }

    // A table without the named row and without "Default": its first row is loaded.
    UDataTable* OneRow = NewObject<UDataTable>();
    FString Error;
    ASSERT_TRUE(OneRow->CreateTableFromJSONString(TEXT(R"({ "RowStruct": "QuorvinTheme", "Rows": [
        { "Name": "Amber", "Font": "/Quorvin/Fonts/QuorvinDefaultFont.QuorvinDefaultFont", "DefaultFontSize": 9 } ] })"),
                                                           TEXT("OneRow"), Error));
    UQuorvinScreen* Other = NewObject<UQuorvinScreen>();
    Other->SetTermThemesDataTable(OneRow);
    Other->ScreenObjectInit(Widget);
    EXPECT_EQ(Other->TermThemeName, FName(TEXT("Amber")));
    EXPECT_EQ(Other->GetNextTermTheme().DefaultFontSize, 9);
    Other->ReleaseResources(true);
}

TEST_F(FQVRootScreenTest, ThemeLoadFailuresLogAndKeepTheTheme)
{
    Frames(2);
    const uint64 Staged = Screen->GetPendingThemeSequence();
    {
        FLogCapture Capture;
        UDataTable* Table = Screen->TermThemesDataTable;
        EXPECT_FALSE(Screen->LoadTermTheme(FName(TEXT("NoFont"))));
        EXPECT_TRUE(Capture.Contains(TEXT("UQuorvinScreen LoadTermTheme(): Theme is invalid.")));
        EXPECT_TRUE(Capture.Contains(TEXT("Quorvin theme failed to load, could not find theme: NoFont"))) << "both warnings";
        EXPECT_FALSE(Screen->LoadTermThemeFrom(nullptr));

        Screen->SetTermThemesDataTable(nullptr);
        Capture.Clear();
        EXPECT_FALSE(Screen->LoadTermTheme(FName(TEXT("Default"))));
        EXPECT_TRUE(Capture.Contains(TEXT("Warning: Quorvin theme DataTable is nullptr! Please set a theme DataTable in widget.")));
        EXPECT_FALSE(Screen->LoadFirstTermThemeInDataTable());
        EXPECT_TRUE(Capture.Contains(TEXT("Error: Quorvin theme DataTable is nullptr!")));
        EXPECT_EQ(Screen->GetAllTermThemeNames().Num(), 0);

        UDataTable* Empty = NewObject<UDataTable>();
        FString Error;
        ASSERT_TRUE(Empty->CreateTableFromJSONString(TEXT(R"({ "RowStruct": "QuorvinTheme", "Rows": [] })"), TEXT("Empty"), Error));
        Screen->SetTermThemesDataTable(Empty);
        EXPECT_FALSE(Screen->LoadFirstTermThemeInDataTable());
        EXPECT_TRUE(Capture.Contains(TEXT("Quorvin theme DataTable is empty! Please add a theme row to the DataTable asset.")));
        Screen->SetTermThemesDataTable(Table);
    }
    EXPECT_EQ(Screen->GetPendingThemeSequence(), Staged) << "nothing was staged";
    EXPECT_TRUE(Screen->GetTermTheme().bForceCellSize);
    EXPECT_EQ(Screen->GetAllTermThemeNames(), (TArray<FName>{FName(TEXT("Default")), FName(TEXT("Free")), FName(TEXT("NoFont"))}));
}

TEST_F(FQVRootScreenTest, SoftThemeIsStagedOnlyAndAHardUpdateMakesItCurrentOnConfirmation)
{
    UQVRootTestChild* Child = AddChild(TEXT("C"), 0);
    Frames(3);
    const FQuorvinTheme Before = Screen->GetTermTheme();
    const uint64 AppliedBefore = Worker->GetAppliedThemeSequence();

    FQuorvinTheme Green = Screen->GetTermTheme();
    Green.BGColor = FLinearColor::Green;
    Green.DefaultFontSize = 18;
    Screen->SetTermTheme(Green, false);
    EXPECT_EQ(Screen->GetFontSize(), 18) << "the font size follows at once";
    EXPECT_EQ(Screen->GetNextTermTheme().BGColor, FLinearColor::Green);
    EXPECT_EQ(Screen->GetTermTheme().BGColor, Before.BGColor) << "every other field stays";
    Frames(3);
    EXPECT_EQ(Worker->GetAppliedThemeSequence(), AppliedBefore) << "a soft theme is not sent";
    EXPECT_EQ(Screen->GetTermTheme().BGColor, Before.BGColor);

    // Staged -> sent -> confirmed.
    Screen->SetTermTheme(Green, true);
    TickOnly();
    EXPECT_EQ(Screen->GetNumThemesAwaitingConfirmation(), 1);
    EXPECT_FALSE(Screen->IsPendingHardUpdate());
    EXPECT_EQ(Screen->GetTermTheme().BGColor, Before.BGColor) << "sent, not confirmed";
    ASSERT_TRUE(Worker->Step());
    Log.Events.Empty();
    Frame();
    EXPECT_EQ(Screen->GetTermTheme().BGColor, FLinearColor::Green);
    EXPECT_EQ(Screen->GetNumThemesAwaitingConfirmation(), 0);
    EXPECT_EQ(Screen->GetPendingThemeSequence(), 0u) << "nothing staged any more";
    EXPECT_EQ(Child->ThemeBGSeen, FLinearColor::Green) << "the screen made it current before the walk reached the child";
    EXPECT_EQ(Log.Events.IndexOfByKey(TEXT("Screen.ThemeChanged")) + 1, Log.Events.IndexOfByKey(TEXT("C.ThemeChanged")));
    EXPECT_EQ(Screen->GetFontSize(), Worker->GetFontSize()) << "the size the worker accepted for the forced cell";
}

TEST_F(FQVRootScreenTest, ThemeStagedWhileAnotherAwaitsConfirmationIsSentNotPromoted)
{
    Frames(3);
    FQuorvinTheme Blue = Screen->GetTermTheme();
    Blue.BGColor = FLinearColor::Blue;
    FQuorvinTheme Red = Screen->GetTermTheme();
    Red.BGColor = FLinearColor::Red;

    Screen->SetTermTheme(Blue, true);
    TickOnly();
    ASSERT_EQ(Screen->GetNumThemesAwaitingConfirmation(), 1);
    Screen->SetTermTheme(Red, false);
    ASSERT_TRUE(Worker->Step());

    Frame();
    EXPECT_EQ(Screen->GetTermTheme().BGColor, FLinearColor::Blue) << "the confirmed theme is the one the worker has";
    EXPECT_EQ(Screen->GetNextTermTheme().BGColor, FLinearColor::Red);
    EXPECT_TRUE(Screen->IsPendingHardUpdate()) << "the staged theme goes to the worker";
    TickOnly();
    EXPECT_EQ(Screen->GetNumThemesAwaitingConfirmation(), 1);
    EXPECT_EQ(Screen->GetTermTheme().BGColor, FLinearColor::Blue);
    ASSERT_TRUE(Worker->Step());
    Frame();
    EXPECT_EQ(Screen->GetTermTheme().BGColor, FLinearColor::Red);
    EXPECT_EQ(Screen->GetNumThemesAwaitingConfirmation(), 0);
    EXPECT_EQ(Screen->GetPendingThemeSequence(), 0u);

    // Blue is confirmed in the frame that sends Red: Red goes out once, not again.
    Screen->SetTermTheme(Blue, true);
    TickOnly();
    ASSERT_TRUE(Worker->Step());
    Screen->SetTermTheme(Red, true);
    const uint64 ResetBefore = Screen->GetRenderer()->GetLastRenderResetFrame();
    TickOnly();
    EXPECT_EQ(Screen->GetTermTheme().BGColor, FLinearColor::Blue);
    EXPECT_GT(Screen->GetRenderer()->GetLastRenderResetFrame(), ResetBefore) << "the renderer learnt of the new theme";
    EXPECT_FALSE(Screen->IsPendingHardUpdate());
    TickOnly();
    EXPECT_EQ(Screen->GetNumThemesAwaitingConfirmation(), 1);

    // Two themes in flight, applied in one worker iteration: the newer is current, neither still awaited.
    Screen->SetTermTheme(Blue, true);
    TickOnly();
    ASSERT_EQ(Screen->GetNumThemesAwaitingConfirmation(), 2);
    ASSERT_TRUE(Worker->Step());
    Frame();
    EXPECT_EQ(Screen->GetTermTheme().BGColor, FLinearColor::Blue);
    EXPECT_EQ(Screen->GetNumThemesAwaitingConfirmation(), 0);
}

TEST_F(FQVRootScreenTest, ColourEditOfASentThemeReachesTheWorker)
{
    Frames(3);
    FQuorvinTheme Blue = Screen->GetTermTheme();
    Blue.BGColor = FLinearColor::Blue;
    Screen->SetTermTheme(Blue, true);
    TickOnly();
    ASSERT_EQ(Screen->GetNumThemesAwaitingConfirmation(), 1);

    // Edited after it left for the worker: the edit is staged anew and sent.
    Screen->SetTermThemeForegroundColor(FLinearColor::Yellow);
    EXPECT_TRUE(Screen->IsPendingHardUpdate());
    ASSERT_TRUE(Worker->Step());
    Frames(3);
    EXPECT_EQ(Screen->GetTermTheme().BGColor, FLinearColor::Blue);
    EXPECT_EQ(Screen->GetTermTheme().FGColor, FLinearColor::Yellow);
    EXPECT_EQ(Screen->GetNumThemesAwaitingConfirmation(), 0);
    EXPECT_EQ(Screen->GetPendingThemeSequence(), 0u) << "the edited theme was confirmed, not merely promoted";

    // An edit of an unsent staged theme stays in place and soft.
    FQuorvinTheme Soft = Screen->GetTermTheme();
    Screen->SetTermTheme(Soft, false);
    const uint64 Staged = Screen->GetPendingThemeSequence();
    Screen->SetTermThemeBackgroundColor(FLinearColor::White);
    EXPECT_EQ(Screen->GetPendingThemeSequence(), Staged);
    EXPECT_FALSE(Screen->IsPendingHardUpdate());
    EXPECT_EQ(Screen->GetNextTermTheme().BGColor, FLinearColor::White);

    // Without a staged theme, a copy of the current one goes out with a hard update.
    Screen->SetTermTheme(Screen->GetTermTheme(), true);
    Frames(3);
    Screen->SetTermThemeBackgroundColor(FLinearColor::Gray);
    EXPECT_TRUE(Screen->IsPendingHardUpdate());
    Frames(3);
    EXPECT_EQ(Screen->GetTermTheme().BGColor, FLinearColor::Gray);
    EXPECT_EQ(Screen->GetTermTheme().FGColor, FLinearColor::Yellow);
}

TEST_F(FQVRootScreenTest, StagingAThemeAgainKeepsOneCopyOfItsGlyphOverrides)
{
    UDataTable* Overrides = StageGlyphOverrides(Screen);
    ASSERT_EQ(Screen->GetNextTermTheme().GlyphOverrides.Num(), 2);
    Frames(3);
    ASSERT_EQ(Screen->GetTermTheme().GlyphOverrides.Num(), 2);

    Screen->SetTermTheme(Screen->GetTermTheme(), true);
    EXPECT_EQ(Screen->GetNextTermTheme().GlyphOverrides.Num(), 2);
    Screen->SetTermThemeBackgroundColor(FLinearColor::Red);
    Frames(3);
    Screen->SetTermThemeForegroundColor(FLinearColor::Red);
    Frames(3);
    EXPECT_EQ(Screen->GetTermTheme().GlyphOverrides.Num(), 2);
    Overrides->RemoveFromRoot();
}

TEST_F(FQVRootScreenTest, MetricsFollowTheHostSizeAndTheWorkersCellSize)
{
    UQVRootTestChild* Child = AddChild(TEXT("C"), 0);
    Frames(3);
    struct FCase
    {
        FIntPoint Pixels;
        FIntPoint Cells;
        bool bResize;
    };
    // Forced 10 x 20 cells; fewer than one cell still gives one.
    for (const FCase& Case : {FCase{FIntPoint(620, 300), FIntPoint(62, 15), true},
                              FCase{FIntPoint(629, 319), FIntPoint(62, 15), false},
                              FCase{FIntPoint(9, 300), FIntPoint(1, 15), true},
                              FCase{FIntPoint(15, 39), FIntPoint(1, 1), true},
                              FCase{FIntPoint(200, 100), FIntPoint(20, 5), true}})
    {
        Log.Events.Empty();
        Frame(Case.Pixels);
        Frame(Case.Pixels);
        EXPECT_EQ(Screen->GetTermSize(), Case.Cells) << Case.Pixels.X << "x" << Case.Pixels.Y;
        EXPECT_EQ(Screen->GetTermMetrics().SizeInPixels, Case.Pixels);
        EXPECT_EQ(Screen->GetTermScreenSize(), FIntPoint(Case.Cells.X * 10, Case.Cells.Y * 20));
        EXPECT_EQ(Log.Events.Contains(TEXT("C.TermResize")), Case.bResize) << Case.Pixels.X << "x" << Case.Pixels.Y;
        EXPECT_EQ(Child->GetScreenRect(), FQVIntRect(0, 0, Case.Cells.X, Case.Cells.Y));
    }
    EXPECT_EQ(Screen->GetTermWidth(), 20);
    EXPECT_EQ(Screen->GetTermHeight(), 5);
    EXPECT_EQ(FQVDebugStats::Load(Screen->DebugStats->TermSize), FIntPoint(20, 5));

    Frame(FIntPoint(9000, 2000));
    const FIntPoint Render = Screen->GetTextureRenderSize();
    EXPECT_EQ(Render.X, 4096);
    EXPECT_NEAR(Render.Y, 4096 * 2000 / 9000, 1) << "clamped to 4096 with the aspect ratio kept";
}

TEST_F(FQVRootScreenTest, FontSizeRequestsAreCoalescedAndConfirmedByTheWorker)
{
    Screen->SetTermTheme(ThemeRow(Screen, TEXT("Free")), true);
    Frames(3);
    EXPECT_EQ(Screen->GetFontSize(), 14);

    Screen->SetFontSize(0);
    Screen->SetFontSize(-3);
    EXPECT_EQ(Screen->GetPendingFontSizes().Num(), 0) << "sizes below 1 are ignored";

    const FIntPoint Cell14 = Worker->GetCellSize();
    Screen->SetFontSize(12);
    Screen->SetFontSize(28);
    Frame();
    EXPECT_EQ(Screen->GetLastAppliedFontSize(), 28) << "the last request of the frame wins";
    EXPECT_EQ(Worker->GetFontSize(), 28);
    Frames(2);
    EXPECT_EQ(Screen->GetFontSize(), 28) << "the size the worker accepted";
    EXPECT_GT(Screen->GetCellSize().Y, Cell14.Y);
    EXPECT_EQ(Screen->GetTermSize(), FIntPoint(Width / Screen->GetCellSize().X, Height / Screen->GetCellSize().Y));

    Screen->AddFontSize(2);
    Screen->AddFontSize(2);
    Frames(2);
    EXPECT_EQ(Screen->GetFontSize(), 32) << "each request steps from the one before";
    Screen->AddFontSize(MAX_int32);
    Screen->AddFontSize(MIN_int32);
    EXPECT_EQ(Screen->GetPendingFontSizes(), TArray<int32>{MAX_int32}) << "a sum beyond the range is limited, not wrapped";
    Screen->SetFontSize(30);
    Frames(2);

    // A new pixel size applies the current size again, unless a size is pending.
    Frame(FIntPoint(300, 100));
    EXPECT_EQ(Screen->GetLastAppliedFontSize(), 30);

    // Scaling: switching to ScaleToViewport resends the last size at the widget's scale.
    Widget->SetCachedGeometryScale(2.0f);
    Screen->SetFontScalingMode(EQuorvinFontScalingMode::ScaleToViewport);
    EXPECT_EQ(Screen->GetFontScalingMode(), EQuorvinFontScalingMode::ScaleToViewport);
    EXPECT_FLOAT_EQ(Screen->GetLastAppliedFontScale(), 2.0f);
    ASSERT_TRUE(Worker->Step());
    EXPECT_GT(Worker->GetCellSize().Y, Screen->GetCellSize().Y) << "the worker drew the font at twice the size";

    // A new widget scale re-applies the current size in ScaleToViewport mode.
    Widget->SetCachedGeometryScale(1.5f);
    GFrameCounter.fetch_add(1);
    Screen->RootTick(1.0f / 60.0f, FIntPoint(300, 100), EQuorvinFontScalingMode::ScaleToViewport);
    EXPECT_FLOAT_EQ(Screen->GetLastAppliedFontScale(), 1.5f);
    EXPECT_EQ(Screen->GetLastAppliedFontSize(), 30);
    ASSERT_TRUE(Worker->Step());

    // A request pending when the pixel size and the widget's scale change is what gets sent: neither
    // change puts the current size after it.
    Screen->SetFontSize(24);
    Widget->SetCachedGeometryScale(1.25f);
    GFrameCounter.fetch_add(1);
    Screen->RootTick(1.0f / 60.0f, FIntPoint(320, 100), EQuorvinFontScalingMode::ScaleToViewport);
    EXPECT_EQ(Screen->GetLastAppliedFontSize(), 24);
    EXPECT_FLOAT_EQ(Screen->GetLastAppliedFontScale(), 1.25f);
    ASSERT_TRUE(Worker->Step());
}

// A font-size step starts from the newest request: a size sent and not yet confirmed by the
// worker, unless a theme staged after it brings a size of its own.
TEST_F(FQVRootScreenTest, AFontSizeStepStartsFromTheNewestRequest)
{
    Screen->SetTermTheme(ThemeRow(Screen, TEXT("Free")), true);
    Frames(3);
    ASSERT_EQ(Screen->GetFontSize(), 14);
    Screen->AddFontSize(4);
    TickOnly();
    Screen->AddFontSize(1);
    EXPECT_EQ(Screen->GetPendingFontSizes(), TArray<int32>{19}) << "from the size sent";
    TickOnly();
    FQuorvinTheme Theme = ThemeRow(Screen, TEXT("Free"));
    Theme.DefaultFontSize = 10;
    Screen->SetTermTheme(Theme, true);
    Screen->AddFontSize(1);
    EXPECT_EQ(Screen->GetPendingFontSizes(), TArray<int32>{11}) << "from the theme staged after it";
    Frames(3);
    EXPECT_EQ(Screen->GetFontSize(), 11);
}

TEST_F(FQVRootScreenTest, AResizeWhileAFontSizeStepIsOnItsWayKeepsTheStep)
{
    Screen->SetTermTheme(ThemeRow(Screen, TEXT("Free")), true);
    Frames(3);
    ASSERT_EQ(Screen->GetFontSize(), 14);
    // The step is sent but not applied when the window changes size: the new size keeps it.
    Screen->AddFontSize(2);
    TickOnly();
    ASSERT_TRUE(Screen->GetPendingFontSizes().IsEmpty()) << "the step went to the worker";
    const FIntPoint Resized(QVRootScreenTest::Width + 40, QVRootScreenTest::Height + 20);
    TickOnly(Resized);
    Frames(3, Resized);
    EXPECT_EQ(Screen->GetFontSize(), 16);
}

// A frame reads the worker's cell size, then takes the worker's notices. A font size the worker
// applies in between is taken with the frame's notices, yet the frame laid the terminal out with
// the cells before it: until a frame lays it out with the new cells its size is not settled, so
// nothing opens on a terminal about to change its size.
TEST_F(FQVRootScreenTest, AFontSizeAppliedAfterTheFrameReadTheCellsLeavesTheSizeUnsettled)
{
    Screen->SetTermTheme(ThemeRow(Screen, TEXT("Free")), true);
    Frames(3);
    ASSERT_TRUE(Screen->HasSettledTermSize());
    const FIntPoint Cell14 = Screen->GetCellSize();

    // A theme of the same cells, applied: its notice waits for the next frame.
    Screen->SetTermTheme(ThemeRow(Screen, TEXT("Free")), true);
    TickOnly();
    ASSERT_TRUE(Worker->Step());
    // The next frame sends a font size, reads the cells, and while it takes the theme's notice the
    // worker applies the size; the frame takes that notice too.
    Screen->SetFontSize(28);
    Screen->OnNextThemeChanged = [this] { ASSERT_TRUE(Worker->Step()); };
    TickOnly();
    ASSERT_FALSE(Screen->OnNextThemeChanged) << "the theme's notice was taken in that frame";
    ASSERT_FALSE(Worker->HasCommandsInFlight());
    ASSERT_FALSE(Worker->ConsumeFontSizeChanged(false)) << "the size's notice was taken in that frame";
    ASSERT_EQ(Screen->GetCellSize(), Cell14);
    ASSERT_NE(Worker->GetCellSize(), Cell14);
    EXPECT_FALSE(Screen->HasSettledTermSize());

    Frame();
    EXPECT_EQ(Screen->GetCellSize(), Worker->GetCellSize());
    EXPECT_TRUE(Screen->HasSettledTermSize());
}

TEST_F(FQVRootScreenTest, RootTickRunsItsStepsInOrder)
{
    AddChild(TEXT("C"), 0);
    UQVRecordingEffect* Effect = NewObject<UQVRecordingEffect>(Screen);
    Effect->Log = &Log;
    Effect->Init(Screen);
    Screen->AddEffectForTest(Effect);

    // Nothing ticks, renders or reaches the effects while the terminal has no cells.
    Frame();
    EXPECT_EQ(EventsText(), "") << "no cells yet";
    Log.Events.Empty();

    // The first frame with cells: notices first (theme, then font size), then the tree, then the
    // effects; the walks reach the screen's own hooks before the child's.
    Frame();
    EXPECT_EQ(EventsText(), "C.TermResize, Screen.ThemeChanged, C.ThemeChanged, Screen.FontSizeChanged, "
                            "C.FontSizeChanged, C.TickStart, C.Render, Effect.Tick");

    // The iteration after that frame drew the child and published a result; the next frame hands
    // it to the renderer with the effects that asked for a render. Its iteration resolves the
    // hover, whose notice the frame after forwards to the widget before the walks.
    Worker->EnqueueHoverPosition(FIntPoint(1, 0));
    Frame();
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Row(*Result(), 0, 6), "###...");
    EXPECT_TRUE(Screen->GetRenderer()->GetCurrentEffects().Contains(EQuorvinScreenEffect::Jitter));
    EXPECT_EQ(Screen->GetActiveEffects().Num(), 0) << "emptied by the renderer when it took the frame";
    Log.Events.Empty();
    Frame();
    EXPECT_EQ(EventsText(), "Widget.HoveredCellChanged, C.TickStart, Effect.Tick");
    EXPECT_EQ(Screen->GetHoveredCell().Glyph, 'A');

    // The statistics' frame times were measured.
    EXPECT_GE(FQVDebugStats::Load(Screen->DebugStats->AppTickTime), 0.0f);
    EXPECT_EQ(FQVDebugStats::Load(Screen->DebugStats->FontSize), Worker->GetFontSize());
}

// A frame in which no time passes (a host waiting for the terminal's image): a new host size still
// reaches the tree, which is laid out and draws what changed, but no tick hook, gadget or effect
// runs, so nothing that moves with time or counts frames moves on.
TEST_F(FQVRootScreenTest, ASettleTickLaysOutAndDrawsButTicksNothing)
{
    // The child sits 17 columns in, inside its parent's padding; the resize walk gives it the
    // whole terminal until the tree is laid out again.
    UQVRootTestChild* Parent = AddChild(TEXT("P"), 0);
    Parent->Width = 0;
    Parent->SetPadding(FQVIntMargin(17, 0, 0, 0));
    UQVRootTestChild* Child = NewObject<UQVRootTestChild>();
    Child->Log = &Log;
    Child->Label = TEXT("C");
    ASSERT_TRUE(Parent->AddScreenObject(Child));
    UQVRecordingEffect* Effect = NewObject<UQVRecordingEffect>(Screen);
    Effect->Log = &Log;
    Effect->Init(Screen);
    Screen->AddEffectForTest(Effect);
    Frames(3);
    ASSERT_EQ(Child->GetScreenRect(), FQVIntRect(17, 0, 20, 5));

    const auto SettleFrame = [this](FIntPoint Size)
    {
        GFrameCounter.fetch_add(1);
        Screen->RootSettleTick(Size, EQuorvinFontScalingMode::Fixed);
        ASSERT_TRUE(Worker->Step());
    };
    Log.Events.Empty();
    SettleFrame(FIntPoint(300, 100));
    EXPECT_EQ(EventsText(), "P.TermResize, C.TermResize, C.Render, P.Render");
    EXPECT_EQ(Child->GetScreenRect(), FQVIntRect(17, 0, 30, 5)) << "laid out in the new terminal";
    // The worker's notice of the font size applied for the new host size reaches the tree too.
    SettleFrame(FIntPoint(300, 100));
    EXPECT_TRUE(Log.Events.Contains(TEXT("C.FontSizeChanged")));
    Log.Events.Empty();
    SettleFrame(FIntPoint(300, 100));
    EXPECT_EQ(EventsText(), "") << "a still terminal: nothing ticks, nothing renders";
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Row(*Result(), 0, 30), std::string(17, '.') + "###" + std::string(10, '.')) << "the renderer took the frame drawn";

    Log.Events.Empty();
    Frame(FIntPoint(300, 100));
    EXPECT_EQ(EventsText(), "P.TickStart, C.TickStart, Effect.Tick") << "time passes again";
}

TEST_F(FQVRootScreenTest, AFrameOvertakenBeforeTheWorkerRanMakesTheWholeTreeRedraw)
{
    UQVRootTestChild* Child = AddChild(TEXT("C"), 0);
    Frames(3);
    Log.Events.Empty();
    Frame();
    EXPECT_FALSE(Log.Events.Contains(TEXT("C.Render"))) << "a clean child does not render";

    // Two frames submitted before the worker runs: the older frame's drawing is discarded, and
    // the worker asks the screen to draw everything again.
    Child->MarkRenderDirty();
    TickOnly();
    Child->MarkRenderDirty();
    Child->Row = 1;
    TickOnly();
    ASSERT_TRUE(Worker->Step());
    Log.Events.Empty();
    Frame();
    EXPECT_TRUE(Log.Events.Contains(TEXT("C.Render"))) << "forced although the child was clean";
    Frame();
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Row(*Result(), 1, 6), "###...");
}

TEST_F(FQVRootScreenTest, AnOpaqueFullScreenChildOccludesWhatLiesBehindItAtAnyTerminalWidth)
{
    UQVRootTestChild* Behind = AddChild(TEXT("B"), 0, 0);
    UQVRootTestChild* Front = AddChild(TEXT("F"), 1, 1);
    Front->SetBackgroundColor(FLinearColor::Red);
    // 20 columns, and 16: a power of two, the side of the occlusion tree's square.
    for (const int32 PixelWidth : {200, 160})
    {
        Frames(3, FIntPoint(PixelWidth, Height));
        ASSERT_EQ(Screen->GetTermWidth(), PixelWidth / 10);
        EXPECT_TRUE(Front->ShouldOccludeOthers());
        EXPECT_TRUE(Behind->IsSoftHidden()) << PixelWidth / 10 << " columns";
        EXPECT_FALSE(Front->IsSoftHidden());
    }
}

TEST_F(FQVRootScreenTest, PauseReleaseAndViewportResize)
{
    Frames(3);
    // Woken first: an idle stepped worker has paused itself already.
    Worker->Wake();
    ASSERT_FALSE(Worker->IsPauseRequested());
    Screen->OnTickPaused();
    EXPECT_TRUE(Worker->IsPauseRequested()) << "the pause walk pauses the worker";

    Screen->OnViewportResized();
    EXPECT_EQ(Screen->GetLastRenderMetrics(), FQVTermMetrics());

    // A finished image reaches the widget through the renderer's delegate, weakly bound.
    UQuorvinRenderer* Renderer = const_cast<UQuorvinRenderer*>(Screen->GetRenderer());
    UTextureRenderTarget2D* Image = NewObject<UTextureRenderTarget2D>();
    UMaterialInstanceDynamic* BackgroundBefore = Widget->GetWindowBackgroundDynMat();
    EXPECT_TRUE(Renderer->OnMasterScreenRenderedDelegate.ExecuteIfBound(Renderer, Image, true));
    EXPECT_NE(Widget->GetWindowBackgroundDynMat(), BackgroundBefore) << "the theme change reached the widget";
    // No image was published: the metrics are all -1 (one "cell"), and there are no atlas textures.
    EXPECT_FLOAT_EQ(FQVDebugStats::Load(Screen->DebugStats->TextureSizeMegabytes), 28.0f / 1048576.0f);

    Screen->ReleaseResources(true);
    EXPECT_FALSE(Screen->GetWorker().IsValid());
    EXPECT_EQ(Screen->GetHoveredCell().Glyph, FQuorvinCell().Glyph);
    Log.Events.Empty();
    Frame();
    EXPECT_EQ(Log.Events.Num(), 0) << "a released screen does nothing";
}

TEST_F(FQVRootScreenTest, RootLayerKeyIsTheKeyOfTheAncestorDirectlyBelowTheRootScreen)
{
    UQVRootTestChild* Top = AddChild(TEXT("Top"), 0, 3);
    UQVRootTestChild* Middle = NewObject<UQVRootTestChild>();
    UQVRootTestChild* Bottom = NewObject<UQVRootTestChild>();
    ASSERT_TRUE(Top->AddScreenObject(Middle, 5));
    ASSERT_TRUE(Middle->AddScreenObject(Bottom, 7));
    ASSERT_EQ(Top->GetLayerKey_(), 3);

    EXPECT_EQ(Top->GetRootLayerKey().Value, FQVLayerKey::NoKey);
    EXPECT_EQ(Middle->GetRootLayerKey().Value, 3);
    EXPECT_EQ(Bottom->GetRootLayerKey().Value, 3);
    EXPECT_EQ(Screen->GetRootLayerKey().Value, FQVLayerKey::NoKey);

    // The same tree without a root screen above it has no root layer key anywhere.
    ASSERT_TRUE(Screen->RemoveScreenObject(Top));
    EXPECT_EQ(Middle->GetRootLayerKey().Value, FQVLayerKey::NoKey);
    EXPECT_EQ(Bottom->GetRootLayerKey().Value, FQVLayerKey::NoKey);
}

TEST_F(FQVRootScreenTest, GlyphNamesResolveThroughTheThemesOverridesAndDrawAtFullBrightness)
{
    UDataTable* Overrides = StageGlyphOverrides(Screen);
    Frames(3);
    ASSERT_EQ(Screen->GetTermTheme().GlyphOverrides.Num(), 2);

    FQVScreenObjectLog Records;
    UQVRecordingScreenObject* Painter = NewObject<UQVRecordingScreenObject>();
    ASSERT_TRUE(Screen->AddScreenObject(Painter, 0));
    Painter->Log = &Records;
    FQuorvinStringStyle Dim;
    Dim.Brightness = 0.25f;
    Painter->SetCell_ByGlyphName(FName(TEXT("NOSUCHGLYPH")), Dim, FQVCoord(0, 0), 0, false);
    EXPECT_TRUE(Records.Payloads.IsEmpty()) << "a name no map knows draws nothing";
    Painter->SetCell_ByGlyphName(FName(TEXT("DIAMOND")), Dim, FQVCoord(1, 0), 0, false);
    Painter->SetCell('d', Dim, FQVCoord(2, 0), 0, false);
    ASSERT_EQ(Records.Payloads.Num(), 2);
    const auto CellOf = [&Records](int32 Index) {
        const FQVSetCellsPayload* Payload = dynamic_cast<const FQVSetCellsPayload*>(Records.Payloads[Index].Payload.Get());
        return Payload != nullptr && Payload->Cells.Num() == 1 ? Payload->Cells[0].Cell : FQuorvinCell();
    };
    EXPECT_EQ(CellOf(0).Glyph, 9670);
    EXPECT_FLOAT_EQ(CellOf(0).Brightness, 1.0f) << "a named glyph ignores the style's brightness";
    EXPECT_FLOAT_EQ(CellOf(1).Brightness, 0.25f) << "a glyph by code keeps it";
    Painter->Log = nullptr;
    Overrides->RemoveFromRoot();
}

TEST_F(FQVRootScreenTest, EachFrameMeasuresItsOwnTickFlushAndRenderTimes)
{
    AddChild(TEXT("C"), 0);
    Frames(3);
    // Times left from an earlier frame are replaced by this frame's, not added to.
    constexpr float Stale = 1.0e9f;
    FQVDebugStats::Store(Screen->DebugStats->AppTickTime, Stale);
    FQVDebugStats::Store(Screen->DebugStats->AppFlushTime, Stale);
    FQVDebugStats::Store(Screen->DebugStats->TermRenderTime, Stale);
    Frame();
    EXPECT_LT(FQVDebugStats::Load(Screen->DebugStats->AppTickTime), Stale);
    EXPECT_LT(FQVDebugStats::Load(Screen->DebugStats->AppFlushTime), Stale);
    EXPECT_LT(FQVDebugStats::Load(Screen->DebugStats->TermRenderTime), Stale);
}

TEST_F(FQVRootScreenTest, AHostAsLargeAsInt32AllowsStillRunsTheFrame)
{
    // The smallest cells the atlas gives on the largest host: the terminal's edge lies as far out
    // as a host can push it, and the frame (walks, occlusion tree, refused buffer size) still runs.
    FQuorvinTheme Tiny = ThemeRow(Screen, TEXT("Default"));
    Tiny.ForcedCellSize = FIntPoint(1, 1);
    Screen->SetTermTheme(Tiny, true);
    UQVRootTestChild* Child = AddChild(TEXT("C"), 0);
    Child->SetBackgroundColor(FLinearColor::Red);
    const FIntPoint Huge(MAX_int32, MAX_int32);
    Frames(3, Huge);
    const FIntPoint Cell = Screen->GetCellSize();
    ASSERT_GT(Cell.X, 0);
    ASSERT_EQ(Screen->GetTermSize(), FIntPoint(MAX_int32 / Cell.X, MAX_int32 / Cell.Y));
    EXPECT_EQ(Child->GetScreenRect(), FQVIntRect(0, 0, MAX_int32 / Cell.X, MAX_int32 / Cell.Y));
    EXPECT_FALSE(Child->IsSoftHidden());
}

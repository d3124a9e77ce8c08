// The root screen's effect switches, special screen modes, flips, render products and applets, and
// the applet base: opening by command line, argument filters, closing.

#include "Effects/QuorvinEffect.h"
#include "RootScreenTestFixture.h"

using namespace QVRootScreenTest;

namespace
{
// Maps each effect to its Type so tests can compare ordered lists of effects; a null entry becomes
// END, so a missing effect shows up as a distinct value in the failure output instead of being
// dereferenced.
TArray<EQuorvinScreenEffect> Types(const TArray<UQuorvinEffect*>& Effects)
{
    TArray<EQuorvinScreenEffect> Result;
    for (const UQuorvinEffect* Effect : Effects)
    {
        Result.Add(Effect != nullptr ? Effect->Type : EQuorvinScreenEffect::END);
    }
    return Result;
}

// Builds a key event for InKey in which only the left Ctrl flag follows bCtrl; the remaining
// constructor arguments are passed as they stand.
FQVKeyEvent Key(const FKey& InKey, bool bCtrl)
{
    FQVModifierKeys Modifiers;
    Modifiers.bLeftCtrl = bCtrl;
    return FQVKeyEvent(InKey, 0, 0, false, Modifiers);
}

// True exactly when a call to UQuorvinApp::Open with these argument types compiles, so the asserts
// below check the overload set at compile time without opening anything.
template <typename... TArgs>
constexpr bool CanOpenWith = requires(TArgs... Args) { UQuorvinApp::Open(Args...); };

// Every opening of an applet knows its terminal, whose waiting start-up applets it opens first so
// that they lie beneath the new one: no public form opens an applet without a terminal.
static_assert(!CanOpenWith<TSubclassOf<UQuorvinApp>, TArray<FString>>);
static_assert(!CanOpenWith<TSubclassOf<UQuorvinApp>, FString>);
// The widget-first forms compile with either an argument array or a single command-line string.
static_assert(CanOpenWith<TWeakObjectPtr<UQuorvinWidget>, TSubclassOf<UQuorvinApp>, TArray<FString>>);
static_assert(CanOpenWith<TWeakObjectPtr<UQuorvinWidget>, TSubclassOf<UQuorvinApp>, FString>);
} // namespace

// Each switch goes through the same sequence: on twice, off, then off again after its render
// request was erased. After each step the test checks the effect count, class, type, owner, theme
// flag and render request.
TEST_F(FQVRootScreenTest, EffectSwitchesCreateOnceDropAndRecordTheChange)
{
    using FSwitch = void (*)(UQuorvinScreen*, bool);
    struct FCase
    {
        FSwitch Switch;
        EQuorvinScreenEffect Type;
        UClass* Class;
        // Pointer to the bool in FQuorvinEffectsOptions that this switch must mirror; it is read
        // through .* on the screen's current theme.
        bool FQuorvinEffectsOptions::*ThemeSwitch;
    };
    const FCase Cases[] = {
        {[](UQuorvinScreen* S, bool b) { S->SetStaticActive(b); }, EQuorvinScreenEffect::Static, UQVStaticEffect::StaticClass(), &FQuorvinEffectsOptions::bEnableStaticEffect},
        {[](UQuorvinScreen* S, bool b) { S->SetGlowActive(b); }, EQuorvinScreenEffect::Glow, UQVGlowEffect::StaticClass(), &FQuorvinEffectsOptions::bEnableGlowEffect},
        {[](UQuorvinScreen* S, bool b) { S->SetAfterimageActive(b); }, EQuorvinScreenEffect::Afterimage, UQVAfterimageEffect::StaticClass(), &FQuorvinEffectsOptions::bEnableAfterimageEffect},
        {[](UQuorvinScreen* S, bool b) { S->SetJitterActive(b); }, EQuorvinScreenEffect::Jitter, UQVJitterEffect::StaticClass(), &FQuorvinEffectsOptions::bEnableJitterEffect},
        {[](UQuorvinScreen* S, bool b) { S->SetScanLinesActive(b); }, EQuorvinScreenEffect::Scanlines, UQVScanLinesEffect::StaticClass(), &FQuorvinEffectsOptions::bEnableScanLinesEffect},
        {[](UQuorvinScreen* S, bool b) { S->SetBarrelDistortionActive(b); }, EQuorvinScreenEffect::BarrelDistortion, UQVBarrelDistortionEffect::StaticClass(), &FQuorvinEffectsOptions::bEnableBarrelDistortionEffect},
        {[](UQuorvinScreen* S, bool b) { S->SetRollActive(b); }, EQuorvinScreenEffect::Roll, UQVRollEffect::StaticClass(), &FQuorvinEffectsOptions::bEnableRollEffect},
        {[](UQuorvinScreen* S, bool b) { S->SetFlickerActive(b); }, EQuorvinScreenEffect::Flicker, UQVFlickerEffect::StaticClass(), &FQuorvinEffectsOptions::bEnableFlickerEffect},
    };
    for (const FCase& Case : Cases)
    {
        // Tags any failure with the case's enum value as an integer, so the log shows which switch
        // failed.
        SCOPED_TRACE(static_cast<int32>(Case.Type));
        Case.Switch(Screen, true);
        // The repeated switch-on must leave exactly one effect, which the assert below checks.
        Case.Switch(Screen, true);
        ASSERT_EQ(Screen->GetEffects().Num(), 1) << "a second switch-on creates nothing";
        UQuorvinEffect* Effect = Screen->GetEffects()[0];
        EXPECT_EQ(Effect->GetClass(), Case.Class);
        EXPECT_EQ(Effect->Type, Case.Type) << "set by the class's own initialisation";
        EXPECT_EQ(Effect->ParentScreen.Get(), Screen);
        EXPECT_EQ(Effect->GetOuter(), Screen);
        EXPECT_TRUE(Screen->GetTermTheme().EffectsOptions.*Case.ThemeSwitch);
        EXPECT_TRUE(Screen->GetActiveEffects().Contains(Case.Type));

        Case.Switch(Screen, false);
        EXPECT_EQ(Screen->GetEffects().Num(), 0);
        EXPECT_FALSE(Screen->GetTermTheme().EffectsOptions.*Case.ThemeSwitch);

        // Off without an effect: only the switch and the render request.
        const_cast<TSet<EQuorvinScreenEffect>&>(Screen->GetActiveEffects()).Empty();
        Case.Switch(Screen, false);
        EXPECT_TRUE(Screen->GetActiveEffects().Contains(Case.Type));
    }
    // Every case ended switched off, so no effect is left behind.
    EXPECT_EQ(Screen->GetStaticEffect(), nullptr);

    // An effect reads its screen's current theme.
    Screen->SetFlickerActive(true);
    // Comparing addresses shows the effect returns a reference to the screen's own theme, not a
    // copy of it.
    const FQuorvinTheme* Seen = &Screen->GetFlickerEffect()->GetTermTheme();
    EXPECT_EQ(Seen, &Screen->GetTermTheme());
    Screen->SetFlickerActive(false);
    CollectGarbage();
}

TEST_F(FQVRootScreenTest, AConfirmedThemeSetsEveryEffectSwitchInItsOrder)
{
    // The initial theme is confirmed first, so the theme staged below is the only one in flight.
    Frames(3);
    FQuorvinTheme Theme = Screen->GetTermTheme();
    // Theme was copied before Glow was switched on, so confirming it turns Glow off again while
    // adding Static and Flicker.
    Screen->SetGlowActive(true);
    Theme.EffectsOptions.bEnableFlickerEffect = true;
    Theme.EffectsOptions.bEnableStaticEffect = true;
    Screen->SetTermTheme(Theme, true);
    EXPECT_EQ(Types(Screen->GetEffects()), (TArray<EQuorvinScreenEffect>{EQuorvinScreenEffect::Glow})) << "not before confirmation";
    Frames(2);
    // The effects come in the screen's fixed switch order, not in the order the flags were set:
    // Flicker was set first, yet Static comes before it.
    EXPECT_EQ(Types(Screen->GetEffects()), (TArray<EQuorvinScreenEffect>{EQuorvinScreenEffect::Static, EQuorvinScreenEffect::Flicker}));
    EXPECT_NE(Screen->GetStaticEffect(), nullptr);
    EXPECT_EQ(Screen->GetGlowEffect(), nullptr);

    // Options set directly take effect without a theme change.
    FQuorvinEffectsOptions Options;
    Options.bEnableRollEffect = true;
    Options.bEnableJitterEffect = true;
    Screen->SetEffectsOptions(Options);
    // The test expects only Roll and Jitter in a default-built options struct, so Static and
    // Flicker are removed; Jitter again precedes Roll.
    EXPECT_EQ(Types(Screen->GetEffects()), (TArray<EQuorvinScreenEffect>{EQuorvinScreenEffect::Jitter, EQuorvinScreenEffect::Roll}));
    EXPECT_TRUE(Screen->GetTermTheme().EffectsOptions.bEnableRollEffect);

    // The rolling effect asks for a render every frame; the renderer takes the request with the frame.
    AddChild(TEXT("C"), 0);
    Frames(2);
    EXPECT_TRUE(Screen->GetRenderer()->GetCurrentEffects().Contains(EQuorvinScreenEffect::Roll));
}

TEST_F(FQVRootScreenTest, ReverseVideoAndFlips)
{
    struct FCase
    {
        EQuorvinSpecialScreenMode Start;
        EQuorvinSpecialScreenMode AfterOne;
        EQuorvinSpecialScreenMode AfterTwo;
    };
    // Each case toggles twice from its start mode, so the toggle is checked in both directions and
    // returns to where it began.
    for (const FCase& Case : {FCase{EQuorvinSpecialScreenMode::None, EQuorvinSpecialScreenMode::ReverseVideo, EQuorvinSpecialScreenMode::None},
                              FCase{EQuorvinSpecialScreenMode::ReverseVideo, EQuorvinSpecialScreenMode::None, EQuorvinSpecialScreenMode::ReverseVideo}})
    {
        Screen->SetSpecialScreenMode(Case.Start);
        Screen->ToggleReverseVideo();
        EXPECT_EQ(Screen->GetSpecialScreenMode(), Case.AfterOne);
        Screen->ToggleReverseVideo();
        EXPECT_EQ(Screen->GetSpecialScreenMode(), Case.AfterTwo);
    }
    // The second case ended on ReverseVideo; switching it off explicitly returns the screen to
    // None.
    Screen->SetReverseVideoActive(false);
    EXPECT_EQ(Screen->GetSpecialScreenMode(), EQuorvinSpecialScreenMode::None);

    // The worker gets the mode: it composites the whole screen again and publishes a new frame,
    // although nothing was drawn.
    AddChild(TEXT("C"), 0);
    Frames(4);
    // Baseline count, taken once the screen has settled after the child was drawn.
    const int32 Taken = Screen->GetRenderer()->GetNumFrameResultsTaken();
    Frames(2);
    ASSERT_EQ(Screen->GetRenderer()->GetNumFrameResultsTaken(), Taken) << "idle";
    Screen->SetReverseVideoActive(true);
    Frames(2);
    // Exactly one more result, caused only by the mode change.
    EXPECT_EQ(Screen->GetRenderer()->GetNumFrameResultsTaken(), Taken + 1);

    // Without a worker only the mode is stored.
    Screen->ReleaseResources(true);
    Screen->SetSpecialScreenMode(EQuorvinSpecialScreenMode::None);
    EXPECT_EQ(Screen->GetSpecialScreenMode(), EQuorvinSpecialScreenMode::None);

    // Each flip toggles its own bool in the theme. Two horizontal flips return it to false, and
    // the vertical flag is unaffected by them.
    Screen->FlipScreenHorizontal();
    EXPECT_TRUE(Screen->GetTermTheme().bFlipScreenHorizontal);
    EXPECT_FALSE(Screen->GetTermTheme().bFlipScreenVertical);
    Screen->FlipScreenHorizontal();
    Screen->FlipScreenVertical();
    EXPECT_FALSE(Screen->GetTermTheme().bFlipScreenHorizontal);
    EXPECT_TRUE(Screen->GetTermTheme().bFlipScreenVertical);
}

TEST_F(FQVRootScreenTest, RenderProductRequestsReachTheRenderer)
{
    const UQuorvinRenderer* Renderer = Screen->GetRenderer();
    // The fixture's renderer starts with exactly two requested products, MasterScreen and
    // Rectangles.
    EXPECT_EQ(Renderer->RequestedRenderProducts.Num(), 2);
    EXPECT_TRUE(Renderer->RequestedRenderProducts.Contains(EQVRenderProduct::MasterScreen));
    EXPECT_TRUE(Renderer->RequestedRenderProducts.Contains(EQVRenderProduct::Rectangles));
    // Adding and removing pass straight to the renderer's set and are visible without running a
    // frame.
    Screen->AddRequestedRenderProduct(EQVRenderProduct::Glow);
    Screen->RemoveRequestedRenderProduct(EQVRenderProduct::Rectangles);
    EXPECT_TRUE(Renderer->RequestedRenderProducts.Contains(EQVRenderProduct::Glow));
    EXPECT_FALSE(Renderer->RequestedRenderProducts.Contains(EQVRenderProduct::Rectangles));

    // A screen that was never initialised has no renderer: the requests are dropped.
    UQuorvinScreen* Bare = NewObject<UQuorvinScreen>();
    Bare->AddRequestedRenderProduct(EQVRenderProduct::Glow);
    EXPECT_EQ(Bare->GetRenderer(), nullptr);
    EXPECT_EQ(Bare->GetMasterScreenTexture(), nullptr);
}

TEST_F(FQVRootScreenTest, AppletOpenedByCommandLineAppliesItsFiltersInTheNamedOrder)
{
    UQVRootTestChild* Reference = AddChild(TEXT("Ref"), 0);
    Frames(3);
    ASSERT_TRUE(Reference->IsVisible(true));

    // The name is upper case and surrounded by runs of blanks; the arguments come back as two
    // clean words.
    UQuorvinApp* Opened = Screen->OpenAppletCmd(TEXT("  PAINT   raisered  halvered "));
    UQVPaintApp* App = Cast<UQVPaintApp>(Opened);
    ASSERT_NE(App, nullptr) << "command names compare without regard to case; blanks collapse";
    EXPECT_EQ(App->GetCmdLineArgs(), (TArray<FString>{TEXT("raisered"), TEXT("halvered")}));
    EXPECT_TRUE(Reference->IsHidden()) << "the screen's other children were hidden";
    EXPECT_EQ(App->GetParentScreenObject(), Screen);
    EXPECT_EQ(Widget->GetFocusedScreenObject(), App);
    EXPECT_EQ(Widget->LastTitle, TEXT("paint"));
    ASSERT_EQ(App->GetFilters().Num(), 2);
    // Filters are kept newest first: halvered is named last, so it is at index 0.
    EXPECT_EQ(App->GetFilters()[0]->GetClass(), UQVHalveRedFilter::StaticClass()) << "the newest filter first";

    // Red 0.2 raised first (0.7), then halved: 0.35. The other order would give 0.6.
    Frames(3);
    ASSERT_NE(Result(), nullptr);
    // Row 1 over six columns holds the applet's four painted cells.
    EXPECT_EQ(Row(*Result(), 1, 6), "####..");
    // The reference child is given the unfiltered colour 0.35 and a width of one column, so the
    // comparison below can check the filtered applet cell against a known value.
    Reference->BG = FLinearColor(0.35f, 0.0f, 0.0f, 1.0f);
    Reference->Width = 1;
    Reference->Show();
    Frames(3);
    ASSERT_NE(Result(), nullptr);
    // Equal red channels in the applet's cell and the reference's cell confirm that the filters
    // ran in the named order.
    EXPECT_EQ(BackgroundAt(*Result(), 0, 1).R, BackgroundAt(*Result(), 0, 0).R);

    // The arguments were processed once, at initialisation.
    App->SetCmdLineArgs({TEXT("raisered")});
    Frames(1);
    EXPECT_EQ(App->GetFilters().Num(), 2);
}

TEST_F(FQVRootScreenTest, OpeningFailsQuietlyForUnknownNamesAndNonApplets)
{
    AddChild(TEXT("C"), 0);
    Frames(3);
    // A snapshot of the children, used to prove that every failed open below leaves the tree as it
    // was.
    TArray<UQuorvinScreenObject*> Before = Screen->GetChildScreenObjects();
    EXPECT_EQ(Screen->OpenAppletCmd(TEXT("nosuch raisered")), nullptr);
    EXPECT_EQ(Screen->OpenAppletCmd(TEXT("   ")), nullptr);
    EXPECT_EQ(Screen->OpenApplet(nullptr, TEXT("x")), nullptr);
    // A TSubclassOf built from a class that is not an applet.
    EXPECT_EQ(UQuorvinApp::Open(Widget, TSubclassOf<UQuorvinApp>(UQuorvinScreen::StaticClass()), FString()), nullptr)
        << "a class that is not an applet";
    EXPECT_EQ(UQuorvinApp::Open(nullptr, "paint"), nullptr) << "no widget";
    EXPECT_EQ(Screen->OpenAppletCmd(TEXT("quitter")), nullptr) << "an applet that closed itself while it was initialised";
    EXPECT_EQ(Screen->GetChildScreenObjects(), Before);
    EXPECT_TRUE(Before[0]->IsVisible(true)) << "nothing was hidden, or it was shown again";
    EXPECT_FALSE(Screen->ScreenIsEmpty());

    // Registry: named applet classes only.
    EXPECT_EQ(Widget->GetTerminalAppClass(FName(TEXT("Paint"))), UQVPaintApp::StaticClass());
    EXPECT_EQ(Widget->GetTerminalAppClass(NAME_None), nullptr);
    // UQVUnnamedApp has no registry name, but opening it by class still works. The double blank in
    // "a  b" collapses, giving two arguments.
    UQuorvinApp* Unnamed = UQuorvinApp::Open(Widget, TSubclassOf<UQuorvinApp>(UQVUnnamedApp::StaticClass()), TEXT("a  b"));
    ASSERT_NE(Unnamed, nullptr);
    EXPECT_EQ(Unnamed->GetCmdLineArgs(), (TArray<FString>{TEXT("a"), TEXT("b")}));
    // With no registered name, the title is the text of an unset FName.
    EXPECT_EQ(Unnamed->GetWindowTitle(), TEXT("None"));
    EXPECT_EQ(Unnamed->GetParentScreenObject(), nullptr) << "opened, not placed";
    EXPECT_EQ(Unnamed->GetAppName(), TEXT("Quorvin Applet"));
    EXPECT_EQ(Unnamed->GetAppDescription(), TEXT("An Quorvin terminal applet."));

    // Arguments processed without a widget add nothing.
    UQuorvinApp* Detached = UQuorvinApp::Open(Widget, TSubclassOf<UQuorvinApp>(UQVPaintApp::StaticClass()), TEXT("raisered"));
    Cast<UQVPaintApp>(Detached)->SetCmdLineArgs({TEXT("raisered")});
    EXPECT_EQ(Detached->GetFilters().Num(), 0);
}

TEST_F(FQVRootScreenTest, CtrlCClosesTheAppletForGood)
{
    UQVPaintApp* App = Cast<UQVPaintApp>(Screen->OpenApplet(UQVPaintApp::StaticClass(), FString()));
    ASSERT_NE(App, nullptr);
    // Frames let the applet draw and take focus before any keys are sent.
    Frames(3);
    EXPECT_FALSE(App->PressKey(Key(EKeys::C, false))) << "C without Ctrl is not handled";
    // Ctrl combined with a key other than C is not handled either.
    EXPECT_FALSE(App->PressKey(Key(EKeys::X, true)));
    EXPECT_FALSE(App->IsDead());

    // Ctrl+C is handled: it closes the applet once, marks it dead and detaches it from the screen.
    EXPECT_TRUE(App->PressKey(Key(EKeys::C, true)));
    EXPECT_EQ(App->NumClosed, 1);
    EXPECT_TRUE(App->IsDead());
    EXPECT_EQ(App->GetParentScreenObject(), nullptr);
    EXPECT_TRUE(Screen->ScreenIsEmpty());
    EXPECT_FALSE(Screen->AddScreenObject(App, 0, true)) << "a dead applet is not added again";
    EXPECT_TRUE(Screen->ScreenIsEmpty());

    // The weak pointer keeps nothing alive. The frames let the worker and the renderer drop their
    // references before collection runs.
    TWeakObjectPtr<UQVPaintApp> Weak(App);
    Frames(2);
    CollectGarbage();
    EXPECT_FALSE(Weak.IsValid()) << "nothing holds a closed applet";
}

TEST_F(FQVRootScreenTest, FocusGoesToTheFrontmostVisibleChildAndMouseMovesReachTheWorker)
{
    // Both applets are opened unplaced, then added with layer keys 0 and 5; the higher key puts
    // Front in front.
    UQVPaintApp* Back = Cast<UQVPaintApp>(UQuorvinApp::Open(Widget, TSubclassOf<UQuorvinApp>(UQVPaintApp::StaticClass()), FString()));
    UQVPaintApp* Front = Cast<UQVPaintApp>(UQuorvinApp::Open(Widget, TSubclassOf<UQuorvinApp>(UQVPaintApp::StaticClass()), FString()));
    ASSERT_TRUE(Screen->AddScreenObject(Back, 0));
    ASSERT_TRUE(Screen->AddScreenObject(Front, 5));
    Front->Hide();
    Screen->Focus();
    EXPECT_EQ(Widget->GetFocusedScreenObject(), Back) << "the frontmost child is hidden";
    Front->Show();
    Screen->Focus();
    EXPECT_EQ(Widget->GetFocusedScreenObject(), Front);

    Frames(3);
    // The hover at column 2, row 1 is resolved by the worker, so its cell arrives only after the
    // following frames.
    EXPECT_TRUE(Screen->MoveMouse(FIntPoint(2, 1))) << "handled";
    Frames(2);
    // 'P' is the glyph the applet paints at that cell.
    EXPECT_EQ(Screen->GetHoveredCell().Glyph, 'P');
    // A resize forgets the hovered position, although the applet paints the same cell again.
    Frames(3, FIntPoint(300, 100));
    EXPECT_NE(Screen->GetHoveredCell().Glyph, 'P');
    EXPECT_TRUE(Screen->MoveMouse(FIntPoint(2, 1)));
    Frames(2, FIntPoint(300, 100));
    ASSERT_EQ(Screen->GetHoveredCell().Glyph, 'P');
    // Clearing the hover also drops the resolved cell after the next frames.
    Screen->ClearMouseHover();
    Frames(2, FIntPoint(300, 100));
    EXPECT_NE(Screen->GetHoveredCell().Glyph, 'P');
}

// The terminal widget's keyboard: the order in which a key press is offered (Blueprint hook,
// focused object, hotkeys), the hotkey table, frame-at-a-time steps, clipboard paste, characters
// and key releases.

#include "Logging/LogCapture.h"
#include "WidgetInputFixture.h"

#include <functional>

namespace
{
// Fixture for the keyboard tests: the widget fixture plus one object that holds the keyboard, so
// each test can see what reached the focused object and what the widget kept.
class FQVWidgetKeysTest : public FQVWidgetInputTest
{
protected:
    // Runs before every test, and again inside the hotkey table's loop for each case after the
    // first.
    void SetUp() override
    {
        FQVWidgetInputTest::SetUp();
        // The object is named F, which is the prefix the tests match in its logged events, such as
        // "F.OnKeyDown".
        Focused = AddObject<UQVPasteRecordingObject>(Screen, TEXT("F"), 0, 0, 5, 2);
        ASSERT_TRUE(Focused->Focus());
        // Setting focus can log events, so the log is cleared here and every count below starts at
        // zero.
        Log.Events.Empty();
    }

    UQVPasteRecordingObject* Focused = nullptr;
};
} // namespace

// Each case is pressed with left and then right modifiers, each time on a fresh fixture; it checks
// the return value, the case's own effect, and that the focused object saw the key once.
TEST_F(FQVWidgetKeysTest, HotkeysActAndCountAsHandled)
{
    // Done is checked after the press, so a case whose only check is the return value (Ctrl+Alt+W,
    // Ctrl+Alt+Q, Ctrl+Alt+Shift+F5) uses a predicate that always passes.
    struct FCase
    {
        const TCHAR* Name;
        FKey Key;
        bool bCtrl, bAlt, bShift;
        bool bHandled;
        std::function<bool()> Done;
    };
    // Read once, before any case runs. The Up and Down cases expect exactly one step from it on a
    // new fixture, so each fresh screen must start at this same size.
    const int32 FontSize = Screen->GetFontSize();
    // The rows with bHandled false are near misses of real hotkeys: an extra Shift (N, F5), a
    // missing Shift (Up), or only one of Ctrl and Alt (F1).
    const TArray<FCase> Cases = {
        {TEXT("Ctrl+Alt+N"), EKeys::N, true, true, false, true,
         [this]() { return Widget->Events.Contains(TEXT("OpenTerminalInNewWindow")); }},
        {TEXT("Ctrl+Alt+Shift+N"), EKeys::N, true, true, true, false,
         [this]() { return !Widget->Events.Contains(TEXT("OpenTerminalInNewWindow")); }},
        {TEXT("Ctrl+Alt+D"), EKeys::D, true, true, false, true,
         [this]() { return Widget->Events.Contains(TEXT("ShowDebug")); }},
        {TEXT("Ctrl+Alt+W"), EKeys::W, true, true, false, true, []() { return true; }},
        {TEXT("Ctrl+Alt+F1"), EKeys::F1, true, true, false, true,
         [this]() { return QVLogUtils::bFoo && ScreenMessages().Contains(TEXT("bFoo TRUE")); }},
        {TEXT("Ctrl+Alt+F2"), EKeys::F2, true, true, false, true,
         [this]() { return QVLogUtils::bBar && ScreenMessages().Contains(TEXT("bBar TRUE")); }},
        {TEXT("Ctrl+Alt+F3"), EKeys::F3, true, true, false, true,
         [this]() { return QVLogUtils::bBaz && ScreenMessages().Contains(TEXT("bBaz TRUE")); }},
        {TEXT("Ctrl+Alt+F9"), EKeys::F9, true, true, false, true,
         [this]() { return Screen->GetSpecialScreenMode() == EQuorvinSpecialScreenMode::ReverseVideo; }},
        {TEXT("Ctrl+Alt+F10"), EKeys::F10, true, true, false, true,
         [this]() { return Screen->GetTermTheme().bFlipScreenHorizontal; }},
        {TEXT("Ctrl+Alt+F11"), EKeys::F11, true, true, false, true,
         [this]() { return Screen->GetTermTheme().bFlipScreenVertical; }},
        // An X server takes Ctrl+Alt+F1..F12; with Shift the same keys reach the program and act alike.
        {TEXT("Ctrl+Alt+Shift+F9"), EKeys::F9, true, true, true, true,
         [this]() { return Screen->GetSpecialScreenMode() == EQuorvinSpecialScreenMode::ReverseVideo; }},
        {TEXT("Ctrl+Alt+Shift+F10"), EKeys::F10, true, true, true, true,
         [this]() { return Screen->GetTermTheme().bFlipScreenHorizontal; }},
        {TEXT("Ctrl+Alt+Shift+F11"), EKeys::F11, true, true, true, true,
         [this]() { return Screen->GetTermTheme().bFlipScreenVertical; }},
        {TEXT("Ctrl+Alt+Shift+F12"), EKeys::F12, true, true, true, true, [this]() { return Widget->IsFrameAtATime(); }},
        {TEXT("Ctrl+Alt+Shift+F2"), EKeys::F2, true, true, true, true, [this]() { return QVLogUtils::bBar.load(); }},
        {TEXT("Ctrl+Alt+Shift+F5"), EKeys::F5, true, true, true, false, []() { return true; }},
        {TEXT("Ctrl+Alt+F12"), EKeys::F12, true, true, false, true,
         [this]() {
             return Widget->IsFrameAtATime() && ScreenMessages().Contains(TEXT("FRAME AT A TIME MODE ACTIVATED"));
         }},
        {TEXT("Ctrl+Alt+Shift+Up"), EKeys::Up, true, true, true, true,
         [this, FontSize]() { return Screen->GetPendingFontSizes() == TArray<int32>{FontSize + 1}; }},
        {TEXT("Ctrl+Alt+Shift+Down"), EKeys::Down, true, true, true, true,
         [this, FontSize]() { return Screen->GetPendingFontSizes() == TArray<int32>{FontSize - 1}; }},
        {TEXT("Ctrl+Alt+Up"), EKeys::Up, true, true, false, false,
         [this]() { return Screen->GetPendingFontSizes().IsEmpty(); }},
        {TEXT("Ctrl+F1"), EKeys::F1, true, false, false, false, []() { return !QVLogUtils::bFoo; }},
        {TEXT("Alt+F1"), EKeys::F1, false, true, false, false, []() { return !QVLogUtils::bFoo; }},
        {TEXT("Ctrl+Alt+Q"), EKeys::Q, true, true, false, false, []() { return true; }},
        {TEXT("Escape"), EKeys::Escape, false, false, false, true,
         [this]() { return EventsWith(TEXT("ExtraOnEndUseTerminal")).Num() == 1; }},
        {TEXT("Ctrl+Shift+Escape"), EKeys::Escape, true, false, true, true,
         [this]() { return EventsWith(TEXT("ExtraOnEndUseTerminal")).Num() == 1; }},
    };
    // The first pass uses the fixture googletest already set up. Every later pass rebuilds it,
    // because the flags toggle. For example, Ctrl+Alt+F1 turns bFoo on, so without a reset the
    // right-modifier run would turn it off again, and Ctrl+F1's check of !bFoo would see leftover
    // state.
    bool bFresh = true;
    for (const FCase& Case : Cases)
    {
        for (const bool bRight : {false, true})
        {
            // The trace reads, for example, "Ctrl+Alt+F1, right modifiers".
            SCOPED_TRACE(TCHAR_TO_UTF8(*FString::Printf(TEXT("%s, %s modifiers"), Case.Name, bRight ? TEXT("right") : TEXT("left"))));
            if (!bFresh)
            {
                TearDown();
                SetUp();
            }
            bFresh = false;
            EXPECT_EQ(KeyDown(Case.Key, Mods(Case.bCtrl, Case.bAlt, Case.bShift, bRight)), Case.bHandled);
            EXPECT_TRUE(Case.Done());
            // This holds for handled and unhandled keys alike: F does not take keys by default, so
            // it is offered each key once and the key then goes on to the hotkeys.
            EXPECT_EQ(EventsWith(TEXT("F.OnKeyDown")).Num(), 1) << "the focused object was offered the key first";
        }
    }
}

// Key repeat presses the font-size hotkeys faster than the worker answers: each press is one step
// from the size asked for last, in the same frame or in the next while the worker has not run. Once
// the worker has answered, a step starts from the size it accepted (here the theme's forced cell
// size makes it keep its own).
TEST_F(FQVWidgetKeysTest, EachFontSizeHotkeyPressIsOneStep)
{
    const FModifierKeysState CtrlAltShift = Mods(true, true, true);
    // Moves the global frame counter on and ticks only the root screen. Sizes asked for are sent,
    // but the worker never runs, so none is answered.
    const auto TickWithoutWorker = [this]
    {
        GFrameCounter.fetch_add(1);
        Screen->RootTick(1.0f / 60.0f, FIntPoint(QVRootScreenTest::Width, QVRootScreenTest::Height), EQuorvinFontScalingMode::Fixed);
    };
    const int32 Start = Screen->GetFontSize();
    EXPECT_TRUE(KeyDown(EKeys::Up, CtrlAltShift));
    EXPECT_TRUE(KeyDown(EKeys::Up, CtrlAltShift));
    // The second press steps from the first press's request (Start + 1), not from the current font
    // size.
    EXPECT_EQ(Screen->GetPendingFontSizes(), (TArray<int32>{Start + 1, Start + 2})) << "two presses in one frame";
    TickWithoutWorker();
    // The tick sends the last size asked for, Start + 2.
    EXPECT_EQ(Screen->GetLastAppliedFontSize(), Start + 2);
    EXPECT_TRUE(KeyDown(EKeys::Up, CtrlAltShift));
    // The tick emptied the pending list, yet the step is counted from Start + 2, which was sent
    // but not yet answered.
    EXPECT_EQ(Screen->GetPendingFontSizes(), TArray<int32>{Start + 3}) << "a press while the worker has not applied the last";
    TickWithoutWorker();
    EXPECT_TRUE(KeyDown(EKeys::Down, CtrlAltShift));
    EXPECT_EQ(Screen->GetPendingFontSizes(), TArray<int32>{Start + 2});

    // Full frames let the worker take the request and answer.
    for (int32 Frame = 0; Frame < 3; ++Frame)
    {
        TermFrame();
    }
    ASSERT_TRUE(Screen->GetPendingFontSizes().IsEmpty());
    EXPECT_EQ(Screen->GetLastAppliedFontSize(), Start + 2);
    // The theme forces the cell size, so the worker may keep a size other than Start + 2; the
    // screen adopts whatever it accepted.
    const int32 Accepted = Worker->GetFontSize();
    EXPECT_EQ(Screen->GetFontSize(), Accepted);
    EXPECT_TRUE(KeyDown(EKeys::Down, CtrlAltShift));
    EXPECT_EQ(Screen->GetPendingFontSizes(), TArray<int32>{Accepted - 1}) << "a step from the size the worker accepted";
}

// Two presses of the same hotkey leave each flag off. The on-screen list is newest first, so the
// F12 lines come before the F1 lines.
TEST_F(FQVWidgetKeysTest, ToggledFlagsReportTheirNewState)
{
    const FModifierKeysState CtrlAlt = Mods(true, true, false);
    KeyDown(EKeys::F1, CtrlAlt);
    KeyDown(EKeys::F1, CtrlAlt);
    EXPECT_FALSE(QVLogUtils::bFoo);
    KeyDown(EKeys::F12, CtrlAlt);
    KeyDown(EKeys::F12, CtrlAlt);
    EXPECT_FALSE(Widget->IsFrameAtATime());
    EXPECT_EQ(ScreenMessages(), Strings({TEXT("FRAME AT A TIME MODE DEACTIVATED"), TEXT("FRAME AT A TIME MODE ACTIVATED"),
                                         TEXT("bFoo FALSE"), TEXT("bFoo TRUE")}));

    // The print switch goes off first, so its "disabled" line reaches the log only.
    FLogCapture Capture;
    // Cleared so the emptiness check below sees only what this F4 press adds.
    GEngine->ClearOnScreenDebugMessages();
    EXPECT_TRUE(KeyDown(EKeys::F4, CtrlAlt));
    EXPECT_FALSE(QVLogUtils::bShowOnScreenMessages);
    EXPECT_TRUE(ScreenMessages().IsEmpty());
    EXPECT_TRUE(Capture.Contains(TEXT("DEBUG PRINT DISABLED [THIS SHOULD NOT PRINT TO THE SCREEN!]")));
    // The second press turns printing back on before its message, so this line does reach the
    // screen.
    EXPECT_TRUE(KeyDown(EKeys::F4, CtrlAlt));
    EXPECT_EQ(ScreenMessages(), Strings({TEXT("DEBUG PRINT ENABLED")}));
}

TEST_F(FQVWidgetKeysTest, AKeyGoesToTheHookThenTheFocusedObjectThenTheHotkeys)
{
    // The Blueprint hook takes it: the focused object never sees it.
    Widget->bHandleKeyDown = true;
    // The hook's true return ends the dispatch: there is no OnKeyDown on F and bFoo stays off.
    EXPECT_TRUE(KeyDown(EKeys::F1, Mods(true, true, false)));
    EXPECT_EQ(Widget->Events, Strings({TEXT("OnKeyDown_Quorvin")}));
    EXPECT_TRUE(EventsWith(TEXT("OnKeyDown")).IsEmpty());
    EXPECT_FALSE(QVLogUtils::bFoo);

    // The focused object takes it: no hotkey.
    Widget->bHandleKeyDown = false;
    // The hook declines now; F takes the key, so the hotkey table is never consulted.
    Focused->bHandlesKeys = true;
    EXPECT_TRUE(KeyDown(EKeys::F1, Mods(true, true, false)));
    EXPECT_EQ(EventsWith(TEXT("OnKeyDown")), Strings({TEXT("F.OnKeyDown")}));
    EXPECT_FALSE(QVLogUtils::bFoo);

    // Default key bindings off: Escape and the hotkeys go unhandled.
    Focused->bHandlesKeys = false;
    // With default bindings off, neither Escape nor a hotkey is handled once F declines.
    Widget->bEnableDefaultKeyBindings = false;
    EXPECT_FALSE(KeyDown(EKeys::Escape));
    EXPECT_FALSE(KeyDown(EKeys::F1, Mods(true, true, false)));
    EXPECT_FALSE(QVLogUtils::bFoo);
    EXPECT_TRUE(EventsWith(TEXT("ExtraOnEndUseTerminal")).IsEmpty());
}

TEST_F(FQVWidgetKeysTest, EscapeEndsTheUseOfTheTerminalByItsParentMode)
{
    // In the fixture's starting parent mode, Escape reaches F's ExtraOnEndUseTerminal after the
    // hook, and the window manager stays up.
    EXPECT_TRUE(KeyDown(EKeys::Escape));
    EXPECT_EQ(EventsWith(TEXT("ExtraOnEndUseTerminal")), Strings({TEXT("F.ExtraOnEndUseTerminal")}));
    EXPECT_TRUE(Widget->Events.Contains(TEXT("OnKeyDown_Quorvin")));
    EXPECT_FALSE(Widget->Events.Contains(TEXT("HideWindowManager")));

    // In Widget mode the same press also hides the window manager.
    Widget->SetParentModeForTest(EQuorvinParentMode::Widget);
    EXPECT_TRUE(KeyDown(EKeys::Escape));
    EXPECT_TRUE(Widget->Events.Contains(TEXT("HideWindowManager")));

    // Actor mode without a terminal actor as parent: the tree hears of it, nothing else happens
    // (the terminal actor's tests show Escape ending a use).
    Widget->SetParentModeForTest(EQuorvinParentMode::QuorvinActor);
    EXPECT_TRUE(KeyDown(EKeys::Escape));
    // Three presses give three events: F hears of Escape in every parent mode.
    EXPECT_EQ(EventsWith(TEXT("ExtraOnEndUseTerminal")).Num(), 3);
}

TEST_F(FQVWidgetKeysTest, FrameAtATimeStepsOnKeysWithoutCtrlOrAlt)
{
    // Turning the mode on resets the step counter to 0.
    EXPECT_TRUE(KeyDown(EKeys::F12, Mods(true, true, false)));
    EXPECT_EQ(Widget->GetFrameStepCounter(), 0);
    KeyDown(EKeys::A);
    EXPECT_EQ(Widget->GetFrameStepCounter(), 1);
    // Two events: the F12 press and the A press were both offered to F.
    EXPECT_EQ(EventsWith(TEXT("OnKeyDown")).Num(), 2) << "the stepping key still reaches the focused object";
    KeyDown(EKeys::A, Mods(true, false, false));
    KeyDown(EKeys::A, Mods(false, true, false));
    Char(TEXT('a'));
    EXPECT_EQ(Widget->GetFrameStepCounter(), 1) << "Ctrl, Alt and characters do not step";
    // Shift alone does not block a step; only Ctrl, Alt or a character does.
    KeyDown(EKeys::B, Mods(false, false, true));
    EXPECT_EQ(Widget->GetFrameStepCounter(), 2);
    // Turning the mode off resets the counter to 0 again.
    KeyDown(EKeys::F12, Mods(true, true, false));
    EXPECT_EQ(Widget->GetFrameStepCounter(), 0);
    KeyDown(EKeys::A);
    EXPECT_EQ(Widget->GetFrameStepCounter(), 0) << "no steps once the mode is off";
}

TEST_F(FQVWidgetKeysTest, PasteHandsTheClipboardToTheFocusedObject)
{
    struct FCase
    {
        const TCHAR* Clipboard;
        bool bConvert;
        TArray<FString> Expected;
    };
    // With conversion, CRLF becomes LF, and a lone CR gives one empty paste. Without conversion
    // the text passes unchanged. An empty clipboard gives no paste call at all.
    const TArray<FCase> Cases = {
        {TEXT("a\r\nb"), true, {TEXT("a\nb")}},
        {TEXT("a\r\nb\r"), false, {TEXT("a\r\nb\r")}},
        {TEXT("\r"), true, {TEXT("")}},
        {TEXT(""), true, {}},
    };
    for (int32 Index = 0; Index < Cases.Num(); ++Index)
    {
        const FCase& Case = Cases[Index];
        SCOPED_TRACE(Index);
        // Cleared per case so each expectation sees only this paste.
        Focused->Pastes.Empty();
        Widget->SetConvertPasteLineEndings(Case.bConvert);
        FPlatformApplicationMisc::ClipboardCopy(Case.Clipboard);
        // Ctrl+Alt+V pastes; it counts as handled whatever the clipboard holds.
        EXPECT_TRUE(KeyDown(EKeys::V, Mods(true, true, false)));
        EXPECT_EQ(Focused->Pastes, Case.Expected);
    }

    // Nothing focused: handled, nothing pasted.
    Focused->Pastes.Empty();
    // F can no longer take focus, which leaves nothing focused.
    Focused->SetCanReceiveFocus(false);
    FPlatformApplicationMisc::ClipboardCopy(TEXT("x"));
    EXPECT_TRUE(KeyDown(EKeys::V, Mods(true, true, false)));
    EXPECT_TRUE(Focused->Pastes.IsEmpty());
}

TEST_F(FQVWidgetKeysTest, CharactersGoToTheFocusedObjectOnly)
{
    Focused->bHandlesKeys = true;
    // A character reaches F through its key-down path, so it shows up as "F.OnKeyDown".
    EXPECT_TRUE(Char(TEXT('x')));
    EXPECT_EQ(EventsWith(TEXT("OnKeyDown")), Strings({TEXT("F.OnKeyDown")}));
    EXPECT_TRUE(Widget->Events.IsEmpty()) << "characters skip the Blueprint hook";

    Focused->bHandlesKeys = false;
    // When F declines the character, nothing else takes it: the return is false.
    EXPECT_FALSE(Char(TEXT('x')));
    Focused->SetCanReceiveFocus(false);
    EXPECT_FALSE(Char(TEXT('x'))) << "nothing focused";
}

TEST_F(FQVWidgetKeysTest, KeyUpGoesToTheHookThenTheFocusedObject)
{
    Focused->bHandlesKeys = true;
    // Key up goes through the hook first (it logs OnKeyUp_Quorvin but declines), then to F, which
    // takes it.
    EXPECT_TRUE(KeyUp(EKeys::A));
    EXPECT_EQ(Widget->Events, Strings({TEXT("OnKeyUp_Quorvin")}));
    EXPECT_EQ(EventsWith(TEXT("OnKeyUp")), Strings({TEXT("F.OnKeyUp")}));

    Widget->bHandleKeyUp = true;
    // Cleared so the check below sees only this release.
    Log.Events.Empty();
    EXPECT_TRUE(KeyUp(EKeys::A));
    // The hook took the release, so F was never offered it.
    EXPECT_TRUE(EventsWith(TEXT("OnKeyUp")).IsEmpty());

    Widget->bHandleKeyUp = false;
    Focused->bHandlesKeys = false;
    // Neither the hook nor F takes the release, so it is unhandled.
    EXPECT_FALSE(KeyUp(EKeys::A));
}

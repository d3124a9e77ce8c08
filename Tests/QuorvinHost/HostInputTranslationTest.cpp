/*
 * Tests how SDL desktop events become the host layer's events. The helpers build raw SDL_Event
 * values, and TranslateSDLEvent turns each one into a list of FHostEvent records. Describe
 * flattens those records into short text, so every case is checked with a single string
 * comparison. One FHostInputState is shared by the whole sequence: held modifiers, held buttons
 * and the last pointer position carry from case to case, so reordering the cases changes what
 * later ones must expect. A second test checks SDLKeyToKey on its own.
 */
#include "HostInputTranslation.h"

#include <gtest/gtest.h>

namespace
{
// Zero-initialises the whole event so fields the translation might read but the test does not set
// (scancode, window id, timestamp) are zero; the repeat flag is stored as 1 or 0 as SDL does.
SDL_Event KeyEvent(Uint32 Type, SDL_Keycode Sym, Uint16 Mod, bool bRepeat = false)
{
    SDL_Event Event{};
    Event.type = Type;
    Event.key.keysym.sym = Sym;
    Event.key.keysym.mod = Mod;
    Event.key.repeat = bRepeat ? 1 : 0;
    return Event;
}

// Clicks defaults to a single click; the cases pass 2 where they expect the press to come out as a
// double-click record instead of a plain press.
SDL_Event ButtonEvent(Uint32 Type, Uint8 Button, int X, int Y, Uint8 Clicks = 1)
{
    SDL_Event Event{};
    Event.type = Type;
    Event.button.button = Button;
    Event.button.x = X;
    Event.button.y = Y;
    Event.button.clicks = Clicks;
    return Event;
}

// Data1 and Data2 carry the new width and height for a size change; for the other window events
// the translation ignores them.
SDL_Event WindowEvent(Uint8 What, int Data1 = 0, int Data2 = 0)
{
    SDL_Event Event{};
    Event.type = SDL_WINDOWEVENT;
    Event.window.event = What;
    Event.window.data1 = Data1;
    Event.window.data2 = Data2;
    return Event;
}

// snprintf copies at most the fixed size of SDL's text buffer and always ends it with a null.
SDL_Event TextEvent(const char* Text)
{
    SDL_Event Event{};
    Event.type = SDL_TEXTINPUT;
    std::snprintf(Event.text.text, sizeof(Event.text.text), "%s", Text);
    return Event;
}

/** A record in short: type, key or character, modifiers (c a s), repeat. */
FString Describe(const FHostEvent& Record)
{
    // One letter per modifier in the order Ctrl, Alt, Shift: uppercase when the left key is held,
    // lowercase when only the right one is, a dash when neither is. A held left Ctrl and right Alt
    // give "Ca-". When both sides are held, the left one wins.
    const auto Mods = [](const FInputEvent& Event)
    {
        FString Text;
        Text += Event.IsLeftControlDown() ? TEXT("C") : Event.IsRightControlDown() ? TEXT("c") : TEXT("-");
        Text += Event.IsLeftAltDown() ? TEXT("A") : Event.IsRightAltDown() ? TEXT("a") : TEXT("-");
        Text += Event.IsLeftShiftDown() ? TEXT("S") : Event.IsRightShiftDown() ? TEXT("s") : TEXT("-");
        return Text;
    };
    switch (Record.Type)
    {
    case EHostEventType::KeyDown:
    case EHostEventType::KeyUp:
        return FString::Printf(TEXT("%s %s %u %s%s"), Record.Type == EHostEventType::KeyDown ? TEXT("down") : TEXT("up"),
                               *Record.Key.GetKey().ToString(), Record.Key.GetCharacter(), *Mods(Record.Key),
                               Record.Key.IsRepeat() ? TEXT(" repeat") : TEXT(""));
    case EHostEventType::Char: return FString::Printf(TEXT("char %u %s"), uint32(Record.Char.GetCharacter()), *Mods(Record.Char));
    case EHostEventType::MouseMove:
    case EHostEventType::MouseButtonDown:
    case EHostEventType::MouseButtonUp:
    case EHostEventType::MouseDoubleClick:
    case EHostEventType::MouseWheel:
    {
        // Indexed by the record type's distance from MouseMove, so these five names must follow
        // the order in which the five pointer types are declared.
        static const TCHAR* const Names[] = {TEXT("move"), TEXT("press"), TEXT("release"), TEXT("double"), TEXT("wheel")};
        const FPointerEvent& P = Record.Pointer;
        // "held" is the number of buttons the state counts as pressed, and "last" is the pointer
        // position before this event. Both come from the shared state, so a press right after a
        // move at 30,40 reports last 30,40.
        return FString::Printf(TEXT("%s %s %g,%g last %g,%g held %d wheel %g %s"),
                               Names[int(Record.Type) - int(EHostEventType::MouseMove)], *P.GetEffectingButton().ToString(),
                               P.GetScreenSpacePosition().X, P.GetScreenSpacePosition().Y, P.GetLastScreenSpacePosition().X,
                               P.GetLastScreenSpacePosition().Y, P.GetPressedButtons().Num(), P.GetWheelDelta(), *Mods(P));
    }
    case EHostEventType::Resized: return FString::Printf(TEXT("resized %d x %d"), Record.NewSize.X, Record.NewSize.Y);
    case EHostEventType::FocusGained: return TEXT("focus gained");
    case EHostEventType::FocusLost: return TEXT("focus lost");
    case EHostEventType::MouseLeft: return TEXT("mouse left");
    case EHostEventType::Exposed: return TEXT("exposed");
    case EHostEventType::Quit: return TEXT("quit");
    }
    // Reached only for a type value outside the switch's cases.
    return TEXT("?");
}

// Joins with " | " so an event that yields several records reads as one string, for example
// Enter's key record followed by its character. An event that yields nothing gives the empty
// string, which the cases use for ignored input.
FString DescribeAll(const TArray<FHostEvent>& Records)
{
    TArray<FString> Lines;
    for (const FHostEvent& Record : Records)
    {
        Lines.Add(Describe(Record));
    }
    return FString::Join(Lines, TEXT(" | "));
}
} // namespace

TEST(HostInputTranslationTest, DesktopEventsBecomeLayerEvents)
{
    SDL_Event Motion{};
    Motion.type = SDL_MOUSEMOTION;
    Motion.motion.x = 30;
    Motion.motion.y = 40;
    SDL_Event Wheel{};
    Wheel.type = SDL_MOUSEWHEEL;
    Wheel.wheel.y = 2;
    SDL_Event FlippedWheel = Wheel;
    FlippedWheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_Event Quit{};
    Quit.type = SDL_QUIT;
    SDL_Event Unused{};
    Unused.type = SDL_JOYAXISMOTION;

    // One state for the whole sequence: modifiers and buttons carry over from event to event.
    struct FCase
    {
        SDL_Event Event;
        const TCHAR* Expected;
    };
    const FCase Cases[] = {
        {KeyEvent(SDL_KEYDOWN, SDLK_a, KMOD_NONE), TEXT("down A 65 ---")},
        {TextEvent("a"), TEXT("char 97 ---")},
        // The modifier key itself counts as held on its own press, whatever SDL's state says.
        {KeyEvent(SDL_KEYDOWN, SDLK_LCTRL, KMOD_NONE), TEXT("down LeftControl 0 C--")},
        {KeyEvent(SDL_KEYDOWN, SDLK_RALT, KMOD_LCTRL), TEXT("down RightAlt 0 Ca-")},
        {KeyEvent(SDL_KEYDOWN, SDLK_F12, KMOD_LCTRL | KMOD_RALT, true), TEXT("down F12 0 Ca- repeat")},
        {KeyEvent(SDL_KEYUP, SDLK_LCTRL, KMOD_LCTRL | KMOD_RALT), TEXT("up LeftControl 0 -a-")},
        // Enter types its carriage return too, except with Ctrl or Alt held.
        {KeyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_RSHIFT), TEXT("down Enter 13 --s | char 13 --s")},
        {KeyEvent(SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_NONE), TEXT("down Enter 13 --- | char 13 ---")},
        {KeyEvent(SDL_KEYDOWN, SDLK_TAB, KMOD_LCTRL), TEXT("down Tab 9 C--")},
        {KeyEvent(SDL_KEYUP, SDLK_RETURN, KMOD_NONE), TEXT("up Enter 13 ---")},
        // Alt with a letter: the letter comes as text with Alt held, which a program in the
        // terminal gets after an ESC.
        {KeyEvent(SDL_KEYDOWN, SDLK_b, KMOD_LALT), TEXT("down B 66 -A-")},
        {TextEvent("b"), TEXT("char 98 -A-")},
        // Keys the layer has no name for send nothing; their text still comes as characters.
        {KeyEvent(SDL_KEYDOWN, SDLK_SEMICOLON, KMOD_NONE), TEXT("")},
        {TextEvent("\xC3\xA9\xF0\x9F\x98\x80"), TEXT("char 233 --- | char 55357 --- | char 56832 ---")},
        {TextEvent("\xC3(\xE2\x82"), TEXT("char 40 ---")},
        {Motion, TEXT("move None 30,40 last 0,0 held 0 wheel 0 ---")},
        {ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 31, 41), TEXT("press LeftMouseButton 31,41 last 30,40 held 1 wheel 0 ---")},
        {ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 31, 41, 2), TEXT("double RightMouseButton 31,41 last 31,41 held 2 wheel 0 ---")},
        {ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 32, 41), TEXT("release LeftMouseButton 32,41 last 31,41 held 1 wheel 0 ---")},
        {ButtonEvent(SDL_MOUSEBUTTONDOWN, 9, 32, 41), TEXT("")},
        {Wheel, TEXT("wheel None 32,41 last 32,41 held 1 wheel 2 ---")},
        {FlippedWheel, TEXT("wheel None 32,41 last 32,41 held 1 wheel -2 ---")},
        {WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600), TEXT("resized 800 x 600")},
        {WindowEvent(SDL_WINDOWEVENT_LEAVE), TEXT("mouse left")},
        {WindowEvent(SDL_WINDOWEVENT_EXPOSED), TEXT("exposed")},
        {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), TEXT("focus gained")},
        {KeyEvent(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_NONE), TEXT("down LeftShift 0 --S")},
        // Losing the keyboard forgets held keys and buttons.
        {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), TEXT("focus lost")},
        {TextEvent("b"), TEXT("char 98 ---")},
        {Wheel, TEXT("wheel None 32,41 last 32,41 held 0 wheel 2 ---")},
        {WindowEvent(SDL_WINDOWEVENT_MOVED, 5, 5), TEXT("")},
        {Unused, TEXT("")},
        {Quit, TEXT("quit")},
    };
    // Deliberately created once outside the loop; a fresh state per case would lose the modifiers
    // and buttons the later expectations depend on.
    FHostInputState State;
    int32 Index = 0;
    for (const FCase& Case : Cases)
    {
        // The case index goes into the failure message because the expected strings alone do not
        // say which step of the sequence failed.
        EXPECT_EQ(DescribeAll(TranslateSDLEvent(Case.Event, State)), FString(Case.Expected)) << "case " << Index;
        ++Index;
    }
}

TEST(HostInputTranslationTest, EveryNamedKeyMapsToAValidKey)
{
    const SDL_Keycode Named[] = {SDLK_a, SDLK_z, SDLK_0, SDLK_9, SDLK_F1, SDLK_F12, SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_TAB,
                                 SDLK_SPACE, SDLK_LEFT, SDLK_DOWN, SDLK_HOME, SDLK_PAGEDOWN, SDLK_DELETE, SDLK_RSHIFT, SDLK_RCTRL};
    for (const SDL_Keycode Key : Named)
    {
        // Covers letters, digits, function keys, navigation and right-hand modifiers, so each
        // range of keycodes is sampled at least once.
        EXPECT_TRUE(SDLKeyToKey(Key).IsValid()) << Key;
    }
    EXPECT_EQ(SDLKeyToKey(SDLK_z), EKeys::Z);
    EXPECT_EQ(SDLKeyToKey(SDLK_7), EKeys::Seven);
    EXPECT_EQ(SDLKeyToKey(SDLK_F10), EKeys::F10);
    // An unknown keycode gives an invalid key rather than a default one, which is how unnamed keys
    // end up sending nothing.
    EXPECT_FALSE(SDLKeyToKey(SDLK_UNKNOWN).IsValid());
}

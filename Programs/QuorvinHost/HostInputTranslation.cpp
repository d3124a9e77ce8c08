/*
 * Turns one SDL event at a time into the host's records, keeping the modifier keys, held mouse
 * buttons and last pointer position in the caller's FHostInputState between calls. Key events go
 * through SDLKeyToKey and may add a typed control character. Text input is decoded from UTF-8 into
 * one Char record per UTF-16 unit. Mouse events build pointer records that carry the held buttons
 * and modifiers from the state, and window events map to resize, focus, leave, expose and quit
 * records. The same state object must be passed for every event, since each one reads what earlier
 * events left in it.
 */
#include "HostInputTranslation.h"

#include "Containers/StringConv.h"
#include "Containers/Utf8Decoder.h"

namespace
{
// Each left and right KMOD bit becomes its own flag, and Caps Lock goes in as the ninth argument.
FModifierKeysState ModifiersFrom(uint16 Mod)
{
    return FModifierKeysState((Mod & KMOD_LSHIFT) != 0, (Mod & KMOD_RSHIFT) != 0, (Mod & KMOD_LCTRL) != 0,
                              (Mod & KMOD_RCTRL) != 0, (Mod & KMOD_LALT) != 0, (Mod & KMOD_RALT) != 0,
                              (Mod & KMOD_LGUI) != 0, (Mod & KMOD_RGUI) != 0, (Mod & KMOD_CAPS) != 0);
}

/** SDL reports the modifier state around the event inconsistently across platforms; the key being
 *  pressed or released is set or cleared explicitly. */
uint16 ModWithKey(uint16 Mod, SDL_Keycode Key, bool bDown)
{
    // Only the eight left and right modifier keys have a bit to force; any other key returns Mod
    // untouched.
    uint16 Bit = 0;
    switch (Key)
    {
    case SDLK_LSHIFT: Bit = KMOD_LSHIFT; break;
    case SDLK_RSHIFT: Bit = KMOD_RSHIFT; break;
    case SDLK_LCTRL: Bit = KMOD_LCTRL; break;
    case SDLK_RCTRL: Bit = KMOD_RCTRL; break;
    case SDLK_LALT: Bit = KMOD_LALT; break;
    case SDLK_RALT: Bit = KMOD_RALT; break;
    case SDLK_LGUI: Bit = KMOD_LGUI; break;
    case SDLK_RGUI: Bit = KMOD_RGUI; break;
    default: return Mod;
    }
    // Example: pressing left Shift with Mod 0 gives KMOD_LSHIFT, and releasing it clears that bit
    // even if SDL still reported it.
    return bDown ? static_cast<uint16>(Mod | Bit) : static_cast<uint16>(Mod & ~Bit);
}

// Buttons other than these five map to the invalid key, and TranslateSDLEvent makes no record for
// them.
FKey MouseButtonToKey(uint8 Button)
{
    switch (Button)
    {
    case SDL_BUTTON_LEFT: return EKeys::LeftMouseButton;
    case SDL_BUTTON_MIDDLE: return EKeys::MiddleMouseButton;
    case SDL_BUTTON_RIGHT: return EKeys::RightMouseButton;
    case SDL_BUTTON_X1: return EKeys::ThumbMouseButton;
    case SDL_BUTTON_X2: return EKeys::ThumbMouseButton2;
    default: return EKeys::Invalid;
    }
}

/** The character a key stands for, as a key event reports it: upper-case letters, digits, space. */
uint32 KeyCharacter(SDL_Keycode Key)
{
    if (Key >= SDLK_a && Key <= SDLK_z)
    {
        // SDL's letter key codes are the lower-case ASCII values, so the offset from SDLK_a gives
        // the capital: SDLK_c yields 'A' + 2.
        return static_cast<uint32>('A' + (Key - SDLK_a));
    }
    if ((Key >= SDLK_0 && Key <= SDLK_9) || Key == SDLK_SPACE)
    {
        // Digit and space key codes already equal their ASCII characters.
        return static_cast<uint32>(Key);
    }
    if (Key == SDLK_RETURN || Key == SDLK_KP_ENTER)
    {
        return 13u;
    }
    if (Key == SDLK_TAB)
    {
        return 9u;
    }
    if (Key == SDLK_BACKSPACE)
    {
        return 8u;
    }
    if (Key == SDLK_ESCAPE)
    {
        return 27u;
    }
    return 0u;
}

/** The UTF-16 units of a UTF-8 text's characters; malformed bytes are skipped. */
TArray<TCHAR> DecodeUTF8(const char* Text)
{
    // Units collects one or two entries per decoded character, and the loop stops at the text's
    // terminating zero byte.
    TArray<TCHAR> Units;
    FUtf8Decoder Decoder;
    for (const char* P = Text; *P != 0;)
    {
        uint32 CodePoint = 0;
        const FUtf8Decoder::EStep Step = Decoder.Take(static_cast<uint8>(*P), CodePoint);
        if (Step == FUtf8Decoder::EStep::Character)
        {
            TCHAR Pair[2];
            // EncodeUtf16 fills Pair, and only the number of units it returns is appended.
            Units.Append(Pair, StringConv::EncodeUtf16(CodePoint, Pair));
        }
        // A byte that broke the sequence before it is read again as the start of the next.
        if (Step != FUtf8Decoder::EStep::BrokenBefore)
        {
            ++P;
        }
    }
    return Units;
}

// The pointer index is 0 and the pressed set and modifiers are read from State, so callers must
// update State first for the event's own button to appear in it.
FHostEvent PointerRecord(EHostEventType Type, const FHostInputState& State, const FVector2D& Position, const FVector2D& Last,
                         FKey Button, float Wheel)
{
    FHostEvent Record;
    Record.Type = Type;
    Record.Pointer = FPointerEvent(0, Position, Last, State.PressedButtons, Button, Wheel, State.Modifiers);
    return Record;
}
} // namespace

// Keys with no FKey here give EKeys::Invalid, and TranslateSDLEvent then sends no key record.
FKey SDLKeyToKey(SDL_Keycode Key)
{
    // Relies on SDL's letter, digit and F1 to F12 key codes each being a contiguous run, so the
    // offset indexes the table: SDLK_c - SDLK_a = 2 gives EKeys::C.
    if (Key >= SDLK_a && Key <= SDLK_z)
    {
        static const FKey Letters[] = {EKeys::A, EKeys::B, EKeys::C, EKeys::D, EKeys::E, EKeys::F, EKeys::G, EKeys::H, EKeys::I,
                                       EKeys::J, EKeys::K, EKeys::L, EKeys::M, EKeys::N, EKeys::O, EKeys::P, EKeys::Q, EKeys::R,
                                       EKeys::S, EKeys::T, EKeys::U, EKeys::V, EKeys::W, EKeys::X, EKeys::Y, EKeys::Z};
        return Letters[Key - SDLK_a];
    }
    if (Key >= SDLK_0 && Key <= SDLK_9)
    {
        static const FKey Digits[] = {EKeys::Zero, EKeys::One, EKeys::Two, EKeys::Three, EKeys::Four,
                                      EKeys::Five, EKeys::Six, EKeys::Seven, EKeys::Eight, EKeys::Nine};
        return Digits[Key - SDLK_0];
    }
    if (Key >= SDLK_F1 && Key <= SDLK_F12)
    {
        static const FKey Functions[] = {EKeys::F1, EKeys::F2, EKeys::F3, EKeys::F4, EKeys::F5, EKeys::F6,
                                         EKeys::F7, EKeys::F8, EKeys::F9, EKeys::F10, EKeys::F11, EKeys::F12};
        return Functions[Key - SDLK_F1];
    }
    switch (Key)
    {
    // Keypad Enter shares EKeys::Enter, so the two cannot be told apart downstream.
    case SDLK_RETURN: case SDLK_KP_ENTER: return EKeys::Enter;
    case SDLK_ESCAPE: return EKeys::Escape;
    case SDLK_BACKSPACE: return EKeys::BackSpace;
    case SDLK_TAB: return EKeys::Tab;
    case SDLK_SPACE: return EKeys::SpaceBar;
    case SDLK_LEFT: return EKeys::Left;
    case SDLK_RIGHT: return EKeys::Right;
    case SDLK_UP: return EKeys::Up;
    case SDLK_DOWN: return EKeys::Down;
    case SDLK_HOME: return EKeys::Home;
    case SDLK_END: return EKeys::End;
    case SDLK_PAGEUP: return EKeys::PageUp;
    case SDLK_PAGEDOWN: return EKeys::PageDown;
    case SDLK_INSERT: return EKeys::Insert;
    case SDLK_DELETE: return EKeys::Delete;
    case SDLK_LSHIFT: return EKeys::LeftShift;
    case SDLK_RSHIFT: return EKeys::RightShift;
    case SDLK_LCTRL: return EKeys::LeftControl;
    case SDLK_RCTRL: return EKeys::RightControl;
    case SDLK_LALT: return EKeys::LeftAlt;
    case SDLK_RALT: return EKeys::RightAlt;
    default: return EKeys::Invalid;
    }
}

// Returns zero, one or two records per event. The exception is text input, which gives one record
// per UTF-16 unit.
TArray<FHostEvent> TranslateSDLEvent(const SDL_Event& Event, FHostInputState& State)
{
    TArray<FHostEvent> Records;
    switch (Event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        const bool bDown = Event.type == SDL_KEYDOWN;
        const SDL_Keycode Sym = Event.key.keysym.sym;
        // Modifiers are refreshed before the key lookup, so an unmapped key such as punctuation
        // still updates State even though no record follows.
        State.Modifiers = ModifiersFrom(ModWithKey(Event.key.keysym.mod, Sym, bDown));
        const FKey Key = SDLKeyToKey(Sym);
        if (!Key.IsValid())
        {
            break;
        }
        FHostEvent& Record = Records.AddDefaulted_GetRef();
        Record.Type = bDown ? EHostEventType::KeyDown : EHostEventType::KeyUp;
        Record.Key = FKeyEvent(Key, State.Modifiers, 0, Event.key.repeat != 0, KeyCharacter(Sym), static_cast<uint32>(Sym));
        // Enter, Tab, Backspace and Escape type their control character too, as on the engine's
        // desktop platforms (the desktop's text input sends no character for them): a text input
        // acts on the carriage return.
        const uint32 Control = KeyCharacter(Sym);
        // Control is below 32 and nonzero only for Enter (13), Tab (9), Backspace (8) and Escape
        // (27). Letters, digits and space (32) are left to SDL_TEXTINPUT, and Ctrl or Alt chords
        // type nothing here.
        if (bDown && Control < 32 && Control != 0 && !State.Modifiers.IsControlDown() && !State.Modifiers.IsAltDown())
        {
            FHostEvent& Typed = Records.AddDefaulted_GetRef();
            Typed.Type = EHostEventType::Char;
            Typed.Char = FCharacterEvent(static_cast<TCHAR>(Control), State.Modifiers, 0, Event.key.repeat != 0);
        }
        break;
    }
    case SDL_TEXTINPUT:
        // Characters beyond the basic plane travel as their two UTF-16 halves.
        for (const TCHAR Unit : DecodeUTF8(Event.text.text))
        {
            FHostEvent& Record = Records.AddDefaulted_GetRef();
            Record.Type = EHostEventType::Char;
            Record.Char = FCharacterEvent(Unit, State.Modifiers, 0, false);
        }
        break;
    case SDL_MOUSEMOTION:
    {
        const FVector2D Position(Event.motion.x, Event.motion.y);
        // Last is the position before this move, so the record carries both ends of the motion.
        Records.Add(PointerRecord(EHostEventType::MouseMove, State, Position, State.LastMousePosition, EKeys::Invalid, 0.0f));
        State.LastMousePosition = Position;
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        const FKey Button = MouseButtonToKey(Event.button.button);
        if (!Button.IsValid())
        {
            break;
        }
        const bool bDown = Event.type == SDL_MOUSEBUTTONDOWN;
        // The pressed set changes before the record is built: a button-down record lists its own
        // button as held, and a button-up record no longer does.
        if (bDown)
        {
            State.PressedButtons.Add(Button);
        }
        else
        {
            State.PressedButtons.Remove(Button);
        }
        const FVector2D Position(Event.button.x, Event.button.y);
        // Only a click count of exactly 2 is a double click; a third quick click reports as an
        // ordinary press.
        const EHostEventType Type = !bDown ? EHostEventType::MouseButtonUp
                                    : Event.button.clicks == 2 ? EHostEventType::MouseDoubleClick
                                                               : EHostEventType::MouseButtonDown;
        Records.Add(PointerRecord(Type, State, Position, State.LastMousePosition, Button, 0.0f));
        State.LastMousePosition = Position;
        break;
    }
    case SDL_MOUSEWHEEL:
    {
        float Delta = static_cast<float>(Event.wheel.y);
        // Flipped wheels report inverted values, so the sign is turned back to the normal
        // direction.
        if (Event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
        {
            Delta = -Delta;
        }
        // A purely horizontal wheel event has y zero and gives no record.
        if (Delta != 0.0f)
        {
            // The wheel record sits at the last known pointer position, with no movement between
            // position and last.
            Records.Add(PointerRecord(EHostEventType::MouseWheel, State, State.LastMousePosition, State.LastMousePosition,
                                      EKeys::Invalid, Delta));
        }
        break;
    }
    case SDL_WINDOWEVENT:
        switch (Event.window.event)
        {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        {
            FHostEvent& Record = Records.AddDefaulted_GetRef();
            Record.Type = EHostEventType::Resized;
            Record.NewSize = FIntPoint(Event.window.data1, Event.window.data2);
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED: Records.AddDefaulted_GetRef().Type = EHostEventType::FocusGained; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Keys held when the window lost the keyboard are not held any more as far as it knows.
            State.Modifiers = FModifierKeysState();
            State.PressedButtons.Empty();
            Records.AddDefaulted_GetRef().Type = EHostEventType::FocusLost;
            break;
        case SDL_WINDOWEVENT_LEAVE: Records.AddDefaulted_GetRef().Type = EHostEventType::MouseLeft; break;
        case SDL_WINDOWEVENT_EXPOSED: Records.AddDefaulted_GetRef().Type = EHostEventType::Exposed; break;
        default: break;
        }
        break;
    // Window closing arrives as SDL_QUIT and becomes a Quit record; every event type not listed
    // gives none.
    case SDL_QUIT: Records.AddDefaulted_GetRef().Type = EHostEventType::Quit; break;
    default: break;
    }
    return Records;
}

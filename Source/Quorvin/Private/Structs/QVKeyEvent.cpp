/*
 * Builds the key event from raw key data, from a single character, or from engine key and
 * character events. It stores the Ctrl, Alt and Shift state of each side, together with combined
 * any-side flags. The engine-event constructors read the six modifier states through ModifiersOf
 * and then delegate to the raw constructors.
 */
#include "Structs/QVKeyEvent.h"

FQVKeyEvent::FQVKeyEvent(const FKey& InKey, uint32 InCharacterCode, uint32 InKeyCode, bool bInIsRepeat,
                         const FQVModifierKeys& Modifiers)
    : Key(InKey)
    , CharacterCode(static_cast<int32>(InCharacterCode))
    , KeyCode(static_cast<int32>(InKeyCode))
    , bIsRepeat(bInIsRepeat)
{
    SetModifiers(Modifiers);
}

// The character is read as unsigned 16 bits, so CharacterCode lies in 0..65535, and Character
// holds that one character.
FQVKeyEvent::FQVKeyEvent(TCHAR InCharacter, bool bInIsRepeat, const FQVModifierKeys& Modifiers)
    : CharacterCode(static_cast<int32>(static_cast<uint16>(InCharacter)))
    , bIsCharacter(true)
    , Character(FString::Chr(InCharacter))
    , bIsRepeat(bInIsRepeat)
{
    SetModifiers(Modifiers);
}

namespace
{
FQVModifierKeys ModifiersOf(const FInputEvent& Event)
{
    FQVModifierKeys Modifiers;
    Modifiers.bLeftCtrl = Event.IsLeftControlDown();
    Modifiers.bLeftAlt = Event.IsLeftAltDown();
    Modifiers.bLeftShift = Event.IsLeftShiftDown();
    Modifiers.bRightCtrl = Event.IsRightControlDown();
    Modifiers.bRightAlt = Event.IsRightAltDown();
    Modifiers.bRightShift = Event.IsRightShiftDown();
    return Modifiers;
}
} // namespace

FQVKeyEvent::FQVKeyEvent(const FKeyEvent& InKeyEvent)
    : FQVKeyEvent(InKeyEvent.GetKey(), InKeyEvent.GetCharacter(), InKeyEvent.GetKeyCode(), InKeyEvent.IsRepeat(),
                  ModifiersOf(InKeyEvent))
{
}

FQVKeyEvent::FQVKeyEvent(const FCharacterEvent& InCharacterEvent)
    : FQVKeyEvent(InCharacterEvent.GetCharacter(), InCharacterEvent.IsRepeat(), ModifiersOf(InCharacterEvent))
{
}

void FQVKeyEvent::SetModifiers(const FQVModifierKeys& Modifiers)
{
    bLeftCtrl = Modifiers.bLeftCtrl;
    bLeftAlt = Modifiers.bLeftAlt;
    bLeftShift = Modifiers.bLeftShift;
    bRightCtrl = Modifiers.bRightCtrl;
    bRightAlt = Modifiers.bRightAlt;
    bRightShift = Modifiers.bRightShift;
    // Each combined flag is true when either side is down; right Ctrl alone, for example, sets
    // bAnyCtrl.
    bAnyCtrl = bLeftCtrl || bRightCtrl;
    bAnyAlt = bLeftAlt || bRightAlt;
    bAnyShift = bLeftShift || bRightShift;
}

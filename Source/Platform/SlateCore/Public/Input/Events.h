#pragma once

// The input events widgets receive: key presses and releases (FKeyEvent), typed characters
// (FCharacterEvent) and mouse events (FPointerEvent), each with the modifier keys held.

#include "CoreMinimal.h"
#include "InputCoreTypes.h"
#include "Input/ModifierKeysState.h"
#include "Types/SlateEnums.h"

class FInputEvent
{
public:
    FInputEvent() = default;
    FInputEvent(const FModifierKeysState& InModifierKeys, uint32 InUserIndex, bool bInIsRepeat)
        : ModifierKeys(InModifierKeys), UserIndex(InUserIndex), bIsRepeat(bInIsRepeat)
    {
    }
    virtual ~FInputEvent() = default;

    /** True for an event the platform repeats while a key is held. */
    bool IsRepeat() const { return bIsRepeat; }
    bool IsShiftDown() const { return ModifierKeys.IsShiftDown(); }
    bool IsLeftShiftDown() const { return ModifierKeys.IsLeftShiftDown(); }
    bool IsRightShiftDown() const { return ModifierKeys.IsRightShiftDown(); }
    bool IsControlDown() const { return ModifierKeys.IsControlDown(); }
    bool IsLeftControlDown() const { return ModifierKeys.IsLeftControlDown(); }
    bool IsRightControlDown() const { return ModifierKeys.IsRightControlDown(); }
    bool IsAltDown() const { return ModifierKeys.IsAltDown(); }
    bool IsLeftAltDown() const { return ModifierKeys.IsLeftAltDown(); }
    bool IsRightAltDown() const { return ModifierKeys.IsRightAltDown(); }
    bool IsCommandDown() const { return ModifierKeys.IsCommandDown(); }
    bool IsLeftCommandDown() const { return ModifierKeys.IsLeftCommandDown(); }
    bool IsRightCommandDown() const { return ModifierKeys.IsRightCommandDown(); }
    bool AreCapsLocked() const { return ModifierKeys.AreCapsLocked(); }
    const FModifierKeysState& GetModifierKeys() const { return ModifierKeys; }
    uint32 GetUserIndex() const { return UserIndex; }

private:
    FModifierKeysState ModifierKeys;
    uint32 UserIndex = 0;
    bool bIsRepeat = false;
};

/** A key going down or up. */
class FKeyEvent : public FInputEvent
{
public:
    FKeyEvent() = default;
    FKeyEvent(const FKey InKey, const FModifierKeysState& InModifierKeys, uint32 InUserIndex, bool bInIsRepeat,
              uint32 InCharacterCode, uint32 InKeyCode)
        : FInputEvent(InModifierKeys, InUserIndex, bInIsRepeat), Key(InKey), CharacterCode(InCharacterCode), KeyCode(InKeyCode)
    {
    }

    FKey GetKey() const { return Key; }
    /** The character the key stands for (0 for keys without one). */
    uint32 GetCharacter() const { return CharacterCode; }
    /** The platform's code of the key. */
    uint32 GetKeyCode() const { return KeyCode; }

private:
    FKey Key;
    uint32 CharacterCode = 0;
    uint32 KeyCode = 0;
};

/** A character typed as text (after the keyboard layout and dead keys were applied). */
class FCharacterEvent : public FInputEvent
{
public:
    FCharacterEvent() = default;
    FCharacterEvent(TCHAR InCharacter, const FModifierKeysState& InModifierKeys, uint32 InUserIndex, bool bInIsRepeat)
        : FInputEvent(InModifierKeys, InUserIndex, bInIsRepeat), Character(InCharacter)
    {
    }

    TCHAR GetCharacter() const { return Character; }

private:
    TCHAR Character = 0;
};

/** A mouse move, button or wheel event; positions are in absolute (screen) space. */
class FPointerEvent : public FInputEvent
{
public:
    FPointerEvent() = default;
    FPointerEvent(uint32 InPointerIndex, const FVector2D& InScreenSpacePosition, const FVector2D& InLastScreenSpacePosition,
                  const TSet<FKey>& InPressedButtons, FKey InEffectingButton, float InWheelDelta,
                  const FModifierKeysState& InModifierKeys)
        : FInputEvent(InModifierKeys, 0, false)
        , ScreenSpacePosition(InScreenSpacePosition)
        , LastScreenSpacePosition(InLastScreenSpacePosition)
        , PressedButtons(InPressedButtons)
        , EffectingButton(InEffectingButton)
        , PointerIndex(InPointerIndex)
        , WheelDelta(InWheelDelta)
    {
    }

    const FVector2D& GetScreenSpacePosition() const { return ScreenSpacePosition; }
    const FVector2D& GetLastScreenSpacePosition() const { return LastScreenSpacePosition; }
    FVector2D GetCursorDelta() const { return ScreenSpacePosition - LastScreenSpacePosition; }
    bool IsMouseButtonDown(FKey MouseButton) const { return PressedButtons.Contains(MouseButton); }
    const TSet<FKey>& GetPressedButtons() const { return PressedButtons; }
    /** The button that went down or up to make this event; the empty key for moves and wheel turns. */
    FKey GetEffectingButton() const { return EffectingButton; }
    /** Wheel notches turned: positive away from the user. */
    float GetWheelDelta() const { return WheelDelta; }
    uint32 GetPointerIndex() const { return PointerIndex; }

private:
    FVector2D ScreenSpacePosition = FVector2D::ZeroVector;
    FVector2D LastScreenSpacePosition = FVector2D::ZeroVector;
    TSet<FKey> PressedButtons;
    FKey EffectingButton;
    uint32 PointerIndex = 0;
    float WheelDelta = 0.0f;
};

/** Keyboard focus arriving at or leaving a widget, with the reason it moved. */
class FFocusEvent
{
public:
    FFocusEvent() = default;
    explicit FFocusEvent(EFocusCause InCause, uint32 InUserIndex = 0) : Cause(InCause), UserIndex(InUserIndex) {}

    EFocusCause GetCause() const { return Cause; }
    uint32 GetUser() const { return UserIndex; }

private:
    EFocusCause Cause = EFocusCause::SetDirectly;
    uint32 UserIndex = 0;
};

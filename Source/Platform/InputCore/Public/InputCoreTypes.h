#pragma once

// Keys of the keyboard and the mouse, named as the engine names them. A key is a name; the known
// keys are the ones EKeys lists, each with a display name and whether it is a modifier.

#include "CoreMinimal.h"

#ifndef INPUTCORE_API
#define INPUTCORE_API
#endif

#include "InputCoreTypes.generated.h"

// Reflected, so that a UPROPERTY may hold a key (its name is all there is to it).
USTRUCT(BlueprintType)
struct INPUTCORE_API FKey
{
    GENERATED_BODY()

    FKey() = default;
    FKey(const FName InName) : KeyName(InName) {}
    FKey(const TCHAR* InName) : KeyName(InName) {}

    /** True for a key that EKeys knows; the empty key and unknown names are not valid. */
    bool IsValid() const;
    /** Shift, Control and Alt, left and right. */
    bool IsModifierKey() const;

    FName GetFName() const { return KeyName; }
    FString ToString() const { return KeyName.ToString(); }
    /** The text shown to a person ("Space Bar", "Left Shift"); the name itself for unknown keys. */
    FText GetDisplayName() const;

    bool operator==(const FKey& Other) const { return KeyName == Other.KeyName; }
    bool operator!=(const FKey& Other) const { return KeyName != Other.KeyName; }

    friend uint32 GetTypeHash(const FKey& Key) { return GetTypeHash(Key.KeyName); }

private:
    UPROPERTY()
    FName KeyName;
};

struct INPUTCORE_API EKeys
{
    static const FKey Invalid;

    static const FKey A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z;
    static const FKey Zero, One, Two, Three, Four, Five, Six, Seven, Eight, Nine;
    static const FKey F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12;

    static const FKey Enter, Escape, BackSpace, Tab, SpaceBar;
    static const FKey Left, Right, Up, Down;
    static const FKey Home, End, PageUp, PageDown, Insert, Delete;

    static const FKey LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt;

    static const FKey LeftMouseButton, RightMouseButton, MiddleMouseButton, ThumbMouseButton, ThumbMouseButton2;
    static const FKey MouseScrollUp, MouseScrollDown, MouseWheelAxis;
    static const FKey MouseX, MouseY;
    static const FKey Comma;
    static const FKey Gamepad_LeftX, Gamepad_LeftY, Gamepad_RightX, Gamepad_RightY;
    static const FKey Gamepad_LeftThumbstick, Gamepad_RightThumbstick, Gamepad_FaceButton_Bottom;
};

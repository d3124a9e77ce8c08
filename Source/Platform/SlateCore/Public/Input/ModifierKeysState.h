/*
 * Records the left and right state of shift, control, alt and command separately, plus caps lock,
 * for one input event. The values are fixed at construction because there are no setters. Each
 * combined query such as IsShiftDown ORs the two sides, so a caller can test a modifier without
 * caring which side was pressed. AnyModifiersDown ORs the four combined results.
 */
#pragma once

// FModifierKeysState: which modifier keys were down, left and right apart, when an input event
// happened, and whether caps lock was on.

#include "CoreMinimal.h"

class FModifierKeysState
{
public:
    // A default-constructed state has every key up and caps lock off, from the member
    // initializers.
    FModifierKeysState() = default;
    // Arguments come in left-then-right pairs for shift, control, alt and command, then caps lock;
    // since all nine are bool, swapping two of them still compiles.
    FModifierKeysState(bool bInIsLeftShiftDown, bool bInIsRightShiftDown, bool bInIsLeftControlDown,
                       bool bInIsRightControlDown, bool bInIsLeftAltDown, bool bInIsRightAltDown,
                       bool bInIsLeftCommandDown, bool bInIsRightCommandDown, bool bInAreCapsLocked)
        : bIsLeftShiftDown(bInIsLeftShiftDown)
        , bIsRightShiftDown(bInIsRightShiftDown)
        , bIsLeftControlDown(bInIsLeftControlDown)
        , bIsRightControlDown(bInIsRightControlDown)
        , bIsLeftAltDown(bInIsLeftAltDown)
        , bIsRightAltDown(bInIsRightAltDown)
        , bIsLeftCommandDown(bInIsLeftCommandDown)
        , bIsRightCommandDown(bInIsRightCommandDown)
        , bAreCapsLocked(bInAreCapsLocked)
    {
    }

    bool IsShiftDown() const { return bIsLeftShiftDown || bIsRightShiftDown; }
    bool IsLeftShiftDown() const { return bIsLeftShiftDown; }
    bool IsRightShiftDown() const { return bIsRightShiftDown; }
    bool IsControlDown() const { return bIsLeftControlDown || bIsRightControlDown; }
    bool IsLeftControlDown() const { return bIsLeftControlDown; }
    bool IsRightControlDown() const { return bIsRightControlDown; }
    bool IsAltDown() const { return bIsLeftAltDown || bIsRightAltDown; }
    bool IsLeftAltDown() const { return bIsLeftAltDown; }
    bool IsRightAltDown() const { return bIsRightAltDown; }
    bool IsCommandDown() const { return bIsLeftCommandDown || bIsRightCommandDown; }
    bool IsLeftCommandDown() const { return bIsLeftCommandDown; }
    bool IsRightCommandDown() const { return bIsRightCommandDown; }
    bool AreCapsLocked() const { return bAreCapsLocked; }
    // Caps lock is not counted, so with only caps lock on this returns false.
    bool AnyModifiersDown() const { return IsShiftDown() || IsControlDown() || IsAltDown() || IsCommandDown(); }

private:
    bool bIsLeftShiftDown = false;
    bool bIsRightShiftDown = false;
    bool bIsLeftControlDown = false;
    bool bIsRightControlDown = false;
    bool bIsLeftAltDown = false;
    bool bIsRightAltDown = false;
    bool bIsLeftCommandDown = false;
    bool bIsRightCommandDown = false;
    bool bAreCapsLocked = false;
};

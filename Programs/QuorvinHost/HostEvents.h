#pragma once

// The input the host hands to the Slate application: one record per key, character, mouse or
// window event, made from the desktop's events or from a scripted key string.

#include "CoreMinimal.h"
#include "Input/Events.h"

enum class EHostEventType : uint8
{
    KeyDown,
    KeyUp,
    Char,
    MouseMove,
    MouseButtonDown,
    MouseButtonUp,
    MouseDoubleClick,
    MouseWheel,
    /** The window's client area changed size (NewSize, pixels). */
    Resized,
    FocusGained,
    FocusLost,
    /** The mouse left the window. */
    MouseLeft,
    /** The desktop lost what the window showed: it must be presented again. */
    Exposed,
    Quit,
};

struct FHostEvent
{
    EHostEventType Type = EHostEventType::Quit;
    FKeyEvent Key;
    FCharacterEvent Char;
    FPointerEvent Pointer;
    FIntPoint NewSize = FIntPoint(0, 0);
};

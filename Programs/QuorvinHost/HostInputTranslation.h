#pragma once

// Desktop (SDL) events to the host's input records. A pure function of the event and the state it
// keeps between events (modifier keys, buttons held, last mouse position): no display is needed,
// and the same event with the same state always gives the same records.

#include "HostEvents.h"

#include <SDL2/SDL_events.h>

struct FHostInputState
{
    FModifierKeysState Modifiers;
    FVector2D LastMousePosition = FVector2D(0.0, 0.0);
    TSet<FKey> PressedButtons;
};

/** The key an SDL key code stands for; the invalid key for keys without one. */
FKey SDLKeyToKey(SDL_Keycode KeyCode);

/** The records for one SDL event (none for events the host does not use). */
TArray<FHostEvent> TranslateSDLEvent(const SDL_Event& Event, FHostInputState& State);

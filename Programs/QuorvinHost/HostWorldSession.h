#pragma once

// The host's world mode (--world): the level of HostWorldLevel seen in 3D through the player's
// camera, drawn on the GPU each frame and shown in the game window (or offscreen). The player flies
// with the spectator pawn's mappings (W A S D, C and Space, the arrow keys, the mouse while a button
// is held), uses the terminal under the crosshair with E (the pawn glides to the screen and the
// terminal's image fades in over the view), types into its command shell, and leaves it with
// Escape. Scripted keys, the frame count, --png, --terminal-png (the terminal in use, else the first)
// and --stats work as in the other modes.

#include "CoreMinimal.h"
#include "HostSession.h"

/** Window: the window BeginHostWindow started opening (null offscreen), as for RunHostSession. */
int32 RunHostWorldSession(const FHostOptions& Options, TUniquePtr<FHostWindow> Window, TFunctionRef<void(float)> TickEngine,
                          double ProcessStartSeconds);

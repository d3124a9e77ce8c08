#pragma once

// The desktop's own name of an SDL window, for drawing into it with OpenGL. Kept apart from the
// engine headers, which the window system's macros would clash with.

#include <cstdint>

struct SDL_Window;

/** The X11 window id (XID) of Window; 0 when it is not an X11 window. */
uint64_t GetX11WindowId(SDL_Window* Window);

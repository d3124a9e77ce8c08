#pragma once

// The desktop's own names of an SDL window, for drawing into it with OpenGL and for asking the X
// server about it. Kept apart from the engine headers, which the window system's macros would
// clash with.

struct SDL_Window;

/** The X11 display connection (an Xlib Display) and window of Window; false for any other desktop. */
bool GetHostX11Window(SDL_Window* Window, void*& OutDisplay, unsigned long& OutWindow);

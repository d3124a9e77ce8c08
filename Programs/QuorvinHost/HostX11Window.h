#pragma once

// Requests about the host's SDL window made to the X server with Xlib, on the thread that runs
// SDL's video. Kept apart from the engine headers, which Xlib's macros would clash with.

struct SDL_Window;

/**
 * Asks the X server to paint the window black and returns without waiting for it: the server fills
 * the window's pixels while the program goes on starting (a first write to a frame buffer is costly
 * on a virtual X server, and the first image would otherwise wait for it), and until that image
 * the window shows black rather than what lay under it. The background goes back to none
 * afterwards, so a resize keeps showing the last image until the next one. False when the window
 * is not on X11.
 */
bool ClearHostX11Window(SDL_Window* Window);

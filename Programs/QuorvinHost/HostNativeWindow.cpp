/*
 * Asks SDL for the native X11 display and window behind an SDL window, giving false on other
 * window systems or in SDL builds without X11.
 */
#include "HostNativeWindow.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

bool GetHostX11Window(SDL_Window* Window, void*& OutDisplay, unsigned long& OutWindow)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo Info;
    // SDL_GetWindowWMInfo needs the caller's SDL version filled in first.
    SDL_VERSION(&Info.version);
    if (Window == nullptr || SDL_GetWindowWMInfo(Window, &Info) != SDL_TRUE || Info.subsystem != SDL_SYSWM_X11 ||
        Info.info.x11.display == nullptr)
    {
        return false;
    }
    OutDisplay = Info.info.x11.display;
    OutWindow = Info.info.x11.window;
    return true;
#else
    (void)Window;
    (void)OutDisplay;
    (void)OutWindow;
    return false;
#endif
}

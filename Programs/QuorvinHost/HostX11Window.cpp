#include "HostX11Window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

bool GetHostX11Window(SDL_Window* Window, void*& OutDisplay, unsigned long& OutWindow)
{
    SDL_SysWMinfo Info;
    SDL_VERSION(&Info.version);
    if (Window == nullptr || SDL_GetWindowWMInfo(Window, &Info) != SDL_TRUE || Info.subsystem != SDL_SYSWM_X11 ||
        Info.info.x11.display == nullptr)
    {
        return false;
    }
    OutDisplay = Info.info.x11.display;
    OutWindow = Info.info.x11.window;
    return true;
}

bool ClearHostX11Window(SDL_Window* Window)
{
    void* DisplayHandle = nullptr;
    ::Window XWindow = 0;
    if (!GetHostX11Window(Window, DisplayHandle, XWindow))
    {
        return false;
    }
    ::Display* XDisplay = static_cast<::Display*>(DisplayHandle);
    // The server handles the requests in order: the clear paints with the black background, and
    // later exposures find none again, as SDL made the window.
    XSetWindowBackground(XDisplay, XWindow, BlackPixelOfScreen(DefaultScreenOfDisplay(XDisplay)));
    XClearWindow(XDisplay, XWindow);
    XSetWindowBackgroundPixmap(XDisplay, XWindow, None);
    XFlush(XDisplay);
    return true;
}

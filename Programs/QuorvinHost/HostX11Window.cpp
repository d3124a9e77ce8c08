#include "HostX11Window.h"

#include "HostNativeWindow.h"

#include <X11/Xlib.h>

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

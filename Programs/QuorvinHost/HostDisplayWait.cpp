#include "HostDisplayWait.h"

#include "HostNativeWindow.h"

#include <X11/Xlib.h>

#include <poll.h>

bool FHostDisplayWait::Attach(SDL_Window* Window)
{
    unsigned long XWindow = 0;
    Display = nullptr;
    return GetHostX11Window(Window, Display, XWindow);
}

bool FHostDisplayWait::Wait(int Milliseconds, bool bFlush) const
{
    ::Display* XDisplay = static_cast<::Display*>(Display);
    if (XDisplay == nullptr)
    {
        return true;
    }
    // Requests still in Xlib's buffer go out first, as SDL's wait does: their answer may be what
    // the host waits for.
    if (bFlush)
    {
        XFlush(XDisplay);
    }
    // Events Xlib read already (while it waited for a reply) leave nothing on the connection.
    if (XEventsQueued(XDisplay, QueuedAlready) > 0)
    {
        return true;
    }
    pollfd Connection{ConnectionNumber(XDisplay), POLLIN, 0};
    return poll(&Connection, 1, Milliseconds) != 0;
}

#include "HostDisplayWait.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <poll.h>

bool FHostDisplayWait::Attach(SDL_Window* Window)
{
    SDL_SysWMinfo Info;
    SDL_VERSION(&Info.version);
    if (Window == nullptr || SDL_GetWindowWMInfo(Window, &Info) != SDL_TRUE || Info.subsystem != SDL_SYSWM_X11 ||
        Info.info.x11.display == nullptr)
    {
        Display = nullptr;
        return false;
    }
    Display = Info.info.x11.display;
    return true;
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

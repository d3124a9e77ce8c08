#include "HostNativeWindow.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

uint64_t GetX11WindowId(SDL_Window* Window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo Info;
    SDL_VERSION(&Info.version);
    if (Window != nullptr && SDL_GetWindowWMInfo(Window, &Info) == SDL_TRUE && Info.subsystem == SDL_SYSWM_X11)
    {
        return static_cast<uint64_t>(Info.info.x11.window);
    }
#else
    (void)Window;
#endif
    return 0;
}

/*
 * Creates an EGL OpenGL 3.3 core context, either on the X11 display so windows can be shown or on
 * a display without windows (Mesa's surfaceless platform, else the first EGL device). A 1 x 1
 * pbuffer is made current when the display lacks surfaceless contexts. Each kind of display is
 * opened once per process and reused. Create tries X11 first and falls back; AttachWindow and
 * DetachWindow switch between a window surface and the offscreen surface; Destroy releases the
 * context and surfaces but leaves displays initialized.
 */
#include "OpenGLContext.h"

#include <EGL/eglext.h>

#include <cstdlib>
#include <cstring>

namespace
{
// Matches a whole space-separated token: in "EGL_KHR_platform_x11_foo EGL_KHR_platform_x11" the
// first hit fails because '_' follows it, and the search restarts one character later to find the
// second.
bool HasExtension(const char* List, const char* Name)
{
    if (List == nullptr)
    {
        return false;
    }
    const size_t Length = std::strlen(Name);
    for (const char* At = std::strstr(List, Name); At != nullptr; At = std::strstr(At + 1, Name))
    {
        const bool bStart = At == List || At[-1] == ' ';
        const bool bEnd = At[Length] == '\0' || At[Length] == ' ';
        if (bStart && bEnd)
        {
            return true;
        }
    }
    return false;
}

FString EGLErrorText(const TCHAR* What)
{
    return FString::Printf(TEXT("%s failed (EGL error 0x%04x)"), What, static_cast<uint32>(eglGetError()));
}
} // namespace

FOpenGLContext::~FOpenGLContext()
{
    // Releases the context and surfaces; the cached display is left initialized.
    Destroy();
}

bool FOpenGLContext::OpenDisplay(FString& OutError)
{
    // One display for the process, never terminated: terminating unloads the driver, and a driver
    // that is loaded again for every context costs time and leaves its allocations unreachable.
    static EGLDisplay Opened = EGL_NO_DISPLAY;
    // A later context reuses the cached display and only sets the member.
    if (Opened != EGL_NO_DISPLAY)
    {
        Display = Opened;
        return true;
    }
    if (!OpenNewDisplay(OutError))
    {
        return false;
    }
    // Only a display that initialized is cached, so a failure is retried on the next call.
    Opened = Display;
    return true;
}

bool FOpenGLContext::OpenX11Display(FString& OutError)
{
    // Kept for the process like the display without windows. Its connection is Mesa's own, used
    // only on the thread that owns the context: the window's toolkit keeps its connection to itself
    // on the game thread, and Xlib connections are not safe to share between threads unlocked.
    static EGLDisplay Opened = EGL_NO_DISPLAY;
    if (Opened != EGL_NO_DISPLAY)
    {
        Display = Opened;
        return true;
    }
    const char* ClientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto GetPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // Needs eglGetPlatformDisplayEXT and one of the two X11 platform extensions.
    if (GetPlatformDisplay == nullptr || !(HasExtension(ClientExtensions, "EGL_EXT_platform_x11") || HasExtension(ClientExtensions, "EGL_KHR_platform_x11")))
    {
        OutError = FString::Printf(TEXT("EGL offers no X11 platform (client extensions: %hs)"), ClientExtensions != nullptr ? ClientExtensions : "none");
        return false;
    }
    const char* Name = std::getenv("DISPLAY");
    // Only checked and quoted in the error; the display itself is opened as EGL_DEFAULT_DISPLAY.
    if (Name == nullptr || Name[0] == 0)
    {
        OutError = TEXT("DISPLAY names no X11 display");
        return false;
    }
    Display = GetPlatformDisplay(EGL_PLATFORM_X11_EXT, EGL_DEFAULT_DISPLAY, nullptr);
    // A fresh X server now and then refuses Mesa's first connection (xcb_connect fails) while it
    // accepts the next one: a refused display is asked again a few times before it counts as failed.
    bool bInitialized = false;
    // Up to three attempts, stopping at the first success; when no display was returned the loop
    // never runs and the open fails.
    for (int32 Attempt = 0; Attempt < 3 && Display != EGL_NO_DISPLAY && !bInitialized; ++Attempt)
    {
        bInitialized = eglInitialize(Display, nullptr, nullptr) == EGL_TRUE;
    }
    if (!bInitialized)
    {
        OutError = FString::Printf(TEXT("%s on the X11 display %hs"), *EGLErrorText(TEXT("eglInitialize")), Name);
        // Not cached, so the next call opens and tries again.
        Display = EGL_NO_DISPLAY;
        return false;
    }
    Opened = Display;
    return true;
}

bool FOpenGLContext::ChooseWindowConfig(EGLConfig& OutConfig) const
{
    // Window configurations of 8-bit colour; one without alpha first, which matches the X server's
    // usual 24-bit windows.
    const EGLint Attributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                 EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig Configs[64];
    EGLint Count = 0;
    // Only the first 64 matching configurations are looked at.
    if (!eglChooseConfig(Display, Attributes, Configs, 64, &Count) || Count < 1)
    {
        return false;
    }
    // When none has zero alpha, the first configuration is used.
    OutConfig = Configs[0];
    for (EGLint Index = 0; Index < Count; ++Index)
    {
        EGLint Alpha = 0;
        if (eglGetConfigAttrib(Display, Configs[Index], EGL_ALPHA_SIZE, &Alpha) && Alpha == 0)
        {
            OutConfig = Configs[Index];
            break;
        }
    }
    return true;
}

bool FOpenGLContext::OpenNewDisplay(FString& OutError)
{
    const char* ClientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto GetPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (GetPlatformDisplay == nullptr || ClientExtensions == nullptr)
    {
        OutError = TEXT("EGL offers no platform displays (eglGetPlatformDisplayEXT missing; no EGL driver installed?)");
        return false;
    }
    // The surfaceless platform is tried before a device display; each failure resets Display so no
    // half-made display is kept.
    if (HasExtension(ClientExtensions, "EGL_MESA_platform_surfaceless"))
    {
        Display = GetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (Display != EGL_NO_DISPLAY && eglInitialize(Display, nullptr, nullptr))
        {
            return true;
        }
        Display = EGL_NO_DISPLAY;
    }
    if (HasExtension(ClientExtensions, "EGL_EXT_platform_device"))
    {
        auto QueryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
        EGLDeviceEXT Device = nullptr;
        EGLint Count = 0;
        // Only the first device is asked for.
        if (QueryDevices != nullptr && QueryDevices(1, &Device, &Count) && Count > 0)
        {
            Display = GetPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, Device, nullptr);
            if (Display != EGL_NO_DISPLAY && eglInitialize(Display, nullptr, nullptr))
            {
                return true;
            }
            Display = EGL_NO_DISPLAY;
        }
    }
    OutError = FString::Printf(TEXT("no EGL display without a window could be opened (client extensions: %hs)"), ClientExtensions);
    return false;
}

bool FOpenGLContext::Create(FString& OutError, bool bForWindows, FString* OutWindowError)
{
    if (bForWindows)
    {
        // On the X11 display first; anything that fails there leaves the platforms without windows.
        FString WindowError;
        // Set before MakeContext, which reads it to choose a window configuration.
        bX11 = true;
        if (OpenX11Display(WindowError) && MakeContext(WindowError))
        {
            return true;
        }
        // Destroy clears the context and bX11; the X11 display stays cached for a later attempt.
        Destroy();
        if (OutWindowError != nullptr)
        {
            *OutWindowError = WindowError;
        }
    }
    // The window error goes to OutWindowError; OutError carries only the fallback's reason.
    bX11 = false;
    return OpenDisplay(OutError) && MakeContext(OutError);
}

bool FOpenGLContext::MakeContext(FString& OutError)
{
    // The API binding is per thread, so it is done on every context creation.
    if (!eglBindAPI(EGL_OPENGL_API))
    {
        OutError = EGLErrorText(TEXT("eglBindAPI(EGL_OPENGL_API)"));
        Destroy();
        return false;
    }
    const char* DisplayExtensions = eglQueryString(Display, EGL_EXTENSIONS);
    const bool bNoConfig = HasExtension(DisplayExtensions, "EGL_KHR_no_config_context");
    const bool bSurfaceless = HasExtension(DisplayExtensions, "EGL_KHR_surfaceless_context");
    // With surfaceless contexts no surface type is asked for; otherwise the configuration must
    // allow the pbuffer made below.
    const EGLint ConfigAttributes[] = {EGL_SURFACE_TYPE, bSurfaceless ? 0 : EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    Config = nullptr;
    EGLint NumConfigs = 0;
    if (bX11 && !ChooseWindowConfig(Config))
    {
        OutError = TEXT("EGL has no window configuration of 8-bit colour for OpenGL on the X11 display");
        Destroy();
        return false;
    }
    // With EGL_KHR_no_config_context a context may be made with no configuration when none
    // matches.
    if (!bX11 && (!eglChooseConfig(Display, ConfigAttributes, &Config, 1, &NumConfigs) || NumConfigs < 1))
    {
        if (!bNoConfig)
        {
            OutError = TEXT("EGL has no configuration for an OpenGL context");
            Destroy();
            return false;
        }
        Config = nullptr;
    }
    const EGLint ContextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,       3, EGL_CONTEXT_MINOR_VERSION, 3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    Context = eglCreateContext(Display, Config, EGL_NO_CONTEXT, ContextAttributes);
    if (Context == EGL_NO_CONTEXT)
    {
        OutError = EGLErrorText(TEXT("eglCreateContext (OpenGL 3.3 core)"));
        Destroy();
        return false;
    }
    // The 1 x 1 pbuffer exists only so the context can be current; with surfaceless contexts
    // Surface stays EGL_NO_SURFACE.
    if (!bSurfaceless)
    {
        const EGLint PbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        Surface = eglCreatePbufferSurface(Display, Config, PbufferAttributes);
        if (Surface == EGL_NO_SURFACE)
        {
            OutError = EGLErrorText(TEXT("eglCreatePbufferSurface"));
            Destroy();
            return false;
        }
    }
    if (!eglMakeCurrent(Display, Surface, Surface, Context))
    {
        OutError = EGLErrorText(TEXT("eglMakeCurrent"));
        Destroy();
        return false;
    }
    return true;
}

bool FOpenGLContext::AttachWindow(uint64 NativeWindow, FString& OutError)
{
    // Windows need the X11 display and its window configuration.
    if (!bX11 || Context == EGL_NO_CONTEXT)
    {
        OutError = TEXT("the OpenGL context was not made on the X11 display");
        return false;
    }
    // Only one window surface is kept at a time.
    DetachWindow();
    auto CreateWindowSurface =
        reinterpret_cast<PFNEGLCREATEPLATFORMWINDOWSURFACEEXTPROC>(eglGetProcAddress("eglCreatePlatformWindowSurfaceEXT"));
    // The X11 platform takes a pointer to the window's XID.
    unsigned long Window = static_cast<unsigned long>(NativeWindow);
    // The platform function takes a pointer to the XID; the older call takes the XID itself.
    WindowSurface = CreateWindowSurface != nullptr ? CreateWindowSurface(Display, Config, &Window, nullptr)
                                                   : eglCreateWindowSurface(Display, Config, static_cast<EGLNativeWindowType>(Window), nullptr);
    if (WindowSurface == EGL_NO_SURFACE)
    {
        OutError = EGLErrorText(TEXT("eglCreateWindowSurface"));
        return false;
    }
    if (!eglMakeCurrent(Display, WindowSurface, WindowSurface, Context))
    {
        OutError = EGLErrorText(TEXT("eglMakeCurrent with the window"));
        // Returns to the offscreen surface so the context stays current before the failed surface
        // is destroyed.
        eglMakeCurrent(Display, Surface, Surface, Context);
        eglDestroySurface(Display, WindowSurface);
        WindowSurface = EGL_NO_SURFACE;
        return false;
    }
    return true;
}

void FOpenGLContext::DetachWindow()
{
    if (WindowSurface == EGL_NO_SURFACE)
    {
        return;
    }
    // The offscreen surface is made current first so the window surface is not current when
    // destroyed.
    eglMakeCurrent(Display, Surface, Surface, Context);
    eglDestroySurface(Display, WindowSurface);
    WindowSurface = EGL_NO_SURFACE;
}

void FOpenGLContext::GetWindowSize(int32& OutWidth, int32& OutHeight) const
{
    EGLint W = 0, H = 0;
    // The outputs stay untouched without a window, on a failed query, or for a zero size.
    if (WindowSurface != EGL_NO_SURFACE && eglQuerySurface(Display, WindowSurface, EGL_WIDTH, &W) && eglQuerySurface(Display, WindowSurface, EGL_HEIGHT, &H) &&
        W > 0 && H > 0)
    {
        OutWidth = W;
        OutHeight = H;
    }
}

bool FOpenGLContext::SwapBuffers()
{
    // False without a window surface.
    return WindowSurface != EGL_NO_SURFACE && eglSwapBuffers(Display, WindowSurface);
}

bool FOpenGLContext::SetSwapInterval(int32 Interval)
{
    return WindowSurface != EGL_NO_SURFACE && eglSwapInterval(Display, Interval);
}

void FOpenGLContext::Destroy()
{
    if (Display == EGL_NO_DISPLAY)
    {
        return;
    }
    DetachWindow();
    // The context is released from this thread before its surfaces and itself are destroyed.
    eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (Surface != EGL_NO_SURFACE)
    {
        eglDestroySurface(Display, Surface);
    }
    if (Context != EGL_NO_CONTEXT)
    {
        eglDestroyContext(Display, Context);
    }
    eglReleaseThread();
    // The display is not terminated; the cached statics keep it for later contexts.
    Display = EGL_NO_DISPLAY;
    Context = EGL_NO_CONTEXT;
    Surface = EGL_NO_SURFACE;
    Config = nullptr;
    bX11 = false;
}

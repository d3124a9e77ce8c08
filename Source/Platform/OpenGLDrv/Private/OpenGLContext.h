#pragma once

// An OpenGL 3.3 core context made through EGL without a window (Mesa's surfaceless platform, else
// the first EGL device), current on the thread that made it. Made for windows, it is opened on the
// X11 platform instead (a connection of its own to the display DISPLAY names), so that it can draw
// into a window of that display later; it falls back to the platforms without windows, saying why.

#include "CoreMinimal.h"

#include <EGL/egl.h>

class FOpenGLContext
{
public:
    FOpenGLContext() = default;
    ~FOpenGLContext();
    FOpenGLContext(const FOpenGLContext&) = delete;
    FOpenGLContext& operator=(const FOpenGLContext&) = delete;

    // Makes the context and makes it current on the calling thread; false with the reason. With
    // bForWindows the X11 platform is tried first; OutWindowError says why it could not be had.
    bool Create(FString& OutError, bool bForWindows = false, FString* OutWindowError = nullptr);
    // Releases it from the calling thread and destroys it.
    void Destroy();

    // Whether windows of the X11 display can be drawn into.
    bool CanDrawToWindows() const { return bX11; }
    // Makes a surface of the X11 window NativeWindow (an XID) and makes it current; false with the
    // reason (the context stays current without it).
    bool AttachWindow(uint64 NativeWindow, FString& OutError);
    // Makes the context current without the window and destroys the window's surface.
    void DetachWindow();
    bool HasWindow() const { return WindowSurface != EGL_NO_SURFACE; }
    // The window surface's size in pixels (left alone without a window).
    void GetWindowSize(int32& OutWidth, int32& OutHeight) const;
    // Shows the window surface's back buffer; false when there is no window or the swap failed.
    bool SwapBuffers();
    // 1 waits for the display's refresh at each swap, 0 does not; false when refused.
    bool SetSwapInterval(int32 Interval);

private:
    bool OpenDisplay(FString& OutError);
    bool OpenNewDisplay(FString& OutError);
    bool OpenX11Display(FString& OutError);
    // On the opened display: the context, made current (on the window configuration on X11); false
    // with the reason, everything undone.
    bool MakeContext(FString& OutError);
    bool ChooseWindowConfig(EGLConfig& OutConfig) const;

    EGLDisplay Display = EGL_NO_DISPLAY;
    EGLContext Context = EGL_NO_CONTEXT;
    EGLSurface Surface = EGL_NO_SURFACE;
    EGLConfig Config = nullptr;
    EGLSurface WindowSurface = EGL_NO_SURFACE;
    bool bX11 = false;
};

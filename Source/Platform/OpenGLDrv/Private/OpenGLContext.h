#pragma once

// An OpenGL 3.3 core context made through EGL without a window (Mesa's surfaceless platform, else
// the first EGL device), current on the thread that made it.

#include "CoreMinimal.h"

#include <EGL/egl.h>

class FOpenGLContext
{
public:
    FOpenGLContext() = default;
    ~FOpenGLContext();
    FOpenGLContext(const FOpenGLContext&) = delete;
    FOpenGLContext& operator=(const FOpenGLContext&) = delete;

    // Makes the context and makes it current on the calling thread; false with the reason.
    bool Create(FString& OutError);
    // Releases it from the calling thread and destroys it.
    void Destroy();

private:
    bool OpenDisplay(FString& OutError);
    bool OpenNewDisplay(FString& OutError);

    EGLDisplay Display = EGL_NO_DISPLAY;
    EGLContext Context = EGL_NO_CONTEXT;
    EGLSurface Surface = EGL_NO_SURFACE;
};

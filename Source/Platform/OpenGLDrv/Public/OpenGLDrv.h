#pragma once

// The OpenGL backend of the engine layer's rendering. Start makes an OpenGL 3.3 core context
// through EGL without a window on the thread that runs render commands (the rendering thread while
// one runs) and installs the GPU backend (GPURenderBackend.h): from then on textures, render
// targets, region updates, material draws with a shader and read-back run on the GPU. It also
// installs the window presenter (GPUWindowPresenter.h), which draws a window's picture on the GPU
// and, once a window is attached (a context made for windows, on the X11 display), shows it there.
// Stop reads back what only the GPU holds, then removes the backend and destroys the context.

#include "CoreMinimal.h"

// Every module is a shared library with default visibility: the export macro is empty.
#ifndef OPENGLDRV_API
#define OPENGLDRV_API
#endif

// Which renderer to use: GL when its renderer is hardware-accelerated (Auto), always (GL) or never
// (CPU).
enum class ERendererPreference : uint8
{
    Auto,
    GL,
    CPU,
};

// Parses "auto", "gl" or "cpu" (any case); false for anything else.
OPENGLDRV_API bool ParseRendererPreference(const FString& Text, ERendererPreference& Out);

struct FRendererChoice
{
    // The GL backend is installed.
    bool bGL = false;
    // GL was asked for and could not be had: the caller must fail rather than draw on the CPU.
    bool bFailed = false;
    // The GL_RENDERER string of the context that was made (empty when none was).
    FString GLRenderer;
    // Why the choice came out as it did (for the log and errors).
    FString Reason;
};

class OPENGLDRV_API FOpenGLDrv
{
public:
    // Game thread. Makes the context and installs the backend and the window presenter
    // (GPUWindowPresenter.h); false with the reason (nothing is installed then). OutRenderer
    // receives GL_RENDERER. With bForWindows the context is made on the X11 display DISPLAY names,
    // so that it can draw into its windows (else, or when that fails, without windows).
    static bool Start(FString& OutRenderer, FString& OutError, bool bForWindows = false);
    // Game thread. Reads back GPU-only pixels, removes the backend and ends the context.
    static void Stop();
    static bool IsRunning();

    // Game thread. Applies a preference: Auto starts GL and keeps it only on a hardware renderer
    // (logged once, naming why), and without a GPU device node does not try; GL starts it or
    // fails (bFailed); CPU installs nothing. bForWindows is passed to Start.
    static FRendererChoice Choose(ERendererPreference Preference, bool bForWindows = false);

    // Whether the running context can draw into X11 windows; OutWhy says why not.
    static bool CanDrawToWindows(FString& OutWhy);
    // Game thread. From now on the presenter shows its picture in the X11 window NativeWindow (an
    // XID of the display DISPLAY names); false with the reason. The window must stay until
    // DetachWindow.
    static bool AttachWindow(uint64 NativeWindow, FString& OutError);
    // Game thread. The presenter stops showing the window (before the window is destroyed).
    static void DetachWindow();
    // Game thread. 1: the window's swaps wait for the display's refresh; 0: they do not. False when
    // refused or without a window.
    static bool SetSwapInterval(int32 Interval);

    // Whether a GL_RENDERER string names a software rasterizer (llvmpipe, softpipe, swrast).
    static bool IsSoftwareRenderer(const FString& Renderer);
    // Whether the machine has a device node a hardware OpenGL driver opens (/dev/dri/renderD*,
    // /dev/dri/card*, /dev/nvidia0..., /dev/dxg).
    static bool HasGPUDeviceNode();

    // Game thread: waits for the queued render commands and for the GPU to finish what they
    // asked of it (nothing when not running). For measurements; presenting does not need it.
    static void Finish();
    // How many clears and material draws the GPU was given since the backend started (0 when not
    // running): what idle frames must leave unchanged.
    static uint64 GetNumGPUPasses();
    // How many draw calls the GPU was given since the backend started (0 when not running):
    // clears take none, and two draws made together (FMaterialPairing) one.
    static uint64 GetNumGPUDrawCalls();

    // Game thread, while running: compiles a material fragment body; the compiler log on failure,
    // empty on success.
    static FString CheckShaderCompiles(const char* FragmentBody);
};

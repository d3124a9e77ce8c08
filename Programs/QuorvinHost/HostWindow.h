#pragma once

// The desktop window (SDL): made when a display is there, shows painted frames, and delivers the
// desktop's events, clipboard and cursor.

#include "CoreMinimal.h"
#include "HostDisplayWait.h"
#include "HostInputTranslation.h"

#include <atomic>
#include <thread>

class IConsoleVariable;
struct FSlatePaintedImage;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

class FHostWindow
{
public:
    ~FHostWindow();

    /** Whether a display is named in the environment (DISPLAY or WAYLAND_DISPLAY). */
    static bool HasDisplay();

    /**
     * Connects SDL to the desktop's session bus, as its start does first. Where no bus is named,
     * libdbus forks and runs a helper to find one; a fork while other threads are busy can leave
     * the child stuck in a lock one of them held (an allocator's, say) and SDL's start waiting
     * for it. Called before the process starts other threads, it leaves nothing to fork later.
     */
    static void StartSessionBus();
    /** Opens the window; false with the reason in OutError when SDL or the window cannot start. */
    bool Open(const FString& Title, int32 Width, int32 Height, FString& OutError);
    /**
     * Starts opening the window on a thread of its own (SDL's start, the window, its renderer),
     * while the game thread goes on. Nothing else of the window may be used, and nothing else in
     * the process may call SDL except under FSDLSubsystemLock, until FinishOpen.
     */
    void BeginOpen(const FString& Title, int32 Width, int32 Height);
    /** Whether the thread of BeginOpen is done, so that FinishOpen does not wait. */
    bool IsOpenFinished() const;
    /**
     * Waits for BeginOpen's thread and makes the window ready on the game thread (OpenGL drawing
     * into it, clipboard, cursor); false with the reason in OutError as Open.
     */
    bool FinishOpen(FString& OutError);
    /** The records of every pending desktop event. */
    TArray<FHostEvent> PollEvents();
    /**
     * Sleeps until a desktop event is pending or Seconds have passed, whichever comes first; the
     * event stays pending for PollEvents. True when an event may be pending (PollEvents then has
     * something to fetch); also true once a second, so that SDL's own upkeep, done when it fetches
     * events, still runs for a window nobody touches.
     */
    bool WaitForEvents(double Seconds);
    /** Sets the window's client size in pixels. */
    void Resize(int32 Width, int32 Height);
    /** Shows Image in the window (counted as a present by the engine layer). */
    void Present(const FSlatePaintedImage& Image);
    /**
     * Copies Image into the window's picture ahead of its Present, which then only shows it: the
     * copying is done within the frame's work, the showing when the frame's turn comes. The next
     * Present must be of the same, unchanged image.
     */
    void PreparePresent(const FSlatePaintedImage& Image);
    /**
     * Whether the OpenGL backend draws into the window itself (the painter's PaintOnGPU then shows
     * frames, Present is not used). Tried by Open while the backend runs.
     */
    bool IsGLPresenting() const { return bGLPresenting; }
    /** Why the OpenGL backend does not draw into the window while it runs (empty otherwise). */
    const FString& GetGLWindowError() const { return GLWindowError; }
    bool IsVSynced() const { return bVSync; }
    /** Makes the renderer wait for the display's refresh, or not; false when SDL refuses. */
    bool SetVSync(bool bEnable);
    /**
     * Switches vertical sync to what "r.VSync" asks for (the run's --vsync, the game's settings)
     * when it differs. A renderer that refuses keeps what it does, says so, and "r.VSync" is set
     * back to that, so the setting, which the engine's frames report, tells what is used.
     */
    void FollowVSyncSetting();
    /** The display's refresh rate in Hz (60 when unknown). */
    int32 GetRefreshRate() const;
    SDL_Window* GetSDLWindow() const { return Window; }

private:
    /** SDL's start and the window, on BeginOpen's thread; the reason when it fails, else empty. */
    FString StartSDLWindow(const char* Title, int32 Width, int32 Height);
    /** Sets SDL's hints for the renderer that presents CPU pictures, and notes whether it is to be accelerated. */
    void SetRendererHints(bool bGLRunning, bool bGPUDevice);
    /** Makes the SDL renderer that presents CPU pictures; false with the reason. */
    bool CreateSDLRenderer(FString& OutError);
    /** The streaming texture the pictures go through, at Width x Height; false when SDL has none. */
    bool EnsureTexture(int32 Width, int32 Height);
    /** Makes and first touches what the first present draws with, without presenting. */
    void PrepareFirstPresent(int32 Width, int32 Height);
    /** Lets the OpenGL backend draw into the window; false with the reason in GLWindowError. */
    bool AttachGL();

    SDL_Window* Window = nullptr;
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* Texture = nullptr;
    int32 TextureWidth = 0;
    int32 TextureHeight = 0;
    bool bVSync = false;
    /** "r.VSync", once found. */
    IConsoleVariable* VSyncVariable = nullptr;
    /** PreparePresent copied an image that no Present has shown yet. */
    bool bPresentPrepared = false;
    bool bSDLStarted = false;
    bool bGLPresenting = false;
    /** Whether OpenGL may draw into the window (asked by BeginOpen, tried by FinishOpen). */
    bool bTryGL = false;
    /** Whether the SDL renderer asked for is an accelerated one (SetRendererHints). */
    bool bAcceleratedRenderer = false;
    /** BeginOpen's thread, what it reports, and whether it is done. */
    std::thread Opener;
    FString OpenerError;
    std::atomic<bool> bOpenerDone{false};
    FString GLWindowError;
    FHostInputState InputState;
    /** Waits on the X11 connection where there is one (else SDL waits). */
    FHostDisplayWait DisplayWait;
    /** When PollEvents last fetched the desktop's events (FPlatformTime::Seconds). */
    double LastPumpSeconds = 0.0;
};

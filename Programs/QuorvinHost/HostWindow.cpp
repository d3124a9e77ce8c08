#include "HostWindow.h"

#include "HostNativeWindow.h"
#include "HostOutput.h"
#include "OpenGLDrv.h"

#include "Framework/Application/SlateApplication.h"
#include "HAL/IConsoleManager.h"
#include "GenericPlatform/ICursor.h"
#include "HAL/PlatformApplicationMisc.h"
#include "HAL/PlatformTime.h"
#include "OpenGLDrv.h"
#include "Misc/ScopeLock.h"
#include "RenderCounters.h"
#include "SDLSubsystemLock.h"
#include "Slate/SlateSoftwareRenderer.h"
#if QV_HOST_DISPLAY_WAIT
#include "HostX11Window.h"
#endif

#include <SDL2/SDL.h>
#include <cstdlib>
#include <cstring>

namespace
{
/**
 * Whether SDL was asked for something since the last wait that may have left requests in Xlib's
 * buffer (SDL usually sends them itself); a wait sends them first. Game thread.
 */
bool GRequestsMayBeBuffered = true;

/** The desktop's clipboard through SDL. */
class FSDLClipboard final : public IPlatformClipboard
{
public:
    void Copy(const FString& Text) override
    {
        GRequestsMayBeBuffered = true;
        SDL_SetClipboardText(Text.ToUTF8().c_str());
    }
    FString Paste() override
    {
        GRequestsMayBeBuffered = true;
        char* Text = SDL_GetClipboardText();
        FString Result = Text ? FString::FromUTF8(Text) : FString();
        SDL_free(Text);
        return Result;
    }
};

/** The system cursor of the window: moved and shaped through SDL. */
class FSDLCursor final : public ICursor
{
public:
    explicit FSDLCursor(SDL_Window* InWindow) : Window(InWindow) {}
    ~FSDLCursor() override
    {
        for (SDL_Cursor* Cursor : Cursors)
        {
            if (Cursor != nullptr)
            {
                SDL_FreeCursor(Cursor);
            }
        }
    }

    FVector2D GetPosition() const override { return Position; }
    void SetPosition(int32 X, int32 Y) override
    {
        Position = FVector2D(X, Y);
        // Positions outside the window are kept but the pointer stays where the desktop has it.
        int32 Width = 0, Height = 0;
        SDL_GetWindowSize(Window, &Width, &Height);
        // The Slate application also notes here where each mouse move put the pointer: warping it to
        // where it already is would only send another move, every frame, and keep the host awake.
        int32 PointerX = 0, PointerY = 0;
        SDL_GetMouseState(&PointerX, &PointerY);
        if (X >= 0 && Y >= 0 && X < Width && Y < Height && SDL_GetMouseFocus() == Window && (X != PointerX || Y != PointerY))
        {
            GRequestsMayBeBuffered = true;
            SDL_WarpMouseInWindow(Window, X, Y);
        }
    }
    EMouseCursor::Type GetType() const override { return Type; }
    void SetType(EMouseCursor::Type InType) override
    {
        Type = InType;
        GRequestsMayBeBuffered = true;
        if (InType == EMouseCursor::None)
        {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        SDL_ShowCursor(SDL_ENABLE);
        SDL_SystemCursor System = SDL_SYSTEM_CURSOR_ARROW;
        switch (InType)
        {
        case EMouseCursor::TextEditBeam: System = SDL_SYSTEM_CURSOR_IBEAM; break;
        case EMouseCursor::ResizeLeftRight: System = SDL_SYSTEM_CURSOR_SIZEWE; break;
        case EMouseCursor::ResizeUpDown: System = SDL_SYSTEM_CURSOR_SIZENS; break;
        case EMouseCursor::Hand: case EMouseCursor::GrabHand: System = SDL_SYSTEM_CURSOR_HAND; break;
        case EMouseCursor::Crosshairs: System = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
        default: break;
        }
        SDL_Cursor*& Cursor = Cursors[System];
        if (Cursor == nullptr)
        {
            Cursor = SDL_CreateSystemCursor(System);
        }
        if (Cursor != nullptr)
        {
            SDL_SetCursor(Cursor);
        }
    }

private:
    SDL_Window* Window;
    FVector2D Position = FVector2D(0.0, 0.0);
    EMouseCursor::Type Type = EMouseCursor::Default;
    SDL_Cursor* Cursors[SDL_NUM_SYSTEM_CURSORS] = {};
};
} // namespace

bool FHostWindow::HasDisplay()
{
    const char* X11 = std::getenv("DISPLAY");
    const char* Wayland = std::getenv("WAYLAND_DISPLAY");
    return (X11 != nullptr && X11[0] != 0) || (Wayland != nullptr && Wayland[0] != 0);
}

void FHostWindow::Resize(int32 Width, int32 Height)
{
    if (Window != nullptr)
    {
        GRequestsMayBeBuffered = true;
        SDL_SetWindowSize(Window, Width, Height);
    }
}

void FHostWindow::StartSessionBus()
{
    // SDL's start without a subsystem makes the session-bus connection (or learns that there is
    // none) and keeps it for SDL_Init later; SDL_Quit ends it.
    FScopeLock SubsystemLock(&FSDLSubsystemLock::Get());
    SDL_Init(0);
}

bool FHostWindow::Open(const FString& Title, int32 Width, int32 Height, FString& OutError)
{
    BeginOpen(Title, Width, Height);
    return FinishOpen(OutError);
}

void FHostWindow::BeginOpen(const FString& Title, int32 Width, int32 Height)
{
    check(!Opener.joinable() && Window == nullptr);
    // The OpenGL backend draws into the window when its context can (no SDL renderer, no SDL
    // OpenGL context on the window then). Asked here, on the game thread.
    bTryGL = FOpenGLDrv::IsRunning() && FOpenGLDrv::CanDrawToWindows(GLWindowError);
    // SDL keeps its hints in a list that its calls and its own threads (a sound device's, say)
    // read without a lock: they are set here, before the window's thread starts.
    SetRendererHints(FOpenGLDrv::IsRunning(), FOpenGLDrv::HasGPUDeviceNode());
    bOpenerDone = false;
    // SDL's start (its session-bus connection, the display connection, the input method with its
    // compose table) takes tens of milliseconds in which the game thread can run the terminal's
    // first frames. Only this thread calls SDL until FinishOpen has joined it, but for the sound
    // device, which waits for FSDLSubsystemLock (SDL's start writes its hint list too).
    Opener = std::thread([this, Title8 = Title.ToUTF8(), Width, Height]
    {
        OpenerError = StartSDLWindow(Title8.c_str(), Width, Height);
        bOpenerDone.store(true, std::memory_order_release);
    });
}

void FHostWindow::SetRendererHints(bool bGLRunning, bool bGPUDevice)
{
    if (bGLRunning)
    {
        // The engine layer's GL context lives on the render thread; a second, GLX context of SDL's
        // own in the process fails to become current on some X servers (BadAccess under Xvfb with
        // Mesa), which ends the program. Where the backend cannot draw into the window, the frames
        // are CPU images: SDL presents them without OpenGL then (the environment may still choose
        // otherwise).
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    }
    // The window shows an image painted on the CPU. Without a GPU an accelerated SDL renderer is
    // OpenGL on a software rasterizer, which takes about a second to start and copies the image
    // once more: the software renderer is asked for then, unless SDL_RENDER_DRIVER names one, and
    // its window surface is the desktop's own (SDL would otherwise put it in an OpenGL texture
    // too; SDL_FRAMEBUFFER_ACCELERATION in the environment still decides).
    const char* Driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool bDriverNamed = Driver != nullptr && Driver[0] != 0;
    bAcceleratedRenderer = bDriverNamed || bGPUDevice;
    if (!bAcceleratedRenderer)
    {
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    }
}

bool FHostWindow::FinishOpen(FString& OutError)
{
    if (Opener.joinable())
    {
        Opener.join();
    }
    if (!OpenerError.IsEmpty())
    {
        OutError = OpenerError;
        return false;
    }
    if (Window == nullptr)
    {
        OutError = TEXT("the window was not opened");
        return false;
    }
    if (bTryGL && AttachGL())
    {
        // Frames wait for the display's refresh where there is a GPU to wait for, as SDL's
        // accelerated renderer did, unless the run asks otherwise (below).
        bVSync = FOpenGLDrv::HasGPUDeviceNode() && FOpenGLDrv::SetSwapInterval(1);
    }
    else if (Renderer == nullptr && !CreateSDLRenderer(OutError))
    {
        return false;
    }
    // The run's setting is in place by now (the player's set-up comes first): the window starts
    // with it, so what it says it uses from its first frame is what it uses.
    FollowVSyncSetting();
    FPlatformApplicationMisc::SetClipboard(MakeShared<FSDLClipboard>());
    FSlateApplication::Get().SetPlatformCursor(MakeShared<FSDLCursor>(Window));
    return true;
}

bool FHostWindow::IsOpenFinished() const
{
    return bOpenerDone.load(std::memory_order_acquire);
}

FString FHostWindow::StartSDLWindow(const char* Title, int32 Width, int32 Height)
{
    // Held throughout: SDL's video start and the window's making add to SDL's hint list, which
    // the sound device's start reads.
    FScopeLock SubsystemLock(&FSDLSubsystemLock::Get());
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        return FString::Printf(TEXT("SDL could not start: %s"), *FString::FromUTF8(SDL_GetError()));
    }
    bSDLStarted = true;
    Window = SDL_CreateWindow(Title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Width, Height,
                              SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (Window == nullptr)
    {
        return FString::Printf(TEXT("the window could not be made: %s"), *FString::FromUTF8(SDL_GetError()));
    }
    // Where the OpenGL backend may draw into the window, FinishOpen tries it first.
    FString Error;
    if (!bTryGL && !CreateSDLRenderer(Error))
    {
        return Error;
    }
#if QV_HOST_DISPLAY_WAIT
    // The X server fills the window (its first touch of that part of the screen) while the
    // terminal starts and the first present is prepared, rather than in the first present.
    ClearHostX11Window(Window);
    DisplayWait.Attach(Window);
#endif
    if (!bTryGL)
    {
        PrepareFirstPresent(Width, Height);
    }
    SDL_StartTextInput();
    return FString();
}

void FHostWindow::PrepareFirstPresent(int32 Width, int32 Height)
{
    // The first present would otherwise make the streaming texture and the window's surface and
    // touch their memory for the first time (in the desktop's shared memory too): done here,
    // ahead of the first image, with a black picture, which the window shows already.
    if (!EnsureTexture(Width, Height))
    {
        return;
    }
    void* Pixels = nullptr;
    int32 Pitch = 0;
    if (SDL_LockTexture(Texture, nullptr, &Pixels, &Pitch) == 0)
    {
        std::memset(Pixels, 0, static_cast<size_t>(Pitch) * static_cast<size_t>(Height));
        SDL_UnlockTexture(Texture);
    }
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, Texture, nullptr, nullptr);
    SDL_RenderPresent(Renderer);
}

bool FHostWindow::CreateSDLRenderer(FString& OutError)
{
    // An accelerated renderer where SetRendererHints chose one, else (or when it cannot start) SDL's software one.
    if (bAcceleratedRenderer)
    {
        Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
    if (Renderer == nullptr)
    {
        Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (Renderer == nullptr)
    {
        OutError = FString::Printf(TEXT("no renderer for the window: %s"), *FString::FromUTF8(SDL_GetError()));
        return false;
    }
    // The renderer SDL picked (a hint may override the request) says whether it waits for the display.
    SDL_RendererInfo Info;
    bVSync = SDL_GetRendererInfo(Renderer, &Info) == 0 && (Info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    return true;
}

bool FHostWindow::AttachGL()
{
    void* XDisplay = nullptr;
    unsigned long XWindow = 0;
    if (!GetHostX11Window(Window, XDisplay, XWindow))
    {
        GLWindowError = TEXT("the window is not an X11 window");
        return false;
    }
    bGLPresenting = FOpenGLDrv::AttachWindow(XWindow, GLWindowError);
    return bGLPresenting;
}

bool FHostWindow::SetVSync(bool bEnable)
{
    GRequestsMayBeBuffered = true;
    if (bGLPresenting)
    {
        bVSync = FOpenGLDrv::SetSwapInterval(bEnable ? 1 : 0) ? bEnable : bVSync;
        return bVSync == bEnable;
    }
    if (Renderer == nullptr || SDL_RenderSetVSync(Renderer, bEnable ? 1 : 0) != 0)
    {
        return false;
    }
    bVSync = bEnable;
    return true;
}

void FHostWindow::FollowVSyncSetting()
{
    // Console variables are never removed: once found, the variable is kept.
    if (VSyncVariable == nullptr)
    {
        VSyncVariable = IConsoleManager::Get().FindConsoleVariable(TEXT("r.VSync"));
    }
    if (VSyncVariable == nullptr)
    {
        return;
    }
    const bool bWant = VSyncVariable->GetInt() != 0;
    if (bWant != bVSync && !SetVSync(bWant))
    {
        HostSay(FString::Printf(TEXT("Quorvin host: the renderer cannot switch vertical sync %s; it stays %s."), bWant ? TEXT("on") : TEXT("off"),
                                bVSync ? TEXT("on") : TEXT("off")));
        VSyncVariable->Set(bVSync ? 1 : 0);
    }
}

FHostWindow::~FHostWindow()
{
    if (Opener.joinable())
    {
        Opener.join();
    }
    if (FSlateApplication::IsInitialized())
    {
        FSlateApplication::Get().SetPlatformCursor(nullptr);
    }
    FPlatformApplicationMisc::SetClipboard(nullptr);
    if (Texture != nullptr)
    {
        SDL_DestroyTexture(Texture);
    }
    if (Renderer != nullptr)
    {
        SDL_DestroyRenderer(Renderer);
    }
    if (bGLPresenting)
    {
        // The backend lets go of the window before it goes.
        FOpenGLDrv::DetachWindow();
    }
    if (Window != nullptr)
    {
        SDL_DestroyWindow(Window);
    }
    if (bSDLStarted)
    {
        FScopeLock SubsystemLock(&FSDLSubsystemLock::Get());
        SDL_Quit();
    }
}

TArray<FHostEvent> FHostWindow::PollEvents()
{
    TArray<FHostEvent> Records;
    LastPumpSeconds = FPlatformTime::Seconds();
    GRequestsMayBeBuffered = true;
    SDL_Event Event;
    while (SDL_PollEvent(&Event) != 0)
    {
        Records.Append(TranslateSDLEvent(Event, InputState));
    }
    return Records;
}

bool FHostWindow::WaitForEvents(double Seconds)
{
    if (Window == nullptr)
    {
        return false;
    }
    const int32 Milliseconds = static_cast<int32>(FMath::Clamp(Seconds * 1000.0, 0.0, 60000.0));
#if QV_HOST_DISPLAY_WAIT
    if (DisplayWait.IsAttached())
    {
        // Events SDL holds already need no wait; the check does not fetch new ones.
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE)
        {
            return true;
        }
        const bool bPending = DisplayWait.Wait(Milliseconds, GRequestsMayBeBuffered);
        GRequestsMayBeBuffered = false;
        return bPending || FPlatformTime::Seconds() - LastPumpSeconds >= 1.0;
    }
#endif
    // A null event leaves the event in the queue.
    return SDL_WaitEventTimeout(nullptr, Milliseconds) != 0;
}

void FHostWindow::PreparePresent(const FSlatePaintedImage& Image)
{
    bPresentPrepared = false;
    if (Renderer == nullptr || Image.Width <= 0 || Image.Height <= 0)
    {
        return;
    }
    if (!EnsureTexture(Image.Width, Image.Height))
    {
        return;
    }
    GRequestsMayBeBuffered = true;
    SDL_UpdateTexture(Texture, nullptr, Image.Pixels.GetData(), Image.Width * 4);
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, Texture, nullptr, nullptr);
    // The renderer batches its commands until the present: the copy is made now instead.
    SDL_RenderFlush(Renderer);
    bPresentPrepared = true;
}

void FHostWindow::Present(const FSlatePaintedImage& Image)
{
    if (!bPresentPrepared)
    {
        PreparePresent(Image);
    }
    if (!bPresentPrepared)
    {
        return;
    }
    bPresentPrepared = false;
    GRequestsMayBeBuffered = true;
    SDL_RenderPresent(Renderer);
    FRenderCounters::AddPresent();
}

bool FHostWindow::EnsureTexture(int32 Width, int32 Height)
{
    if (Texture == nullptr || TextureWidth != Width || TextureHeight != Height)
    {
        if (Texture != nullptr)
        {
            SDL_DestroyTexture(Texture);
        }
        // FColor is stored B, G, R, A: a little-endian 32-bit ARGB word.
        Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, Width, Height);
        TextureWidth = Width;
        TextureHeight = Height;
    }
    return Texture != nullptr;
}

int32 FHostWindow::GetRefreshRate() const
{
    SDL_DisplayMode Mode;
    if (Window != nullptr && SDL_GetWindowDisplayMode(Window, &Mode) == 0 && Mode.refresh_rate > 0)
    {
        return Mode.refresh_rate;
    }
    return 60;
}

/*
 * Starts and stops the one OpenGL render backend of the process and chooses between it and the CPU
 * renderer. The backend, its window presenter and the reason windows cannot be drawn all live in
 * function-local statics that the game thread manages. Every GL call is sent as a render command
 * and waited for with FlushRenderingCommands, since the context is current only on the rendering
 * thread. Start installs the backend, presenter and world renderer as the engine's GPU hooks, and
 * Stop removes them before tearing down.
 */
#include "OpenGLDrv.h"

#include "CoreGlobals.h"

#include "GPUWindowPresenter.h"
#include "OpenGLRenderBackend.h"
#include "OpenGLWindowPresenter.h"
#include "RenderingThread.h"
#include "WorldRenderBackend.h"

#include <glob.h>
#include <memory>

DEFINE_LOG_CATEGORY_STATIC(LogOpenGLDrv, Log, All)

namespace
{
// Null while no backend runs; IsRunning and every call below test it before use.
std::unique_ptr<FOpenGLRenderBackend>& Backend()
{
    static std::unique_ptr<FOpenGLRenderBackend> Instance;
    return Instance;
}

std::unique_ptr<FOpenGLWindowPresenter>& Presenter()
{
    static std::unique_ptr<FOpenGLWindowPresenter> Instance;
    return Instance;
}

// Why the running context cannot draw into windows (empty when it can).
FString& WindowError()
{
    static FString Text;
    return Text;
}
} // namespace

bool ParseRendererPreference(const FString& Text, ERendererPreference& Out)
{
    if (Text.Equals(TEXT("auto"), ESearchCase::IgnoreCase))
    {
        Out = ERendererPreference::Auto;
    }
    else if (Text.Equals(TEXT("gl"), ESearchCase::IgnoreCase))
    {
        Out = ERendererPreference::GL;
    }
    else if (Text.Equals(TEXT("cpu"), ESearchCase::IgnoreCase))
    {
        Out = ERendererPreference::CPU;
    }
    else
    {
        return false;
    }
    return true;
}

bool FOpenGLDrv::Start(FString& OutRenderer, FString& OutError, bool bForWindows)
{
    check(IsInGameThread());
    // A second Start reuses the running backend and ignores bForWindows, so the window reason
    // recorded by the first Start stays.
    if (Backend())
    {
        OutRenderer = Backend()->GetRenderer();
        return true;
    }
    // The context belongs to the thread that runs render commands: made there.
    auto Made = std::make_unique<FOpenGLRenderBackend>();
    FOpenGLRenderBackend* Raw = Made.get();
    bool bOk = false;
    FString Error;
    FString NoWindows = TEXT("the OpenGL context was made without windows");
    FlushRenderingCommands();
    // The flush after this command makes the game thread wait for it, so the locals captured by
    // reference (bOk, Error, NoWindows) stay alive until it has run.
    ENQUEUE_RENDER_COMMAND(OpenGLDrvStart)([Raw, &bOk, &Error, &NoWindows, bForWindows](FRHICommandListImmediate&) {
        bOk = Raw->Init(Error, bForWindows, &NoWindows);
        if (bOk)
        {
            // The presenter is made in the same command, on the thread where the context is
            // current, from the backend's GL functions, images, programs and context.
            Presenter() = std::make_unique<FOpenGLWindowPresenter>(Raw->GetGL(), Raw->GetImages(), Raw->GetPrograms(), Raw->GetContext());
        }
    });
    FlushRenderingCommands();
    if (!bOk)
    {
        OutError = Error;
        return false;
    }
    OutRenderer = Raw->GetRenderer();
    // Only a successful Init hands ownership to the static; on failure Made frees the backend when
    // this function returns.
    Backend() = std::move(Made);
    // NoWindows holds whatever Init left in it, starting from the default text above. It is kept
    // only when the context cannot draw into windows.
    WindowError() = Backend()->GetContext().CanDrawToWindows() ? FString() : NoWindows;
    if (bForWindows && !WindowError().IsEmpty())
    {
        UE_LOG(LogOpenGLDrv, Warning, TEXT("OpenGL cannot draw into windows: %s"), *WindowError());
    }
    SetGPURenderBackend(Backend().get());
    SetGPUWindowPresenter(Presenter().get());
    SetWorldRenderBackend(Backend()->GetWorldRenderer());
    return true;
}

void FOpenGLDrv::Stop()
{
    check(IsInGameThread());
    if (!Backend())
    {
        return;
    }
    FOpenGLRenderBackend* Raw = Backend().get();
    FlushRenderingCommands();
    SetWorldRenderBackend(nullptr);
    SetGPUWindowPresenter(nullptr);
    // The presenter is released and destroyed before the backend shuts down, both on the rendering
    // thread, because it was made from the backend's objects and context.
    ENQUEUE_RENDER_COMMAND(OpenGLDrvStop)([Raw](FRHICommandListImmediate&) {
        Presenter()->Release();
        Presenter().reset();
        Raw->Shutdown();
    });
    FlushRenderingCommands();
    // The GPU backend hook is cleared only after the shutdown command has run, and the backend
    // object is destroyed last.
    SetGPURenderBackend(nullptr);
    Backend().reset();
}

bool FOpenGLDrv::IsRunning()
{
    return Backend() != nullptr;
}

bool FOpenGLDrv::HasGPUDeviceNode()
{
    // Direct rendering (Mesa's drivers), NVIDIA's driver and WSL's GPU each open one of these;
    // without any, a context can only be made on a software rasterizer.
    for (const char* Pattern : {"/dev/dri/renderD*", "/dev/dri/card*", "/dev/nvidia[0-9]*", "/dev/dxg"})
    {
        glob_t Found{};
        // A nonzero result from glob, whether no match or an error, counts as no device here, as
        // does an empty match list.
        const bool bAny = glob(Pattern, GLOB_NOSORT, nullptr, &Found) == 0 && Found.gl_pathc > 0;
        globfree(&Found);
        if (bAny)
        {
            return true;
        }
    }
    return false;
}

bool FOpenGLDrv::IsSoftwareRenderer(const FString& Renderer)
{
    // A case-sensitive substring test: any renderer name containing one of these three words
    // counts as software.
    return Renderer.Contains(TEXT("llvmpipe")) || Renderer.Contains(TEXT("softpipe")) || Renderer.Contains(TEXT("swrast"));
}

// CPU always stops any backend and picks CPU. Auto picks CPU when there is no device node, when no
// context can be made, or when the renderer is software (after stopping it), and picks GL
// otherwise. GL never falls back: it sets bFailed when no context can be made and keeps even a
// software renderer. bGL is set only on the last path.
FRendererChoice FOpenGLDrv::Choose(ERendererPreference Preference, bool bForWindows)
{
    FRendererChoice Choice;
    if (Preference == ERendererPreference::CPU)
    {
        Stop();
        Choice.Reason = TEXT("the CPU renderer was asked for");
        UE_LOG(LogOpenGLDrv, Log, TEXT("Renderer: CPU (%s)"), *Choice.Reason);
        return Choice;
    }
    if (Preference == ERendererPreference::Auto && !HasGPUDeviceNode())
    {
        // Loading the GL driver only to learn that it rasterizes in software costs start-up
        // hundreds of milliseconds.
        Stop();
        Choice.Reason = TEXT("no GPU device (/dev/dri, /dev/nvidia*, /dev/dxg): OpenGL would run on a software rasterizer");
        UE_LOG(LogOpenGLDrv, Warning, TEXT("Renderer: CPU, %s"), *Choice.Reason);
        return Choice;
    }
    FString Error;
    // Start may return a backend that is already running, whose renderer is then checked as if it
    // were new.
    if (!Start(Choice.GLRenderer, Error, bForWindows))
    {
        if (Preference == ERendererPreference::GL)
        {
            Choice.bFailed = true;
            Choice.Reason = FString::Printf(TEXT("the GL renderer was asked for but no OpenGL context could be made: %s"), *Error);
            UE_LOG(LogOpenGLDrv, Error, TEXT("Renderer: %s"), *Choice.Reason);
            return Choice;
        }
        Choice.Reason = FString::Printf(TEXT("no OpenGL context could be made (%s)"), *Error);
        UE_LOG(LogOpenGLDrv, Warning, TEXT("Renderer: CPU, %s"), *Choice.Reason);
        return Choice;
    }
    if (Preference == ERendererPreference::Auto && IsSoftwareRenderer(Choice.GLRenderer))
    {
        Stop();
        Choice.Reason = FString::Printf(TEXT("the OpenGL renderer '%s' is a software rasterizer"), *Choice.GLRenderer);
        UE_LOG(LogOpenGLDrv, Warning, TEXT("Renderer: CPU, %s"), *Choice.Reason);
        return Choice;
    }
    Choice.bGL = true;
    Choice.Reason = Preference == ERendererPreference::GL ? TEXT("the GL renderer was asked for")
                                                          : TEXT("the OpenGL renderer is hardware-accelerated");
    UE_LOG(LogOpenGLDrv, Log, TEXT("Renderer: OpenGL on '%s' (%s)"), *Choice.GLRenderer, *Choice.Reason);
    return Choice;
}

FString FOpenGLDrv::CheckShaderCompiles(const char* FragmentBody)
{
    if (!Backend())
    {
        return TEXT("the OpenGL backend is not running");
    }
    FString Log;
    FOpenGLRenderBackend* Raw = Backend().get();
    // FragmentBody and Log are used on the rendering thread; the flush below keeps both alive
    // until the command is done.
    ENQUEUE_RENDER_COMMAND(OpenGLDrvCheckShader)([Raw, FragmentBody, &Log](FRHICommandListImmediate&) {
        Log = Raw->GetPrograms().CheckCompiles(FragmentBody);
    });
    FlushRenderingCommands();
    return Log;
}

void FOpenGLDrv::Finish()
{
    if (!Backend())
    {
        return;
    }
    FOpenGLRenderBackend* Raw = Backend().get();
    ENQUEUE_RENDER_COMMAND(OpenGLDrvFinish)([Raw](FRHICommandListImmediate&) { Raw->Finish(); });
    FlushRenderingCommands();
}

uint64 FOpenGLDrv::GetNumGPUPasses()
{
    return Backend() ? Backend()->GetNumPasses() : 0;
}

uint64 FOpenGLDrv::GetNumGPUDrawCalls()
{
    return Backend() ? Backend()->GetNumDrawCalls() : 0;
}

bool FOpenGLDrv::CanDrawToWindows(FString& OutWhy)
{
    if (!Backend())
    {
        OutWhy = TEXT("the OpenGL backend is not running");
        return false;
    }
    // Empty when the running context can draw into windows, so an empty reason means yes.
    OutWhy = WindowError();
    return OutWhy.IsEmpty();
}

bool FOpenGLDrv::AttachWindow(uint64 NativeWindow, FString& OutError)
{
    check(IsInGameThread());
    if (!CanDrawToWindows(OutError))
    {
        return false;
    }
    FOpenGLRenderBackend* Raw = Backend().get();
    bool bOk = false;
    // OutError is written on the rendering thread while the game thread waits in the flush below.
    ENQUEUE_RENDER_COMMAND(OpenGLDrvAttachWindow)([Raw, NativeWindow, &bOk, &OutError](FRHICommandListImmediate&) {
        bOk = Raw->GetContext().AttachWindow(NativeWindow, OutError);
        // A window shows each picture at once unless asked to wait for the display.
        Raw->GetContext().SetSwapInterval(0);
    });
    FlushRenderingCommands();
    return bOk;
}

void FOpenGLDrv::DetachWindow()
{
    check(IsInGameThread());
    if (!Backend())
    {
        return;
    }
    FOpenGLRenderBackend* Raw = Backend().get();
    ENQUEUE_RENDER_COMMAND(OpenGLDrvDetachWindow)([Raw](FRHICommandListImmediate&) { Raw->GetContext().DetachWindow(); });
    FlushRenderingCommands();
}

bool FOpenGLDrv::SetSwapInterval(int32 Interval)
{
    check(IsInGameThread());
    if (!Backend())
    {
        return false;
    }
    FOpenGLRenderBackend* Raw = Backend().get();
    bool bOk = false;
    // bOk stays false when the context refuses the interval.
    ENQUEUE_RENDER_COMMAND(OpenGLDrvSwapInterval)([Raw, Interval, &bOk](FRHICommandListImmediate&) { bOk = Raw->GetContext().SetSwapInterval(Interval); });
    FlushRenderingCommands();
    return bOk;
}

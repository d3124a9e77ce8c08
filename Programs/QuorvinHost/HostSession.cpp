/*
 * Steps of a host run around the session loop. BeginHostWindow and FinishHostWindow decide
 * together whether the run has a desktop window: BeginHostWindow returns null offscreen, or starts
 * opening one, and FinishHostWindow later completes it. The window then shows OpenGL pictures or
 * CPU pictures, or is dropped for offscreen or for failure. DispatchHostEvent turns host input
 * records into Slate calls. RunHostSession hands the options, window and engine tick to
 * FHostSessionRun, whose Run gives the exit code.
 */
#include "HostSession.h"

#include "Framework/Application/SlateApplication.h"
#include "HostOutput.h"
#include "HostSessionRun.h"
#include "HostWindow.h"
#include "ImageUtils.h"
#include "OpenGLDrv.h"
#include "Slate/SlateRetainedPainter.h"

TUniquePtr<FHostWindow> BeginHostWindow(const FHostOptions& Options)
{
    TUniquePtr<FHostWindow> Window;
    // Offscreen by request or for lack of a display both return null, and each is said with its
    // reason; only with a display is a window started.
    if (Options.bOffscreen)
    {
        HostSay(TEXT("Quorvin host: running offscreen (asked for)."));
    }
    else if (!FHostWindow::HasDisplay())
    {
        HostSay(TEXT("Quorvin host: no display (DISPLAY and WAYLAND_DISPLAY are unset); running offscreen."));
    }
    else
    {
        Window = MakeUnique<FHostWindow>();
        Window->BeginOpen(TEXT("Quorvin"), Options.Width, Options.Height);
    }
    return Window;
}

void FinishHostWindow(TUniquePtr<FHostWindow>& Window, const FHostOptions& Options, bool& bOutFailed)
{
    // Cleared first, so a null window and the fallbacks below all report no failure.
    bOutFailed = false;
    if (!Window)
    {
        return;
    }
    FString Error;
    if (!Window->FinishOpen(Error))
    {
        // A window that cannot open is not a failure: the window is dropped and the run goes on
        // offscreen.
        HostSay(FString::Printf(TEXT("Quorvin host: %s; running offscreen."), *Error));
        Window.Reset();
    }
    else if (FOpenGLDrv::IsRunning() && !Window->IsGLPresenting() && Options.bGLWindowRequired)
    {
        // The only failing case: OpenGL runs and is required, yet cannot draw into the window.
        HostSayError(FString::Printf(TEXT("Quorvin host: error: the GL renderer was asked for but OpenGL cannot draw into the window: %s."),
                            *Window->GetGLWindowError()));
        Window.Reset();
        bOutFailed = true;
    }
    else
    {
        // OpenGL runs but cannot present here: the window still opens, showing CPU pictures, and
        // the reason is said.
        if (FOpenGLDrv::IsRunning() && !Window->IsGLPresenting())
        {
            HostSay(FString::Printf(TEXT("Renderer: the window shows pictures painted on the CPU, read back from the GPU, since "
                                         "OpenGL cannot draw into it: %s."),
                                *Window->GetGLWindowError()));
        }
        HostSay(FString::Printf(TEXT("Quorvin host: window open (%d x %d)%s%s."), Options.Width, Options.Height,
                            Window->IsGLPresenting() ? TEXT(", drawn with OpenGL") : TEXT(""),
                            Window->IsVSynced() ? TEXT(", vertical sync") : TEXT("")));
    }
}

bool WritePaintedPNG(const FSlatePaintedImage& Image, const FString& Path)
{
    if (FImageUtils::WritePNG(Path, Image.Width, Image.Height, Image.Pixels))
    {
        HostSay(FString::Printf(TEXT("Quorvin host: wrote %s (%d x %d)."), *Path, Image.Width, Image.Height));
        return true;
    }
    HostSayError(FString::Printf(TEXT("Quorvin host: could not write %s."), *Path));
    return false;
}

void DispatchHostEvent(const FHostEvent& Event, bool& bOutQuit)
{
    FSlateApplication& Slate = FSlateApplication::Get();
    switch (Event.Type)
    {
    case EHostEventType::KeyDown: Slate.ProcessKeyDownEvent(Event.Key); break;
    case EHostEventType::KeyUp: Slate.ProcessKeyUpEvent(Event.Key); break;
    case EHostEventType::Char: Slate.ProcessKeyCharEvent(Event.Char); break;
    case EHostEventType::MouseMove: Slate.ProcessMouseMoveEvent(Event.Pointer); break;
    case EHostEventType::MouseButtonDown: Slate.ProcessMouseButtonDownEvent(Event.Pointer); break;
    case EHostEventType::MouseButtonUp: Slate.ProcessMouseButtonUpEvent(Event.Pointer); break;
    case EHostEventType::MouseDoubleClick: Slate.ProcessMouseButtonDoubleClickEvent(Event.Pointer); break;
    case EHostEventType::MouseWheel: Slate.ProcessMouseWheelOrGestureEvent(Event.Pointer); break;
    case EHostEventType::MouseLeft: Slate.ProcessMouseLeftWindows(); break;
    // Exposed does nothing here; the session loop notes it itself to owe a present.
    case EHostEventType::Exposed: break;
    case EHostEventType::Resized:
        // Only the first top-level window is resized; with none, the resize is dropped.
        if (Slate.GetTopLevelWindows().Num() > 0)
        {
            Slate.GetTopLevelWindows()[0]->Resize(FVector2D(Event.NewSize.X, Event.NewSize.Y));
        }
        break;
    case EHostEventType::FocusGained: break;
    // Losing focus is handled like the mouse leaving the windows.
    case EHostEventType::FocusLost: Slate.ProcessMouseLeftWindows(); break;
    // Quit only sets the flag; nothing here clears it, so a true value set earlier stays.
    case EHostEventType::Quit: bOutQuit = true; break;
    }
}

int32 RunHostSession(const FHostOptions& Options, TUniquePtr<FHostWindow> Window, TFunctionRef<void(float)> TickEngine,
                     double ProcessStartSeconds)
{
    FHostSessionRun Session(Options, MoveTemp(Window), TickEngine, ProcessStartSeconds);
    return Session.Run();
}

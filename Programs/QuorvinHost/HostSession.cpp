#include "HostSession.h"

#include "CoreGlobals.h"
#include "HAL/IConsoleManager.h"

#include "Engine/Engine.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/PlayerController.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "HostDemoWidget.h"
#include "HostKeyScript.h"
#include "HostOutput.h"
#include "HostPictures.h"
#include "HostReplay.h"
#include "HostReplayScreen.h"
#include "HostStats.h"
#include "HostTerminal.h"
#include "HostTerminalWidget.h"
#include "HostWindow.h"
#include "ImageUtils.h"
#include "Misc/FileHelper.h"
#include "OpenGLDrv.h"
#include "Slate/SGameViewport.h"
#include "Slate/SlateRetainedPainter.h"

#include <algorithm>

namespace
{
/** The game window, its viewport and the widget shown in it, for the length of a session. */
class FHostScene
{
public:
    FHostScene(int32 Width, int32 Height, const TFunction<void(APlayerController*)>& OnPlayerReady, bool bTerminal, bool bDemoScene,
               const TArray<FString>& Apps,
               UClass* ScreenClass)
    {
        FSlateApplication::Create();
        World = UWorld::CreateWorld(EWorldType::Game, FName(TEXT("HostWorld")));
        ViewportClient = NewObject<UGameViewportClient>(GEngine);
        ViewportClient->Init(World);
        GEngine->GameViewport = ViewportClient;
        APlayerController* Player = World->SpawnActor<APlayerController>();
        if (OnPlayerReady)
        {
            OnPlayerReady(Player);
        }

        TSharedRef<SGameViewport> Viewport = MakeShared<SGameViewport>();
        Viewport->Construct(SGameViewport::FArguments(), ViewportClient);
        GameWindow = SNew(SWindow).Title(TEXT("Quorvin")).ClientSize(FVector2D(Width, Height));
        GameWindow->SetContent(Viewport);
        FSlateApplication::Get().AddWindow(GameWindow.ToSharedRef());
        FSlateApplication::Get().RegisterGameViewport(Viewport);

        if (bTerminal)
        {
            Terminal = MakeUnique<FHostTerminal>();
            if (!Terminal->Start(Player, bDemoScene, Apps, TerminalError, ScreenClass))
            {
                Terminal.Reset();
                return;
            }
            Widget = Terminal->GetWidget();
        }
        else
        {
            DemoWidget = CreateWidget<UQuorvinHostDemoWidget>(Player);
            Widget = DemoWidget;
            Widget->AddToViewport(0);
        }
        Widget->SetKeyboardFocus();
    }

    ~FHostScene()
    {
        if (IsValid(Widget))
        {
            Widget->RemoveFromParent();
        }
        Terminal.Reset();
        GameWindow = nullptr;
        FSlateApplication::Shutdown();
        if (GEngine != nullptr)
        {
            GEngine->GameViewport = nullptr;
        }
        World->DestroyWorld();
    }

    TSharedPtr<SWindow> GameWindow;
    UGameViewportClient* ViewportClient = nullptr;
    UWorld* World = nullptr;
    /** The widget shown: the demonstration widget or the terminal widget. */
    UUserWidget* Widget = nullptr;
    UQuorvinHostDemoWidget* DemoWidget = nullptr;
    TUniquePtr<FHostTerminal> Terminal;
    /** Why the terminal could not start (the scene then shows nothing). */
    FString TerminalError;

};

} // namespace

TUniquePtr<FHostWindow> BeginHostWindow(const FHostOptions& Options)
{
    TUniquePtr<FHostWindow> Window;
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
    bOutFailed = false;
    if (!Window)
    {
        return;
    }
    FString Error;
    if (!Window->FinishOpen(Error))
    {
        HostSay(FString::Printf(TEXT("Quorvin host: %s; running offscreen."), *Error));
        Window.Reset();
    }
    else if (FOpenGLDrv::IsRunning() && !Window->IsGLPresenting() && Options.bGLWindowRequired)
    {
        HostSay(FString::Printf(TEXT("Quorvin host: error: the GL renderer was asked for but OpenGL cannot draw into the window: %s."),
                            *Window->GetGLWindowError()));
        Window.Reset();
        bOutFailed = true;
    }
    else
    {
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
    HostSay(FString::Printf(TEXT("Quorvin host: could not write %s."), *Path));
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
    case EHostEventType::Exposed: break;
    case EHostEventType::Resized:
        if (Slate.GetTopLevelWindows().Num() > 0)
        {
            Slate.GetTopLevelWindows()[0]->Resize(FVector2D(Event.NewSize.X, Event.NewSize.Y));
        }
        break;
    case EHostEventType::FocusGained: break;
    case EHostEventType::FocusLost: Slate.ProcessMouseLeftWindows(); break;
    case EHostEventType::Quit: bOutQuit = true; break;
    }
}

int32 RunHostSession(const FHostOptions& Options, TUniquePtr<FHostWindow> Window, TFunctionRef<void(float)> TickEngine,
                     double ProcessStartSeconds)
{
    FHostKeyScript Script;
    if (!ParseHostKeysOption(Options.Keys, Script))
    {
        return 1;
    }

    const bool bReplay = !Options.VTReplayPath.IsEmpty();
    TArray<uint8> ReplayBytes;
    if (bReplay && !FFileHelper::LoadFileToArray(ReplayBytes, *Options.VTReplayPath))
    {
        HostSay(FString::Printf(TEXT("Quorvin host: --vt-replay: could not read %s."), *Options.VTReplayPath));
        return 1;
    }
    const bool bTerminal = Options.bTerminal || !Options.TerminalPngPath.IsEmpty() || bReplay || !Options.CellsOutPath.IsEmpty() ||
                           !Options.AnsiPath.IsEmpty();
    FHostScene Scene(Options.Width, Options.Height, Options.OnPlayerReady, bTerminal, Options.bDemoScene, Options.Apps,
                     bReplay ? UQuorvinHostReplayScreen::StaticClass() : nullptr);
    if (bTerminal && !Scene.Terminal)
    {
        HostSay(FString::Printf(TEXT("Quorvin host: the terminal could not start: %s."), *Scene.TerminalError));
        return 1;
    }
    if (Options.bAllEffects && Scene.Terminal)
    {
        Scene.Terminal->EnableAllEffects();
    }
    if (!Options.AnsiPath.IsEmpty() && !Scene.Terminal->ShowAnsiFile(Options.AnsiPath))
    {
        HostSay(TEXT("Quorvin host: --ansi: the ANSICat applet could not be opened."));
        return 1;
    }
    // One frame of the terminal while nothing else happens: the worker draws meanwhile.
    const float SettleStep = HostFixedStep(Window.Get());
    const auto SettleFrame = [&TickEngine, SettleStep]()
    {
        FSlateApplication::Get().Tick(HostOffscreenStep);
        TickEngine(SettleStep);
        FPlatformProcess::Sleep(0.002f);
    };
    // The terminal's first frame hands its worker the font to load, which it does while the
    // desktop window opens.
    if (Scene.Terminal)
    {
        SettleFrame();
    }
    // The window opens on a thread of its own while the terminal's first frames run here (its
    // chain of effects is built, the worker draws); it is made ready once it is open.
    bool bWindowPending = Window.IsValid();
    bool bWindowFailed = false;
    // The OpenGL backend draws the window's picture itself, from the images' GPU copies.
    bool bPaintOnGPU = false;
    double FrameBudget = 0.0;
    // Without the OpenGL backend the window's pictures are painted on the CPU, whatever window
    // opens: the painter may paint ahead meanwhile.
    const bool bPaintsOnCPU = !FOpenGLDrv::IsRunning();
    // Makes the window ready once it is open, or (bWait) waits for it.
    const auto FinishWindow = [&](bool bWait)
    {
        if (bWindowPending && (bWait || Window->IsOpenFinished()))
        {
            bWindowPending = false;
            FinishHostWindow(Window, Options, bWindowFailed);
            bPaintOnGPU = Window && Window->IsGLPresenting();
            FrameBudget = Window ? 1.0 / Window->GetRefreshRate() : 0.0;
        }
    };
    FHostFrameStats Stats;
    FSlateRetainedPainter Painter;
    // The window shows nothing of its own until the first present, and again after the desktop
    // lost its picture (exposed) or resized it.
    bool bPresentOwed = true;
    // Paints the window (only what changed) and presents it when it changed; true when the window
    // shows something new. Keys whose effect the terminal's image now holds are timed, and the
    // first image holding the terminal ends the start-up time.
    const auto ShowFrame = [&]() -> bool
    {
        if (bWindowPending)
        {
            if (bPaintsOnCPU)
            {
                Painter.Paint(*Scene.GameWindow);
            }
            return false;
        }
        const bool bRepainted = bPaintOnGPU ? Painter.PaintOnGPU(*Scene.GameWindow, bPresentOwed) : Painter.Paint(*Scene.GameWindow);
        bool bShown = bRepainted;
        if (Window && (bRepainted || bPresentOwed))
        {
            if (!bPaintOnGPU)
            {
                Window->Present(Painter.GetImage());
            }
            bPresentOwed = false;
            Stats.bPresented = true;
            bShown = true;
        }
        const double Now = FPlatformTime::Seconds();
        uint64 DataFrame = 0;
        const bool bTerminalShown = !Scene.Terminal || Scene.Terminal->GetPublishedDataFrame(DataFrame);
        if (Scene.Terminal && bTerminalShown)
        {
            for (const double EntrySeconds : Scene.Terminal->GetWidget()->TakeKeysEnteredBy(DataFrame))
            {
                Stats.KeyToImageSeconds.Add(Now - EntrySeconds);
            }
        }
        if (Stats.FirstFrameSeconds < 0.0 && bTerminalShown && bShown)
        {
            Stats.FirstFrameSeconds = Now - ProcessStartSeconds;
        }
        return bShown;
    };

    // Every terminal run starts once its font is applied: before that the terminal's size in
    // cells follows a placeholder cell size and changes again when the font arrives.
    // Meanwhile the window shows what there is, so the terminal appears with its first image.
    const auto SettleAndShowFrame = [&SettleFrame, &ShowFrame, &FinishWindow]()
    {
        SettleFrame();
        FinishWindow(false);
        ShowFrame();
    };
    if (Scene.Terminal && !FramesUntilSteady(SettleAndShowFrame, [&Scene] { return IsFontApplied(*Scene.Terminal->GetRootScreen()); }))
    {
        HostSay(TEXT("Quorvin host: the terminal's font did not settle in time."));
        return 1;
    }
    // While the window is still opening the terminal's frames go on: its first images are drawn
    // meanwhile rather than after.
    while (Scene.Terminal && bWindowPending)
    {
        SettleAndShowFrame();
    }
    FinishWindow(true);
    if (bWindowFailed)
    {
        return 1;
    }
    if (!Options.AnsiPath.IsEmpty())
    {
        // The picture is drawn in full (the applet paces it) before the frames asked for, so the
        // images and cells written at the end show all of it. Each frame that draws some of it is
        // a change the terminal's image must show.
        const auto DrawingFrame = [&Scene, &SettleFrame]
        {
            if (Scene.Terminal->IsAnsiDrawing())
            {
                Scene.Terminal->MarkChanged();
            }
            SettleFrame();
        };
        if (!FramesUntil(DrawingFrame, [&Scene] { return !Scene.Terminal->IsAnsiDrawing(); }))
        {
            HostSay(TEXT("Quorvin host: --ansi: the picture was not drawn in time."));
            return 1;
        }
    }
    if (bReplay)
    {
        FString Error;
        const auto ResizePixels = [&Window](const FIntPoint& Size)
        {
            if (Window)
            {
                Window->Resize(Size.X, Size.Y);
            }
            bool bIgnoredQuit = false;
            FHostEvent Resized;
            Resized.Type = EHostEventType::Resized;
            Resized.NewSize = Size;
            DispatchHostEvent(Resized, bIgnoredQuit);
        };
        if (!RunHostVTReplay(*Scene.Terminal, ReplayBytes, Options.Cells, SettleFrame, ResizePixels, Error))
        {
            HostSay(FString::Printf(TEXT("Quorvin host: --vt-replay: %s."), *Error));
            return 1;
        }
        HostSay(FString::Printf(TEXT("Quorvin host: replayed %d bytes of %s; %s."), ReplayBytes.Num(), *Options.VTReplayPath,
                            *Scene.Terminal->Describe()));
    }

    // Offscreen every scripted step gets its frame; a window without a frame count runs until closed.
    // A replay ends once its output shows, unless frames are asked for.
    int32 Frames = bReplay && !Options.bFramesGiven ? 0 : Options.Frames;
    const int32 NeededFrames = bReplay && !Options.bFramesGiven ? 0 : Script.Steps.Num() + 1;
    if (!Window && Frames < NeededFrames)
    {
        Frames = NeededFrames;
    }
    const bool bUntilClosed = Window && !Options.bFramesGiven && !bReplay;

    if (bReplay)
    {
        // The frames of the replay ran already: the last painted frame is the one it ended on.
        if (bPaintOnGPU)
        {
            Painter.PaintOnGPU(*Scene.GameWindow, true);
        }
        else
        {
            Painter.Paint(*Scene.GameWindow);
        }
    }
    const FRenderCounters WorkAtStart = FRenderCounters::Get();
    const double CPUAtStart = GetProcessCPUSeconds();
    // Where the run of idle frames that ends the session began, in process CPU time.
    double TrailingIdleCPUStart = CPUAtStart;
    double LastFrameStart = FPlatformTime::Seconds();
    bool bQuit = false;
    bool bVSyncRefused = false;
    const IConsoleVariable* VSyncVariable = nullptr;
    // The frame that typed the last scripted step, and when it began (for the drain figure).
    int32 LastKeyFrame = -1;
    double LastKeyStart = 0.0;
    // When the current run of idle frames began.
    double IdleRunStart = 0.0;
    // Desktop events may be waiting to be fetched (always, unless the last wait saw none).
    bool bEventsMayWait = true;
    // A console "exit" or "quit" (the shell's quit command among them) ends the run after its frame.
    for (int32 Frame = 0; !bQuit && !IsEngineExitRequested() && (bUntilClosed || Frame < Frames); ++Frame)
    {
        const double FrameStart = FPlatformTime::Seconds();
        const FRenderCounters FrameWorkStart = FRenderCounters::Get();
        // Reading the process's CPU time asks the kernel to add up every thread: only when a run
        // of idle frames may begin.
        if (Stats.TrailingIdleFrames == 0)
        {
            TrailingIdleCPUStart = GetProcessCPUSeconds();
        }
        const float DeltaTime = Window ? static_cast<float>(std::clamp(FrameStart - LastFrameStart, 0.0, 0.25)) : HostOffscreenStep;
        LastFrameStart = FrameStart;

        // A wait that ended without an event has asked the desktop already: nothing to fetch.
        if (Window && bEventsMayWait)
        {
            for (const FHostEvent& Event : Window->PollEvents())
            {
                bPresentOwed |= Event.Type == EHostEventType::Exposed || Event.Type == EHostEventType::Resized;
                DispatchHostEvent(Event, bQuit);
            }
        }
        // Frame 0 lays the widgets out; the scripted steps follow, one per frame.
        if (Frame >= 1 && Frame - 1 < Script.Steps.Num())
        {
            for (const FHostEvent& Event : Script.Steps[Frame - 1])
            {
                DispatchHostEvent(Event, bQuit);
            }
            if (Frame == Script.Steps.Num())
            {
                LastKeyFrame = Frame;
                LastKeyStart = FrameStart;
                Stats.bKeysTyped = true;
            }
        }

        FSlateApplication::Get().Tick(DeltaTime);
        TickEngine(HostFixedStep(Window.Get()));
        if (Window)
        {
            // The renderer follows "r.VSync" (the game user settings apply it); a refusal is said once.
            // Console variables are never removed: once found, the variable is kept.
            if (VSyncVariable == nullptr)
            {
                VSyncVariable = IConsoleManager::Get().FindConsoleVariable(TEXT("r.VSync"));
            }
            const bool bWantVSync = VSyncVariable != nullptr && VSyncVariable->GetInt() != 0;
            if (bWantVSync != Window->IsVSynced() && !bVSyncRefused && !Window->SetVSync(bWantVSync))
            {
                bVSyncRefused = true;
                HostSay(FString::Printf(TEXT("Quorvin host: the renderer cannot switch vertical sync %s."),
                                    bWantVSync ? TEXT("on") : TEXT("off")));
            }
        }
        const bool bShown = ShowFrame();
        const double FrameEnd = FPlatformTime::Seconds();
        Stats.FrameSeconds.Add(FrameEnd - FrameStart);
        if ((FRenderCounters::Get() - FrameWorkStart).IsZero())
        {
            ++Stats.IdleFrames;
            ++Stats.TrailingIdleFrames;
            if (Stats.TrailingIdleFrames == 1)
            {
                IdleRunStart = FrameStart;
            }

        }
        else
        {
            Stats.TrailingIdleFrames = 0;
        }
        // Until the next frame is due the host sleeps, woken early by a desktop event; a present
        // with vertical sync has waited for the display already.
        bEventsMayWait = true;
        if (Window && !(bShown && Window->IsVSynced()) && FrameEnd - FrameStart < FrameBudget)
        {
            bEventsMayWait = Window->WaitForEvents(FrameBudget - (FrameEnd - FrameStart));
        }
    }
    // A pause of the output (a program starting) is not the end of its drain: the drain ended
    // where the idle frames that end the run began.
    const int32 FirstTrailingIdleFrame = Stats.FrameSeconds.Num() - Stats.TrailingIdleFrames;
    if (LastKeyFrame >= 0 && Stats.TrailingIdleFrames > 0 && FirstTrailingIdleFrame > LastKeyFrame)
    {
        Stats.LastKeyToIdleSeconds = IdleRunStart - LastKeyStart;
        Stats.LastKeyToIdleFrames = FirstTrailingIdleFrame - LastKeyFrame;
    }
    Stats.CPUSeconds = GetProcessCPUSeconds() - CPUAtStart;
    Stats.TrailingIdleCPUSeconds = Stats.TrailingIdleFrames > 0 ? GetProcessCPUSeconds() - TrailingIdleCPUStart : 0.0;
    Stats.Work = FRenderCounters::Get() - WorkAtStart;

    int32 Result = 0;
    // A font size asked for by the last keys is applied by the worker a little later; idle frames
    // pass in a blink, so the terminal is described once its font has settled.
    if (Scene.Terminal && !FramesUntilSteady(SettleFrame, [&Scene] { return IsFontApplied(*Scene.Terminal->GetRootScreen()); }))
    {
        HostSay(TEXT("Quorvin host: the terminal's font did not settle in time."));
        Result = 1;
    }
    const int32 StepsTyped = std::min(Script.Steps.Num(), std::max(Stats.FrameSeconds.Num() - 1, 0));
    if (Scene.Terminal)
    {
        HostSay(FString::Printf(TEXT("Quorvin host: %d frames shown; %d scripted steps typed; %s."), Stats.FrameSeconds.Num(),
                            StepsTyped, *Scene.Terminal->Describe()));
    }
    else
    {
        HostSay(FString::Printf(TEXT("Quorvin host: %d frames shown; %d scripted steps typed; %d typed blocks; focused box %d."),
                            Stats.FrameSeconds.Num(), StepsTyped, IsValid(Scene.DemoWidget) ? Scene.DemoWidget->GetNumTypedBlocks() : 0,
                            IsValid(Scene.DemoWidget) ? Scene.DemoWidget->GetFocusedBox() : -1));
    }
    // The images written show the terminal's picture, never a window still waiting for its first
    // image; the terminal's own image shows its last change, and the cells the same screen.
    // Without the terminal the demonstration widget's last frame is the picture.
    bool bImagesReady = !Scene.Terminal;
    if (Scene.Terminal)
    {
        FHostPictureRequest Request;
        Request.TerminalPngPath = Options.TerminalPngPath;
        Request.CellsOutPath = Options.CellsOutPath;
        Request.bPaintedPicture = !Options.PngPath.IsEmpty();
        // The last painted frame (--png, the window) shows the image written too.
        const auto Paint = [&ShowFrame, &bImagesReady]
        {
            FSlateApplication::Get().Tick(0.0f);
            ShowFrame();
            bImagesReady = true;
        };
        if (!WriteHostTerminalPictures(*Scene.Terminal, Request, SettleFrame, Paint))
        {
            Result = 1;
        }
    }
    if (!Options.PngPath.IsEmpty() && bPaintOnGPU && bImagesReady && !Painter.ReadGPUPicture())
    {
        HostSay(TEXT("Quorvin host: --png: the GPU's picture of the window could not be read."));
        Result = 1;
    }
    if (!Options.PngPath.IsEmpty() && bImagesReady && !WritePaintedPNG(Painter.GetImage(), Options.PngPath))
    {
        Result = 1;
    }
    if (Options.bStats)
    {
        HostSay(FormatHostStats(Stats));
    }
    return Result;
}

#include "HostSessionRun.h"

#include "CoreGlobals.h"
#include "Framework/Application/SlateApplication.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "HostDemoWidget.h"
#include "HostFrameWaits.h"
#include "HostOutput.h"
#include "HostPictures.h"
#include "HostReplay.h"
#include "HostReplayFile.h"
#include "HostReplayScreen.h"
#include "HostScene.h"
#include "HostStartupApps.h"
#include "HostTerminal.h"
#include "HostTerminalWidget.h"
#include "HostWindow.h"
#include "Misc/FileHelper.h"
#include "OpenGLDrv.h"
#include "ScreenObjects/QVVideoTerminalEmulator.h"

#include <algorithm>

FHostSessionRun::FHostSessionRun(const FHostOptions& InOptions, TUniquePtr<FHostWindow> InWindow, TFunctionRef<void(float)> InTickEngine,
                                 double InProcessStartSeconds)
    : Options(InOptions)
    , Window(MoveTemp(InWindow))
    , TickEngine(InTickEngine)
    , ProcessStartSeconds(InProcessStartSeconds)
{
}

FHostSessionRun::~FHostSessionRun() = default;

int32 FHostSessionRun::Run()
{
    if (!ReadInputs() || !StartScene())
    {
        return 1;
    }
    // An applet name the terminal does not know is a bad value of the command line.
    if (!KnowsStartupApps())
    {
        return 2;
    }
    if (!OpenWindowWhileTerminalStarts())
    {
        return 1;
    }
    // The start-up applets opened once the terminal had its size, while it started.
    CheckStartupPrograms();
    if (!DrawAnsiFile() || !ReplayFile())
    {
        return 1;
    }
    RefuseUndrawablePicture();
    RunFrames();
    const bool bDescribed = DescribeTerminal();
    const bool bWritten = WritePictures();
    if (Options.bStats)
    {
        HostSay(FormatHostStats(Stats));
    }
    return bDescribed && bWritten && !bAnsiFailed && !bStartupProgramFailed && !bPictureRefused ? 0 : 1;
}

bool FHostSessionRun::ReadInputs()
{
    if (!ParseHostKeysOption(Options.Keys, Script))
    {
        return false;
    }
    bReplay = !Options.VTReplayPath.IsEmpty();
    // The replay's input is opened (a pipe's once its writer is there) before the scene starts,
    // and read as it is fed.
    FString Error;
    if (bReplay && !ReplayInput.Open(Options.VTReplayPath, Error))
    {
        HostSayError(FString::Printf(TEXT("Quorvin host: --vt-replay: %s."), *Error));
        return false;
    }
    return true;
}

bool FHostSessionRun::StartScene()
{
    const bool bTerminal = Options.bTerminal || !Options.TerminalPngPath.IsEmpty() || bReplay || !Options.CellsOutPath.IsEmpty() ||
                           !Options.AnsiPath.IsEmpty();
    Scene = MakeUnique<FHostScene>(Options.Width, Options.Height, Options.OnPlayerReady, bTerminal, Options.bDemoScene, Options.Apps,
                                   bReplay ? UQuorvinHostReplayScreen::StaticClass() : nullptr);
    if (bTerminal && !Scene->Terminal)
    {
        HostSayError(FString::Printf(TEXT("Quorvin host: the terminal could not start: %s."), *Scene->TerminalError));
        return false;
    }
    if (Options.bAllEffects && Scene->Terminal)
    {
        Scene->Terminal->EnableAllEffects();
    }
    if (!Options.AnsiPath.IsEmpty() && !Scene->Terminal->ShowAnsiFile(Options.AnsiPath))
    {
        HostSayError(TEXT("Quorvin host: --ansi: the ANSICat applet could not be opened."));
        return false;
    }
    // A file that cannot be read leaves the applet on its dialog: the run goes on and writes what
    // it shows, and fails.
    if (!Options.AnsiPath.IsEmpty() && !Scene->Terminal->IsAnsiFileLoaded())
    {
        HostSayError(FString::Printf(TEXT("Quorvin host: --ansi: could not open %s."), *Options.AnsiPath));
        bAnsiFailed = true;
    }
    return true;
}

bool FHostSessionRun::KnowsStartupApps() const
{
    if (!Scene->Terminal)
    {
        return true;
    }
    const FString Unknown = FindUnknownStartupApp(*Scene->Terminal->GetWidget(), Options.Apps);
    if (!Unknown.IsEmpty())
    {
        HostSayError(FString::Printf(TEXT("Quorvin host: %s."), *Unknown));
        return false;
    }
    return true;
}

void FHostSessionRun::CheckStartupPrograms()
{
    if (!Scene->Terminal)
    {
        return;
    }
    const FString Why = Scene->Terminal->GetWidget()->FindStartupAppFailure();
    if (!Why.IsEmpty())
    {
        HostSayError(FString::Printf(TEXT("Quorvin host: --app: the program could not start: %s"), *Why));
        bStartupProgramFailed = true;
    }
}

bool FHostSessionRun::OpenWindowWhileTerminalStarts()
{
    // The terminal's first frame hands its worker the font to load, which it does while the
    // desktop window opens.
    if (Scene->Terminal)
    {
        SettleFrame();
    }
    bWindowPending = Window.IsValid();
    // Every terminal run starts once its font is applied and its start-up applets opened: before
    // that the terminal's size in cells follows a placeholder cell size and changes again when the
    // font arrives. Meanwhile the window shows what there is, so the terminal appears with its
    // first image.
    const auto IsStarted = [this]
    { return IsFontApplied(*Scene->Terminal->GetRootScreen()) && !Scene->Terminal->GetWidget()->AreStartupAppsWaiting(); };
    if (Scene->Terminal && !FramesUntilSteady([this] { SettleAndShowFrame(); }, IsStarted))
    {
        HostSayError(TEXT("Quorvin host: the terminal's font did not settle in time."));
        return false;
    }
    // While the window is still opening the terminal's frames go on: its first images are drawn
    // meanwhile rather than after.
    while (Scene->Terminal && bWindowPending)
    {
        SettleAndShowFrame();
    }
    FinishWindow(true);
    return !bWindowFailed;
}

bool FHostSessionRun::DrawAnsiFile()
{
    if (Options.AnsiPath.IsEmpty())
    {
        return true;
    }
    // The picture (a URL's once its answer came) is drawn in full (the applet paces it) before
    // the frames asked for, so the images and cells written at the end show all of it: its drawing
    // takes game time, so these frames step the game. Each frame that draws some of it is a change
    // the terminal's image must show.
    FHostTerminal& Terminal = *Scene->Terminal;
    const auto DrawingFrame = [this, &Terminal]
    {
        if (Terminal.IsAnsiDrawing())
        {
            Terminal.MarkChanged();
        }
        StepFrame();
    };
    if (!FramesUntil(DrawingFrame, [&Terminal] { return !Terminal.IsAnsiFetching() && !Terminal.IsAnsiDrawing(); }))
    {
        // The run goes on: the pictures and cells written show as much as was drawn.
        HostSayError(TEXT("Quorvin host: --ansi: the picture was not drawn in full in time; it is written as it stands."));
        bAnsiFailed = true;
    }
    // A URL that could not be fetched leaves what came of it (nothing, or the page of a status
    // other than success): written, and the run fails.
    if (const FString FetchError = Terminal.GetAnsiFetchError(); !FetchError.IsEmpty())
    {
        HostSayError(FString::Printf(TEXT("Quorvin host: --ansi: could not fetch %s: %s."), *Options.AnsiPath, *FetchError));
        bAnsiFailed = true;
    }
    return true;
}

bool FHostSessionRun::ReplayFile()
{
    if (!bReplay)
    {
        return true;
    }
    const auto ResizePixels = [this](const FIntPoint& Size)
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
    // What the emulator answers the requests in the input (a program would read it on its standard
    // input), kept for --replies-out.
    FString Replies;
    const UQuorvinHostReplayScreen* ReplayScreen = Cast<UQuorvinHostReplayScreen>(Scene->Terminal->GetRootScreen());
    if (!Options.RepliesOutPath.IsEmpty() && ReplayScreen != nullptr && ReplayScreen->GetEmulator() != nullptr)
    {
        ReplayScreen->GetEmulator()->StandardInputDelegate.BindLambda([&Replies](const FString& Text) { Replies += Text; });
    }
    FString Error;
    const bool bReplayed = RunHostVTReplay(*Scene->Terminal, ReplayInput, Options.Cells, [this] { SettleFrame(); }, ResizePixels, Error);
    if (ReplayScreen != nullptr && ReplayScreen->GetEmulator() != nullptr)
    {
        ReplayScreen->GetEmulator()->StandardInputDelegate.Unbind();
    }
    if (!bReplayed)
    {
        HostSayError(FString::Printf(TEXT("Quorvin host: --vt-replay: %s."), *Error));
        return false;
    }
    if (!Options.RepliesOutPath.IsEmpty())
    {
        if (!FFileHelper::SaveStringToFile(Replies, *Options.RepliesOutPath))
        {
            HostSayError(FString::Printf(TEXT("Quorvin host: --replies-out: could not write %s."), *Options.RepliesOutPath));
            return false;
        }
        HostSay(FString::Printf(TEXT("Quorvin host: wrote the replay's %d characters of replies to %s."), Replies.Len(),
                                *Options.RepliesOutPath));
    }
    HostSay(FString::Printf(TEXT("Quorvin host: replayed %lld bytes of %s; %s."), static_cast<long long>(ReplayInput.GetBytesRead()),
                            *Options.VTReplayPath, *Scene->Terminal->Describe()));
    // The frames of the replay ran already: the last painted frame is the one it ended on.
    if (bPaintOnGPU)
    {
        Painter.PaintOnGPU(*Scene->GameWindow, true);
    }
    else
    {
        Painter.Paint(*Scene->GameWindow);
    }
    return true;
}

void FHostSessionRun::RefuseUndrawablePicture()
{
    if (!Scene->Terminal || (Options.TerminalPngPath.IsEmpty() && Options.PngPath.IsEmpty()))
    {
        return;
    }
    if (const FString Why = FindUndrawablePicture(Scene->Terminal->GetImage()); !Why.IsEmpty())
    {
        HostSayError(FString::Printf(TEXT("Quorvin host: %s; no picture written."), *Why));
        bPictureRefused = true;
    }
}

void FHostSessionRun::RunFrames()
{
    // Offscreen every scripted step gets its frame; a window without a frame count runs until closed.
    // A replay ends once its output shows, unless frames are asked for.
    int32 Frames = bReplay && !Options.bFramesGiven ? 0 : Options.Frames;
    const int32 NeededFrames = bReplay && !Options.bFramesGiven ? 0 : Script.Steps.Num() + 1;
    if (!Window && Frames < NeededFrames)
    {
        Frames = NeededFrames;
    }
    const bool bUntilClosed = Window && !Options.bFramesGiven && !bReplay;

    const FRenderCounters WorkAtStart = FRenderCounters::Get();
    const double CPUAtStart = GetProcessCPUSeconds();
    TrailingIdleCPUStart = CPUAtStart;
    LastFrameStart = FPlatformTime::Seconds();
    // A console "exit" or "quit" (the shell's quit command among them) ends the run after its
    // frame; so does a terminal left with nothing to show, once the applets that could not start
    // were closed (said at the start: the run fails), in a window as offscreen.
    for (int32 Frame = 0; !bQuit && !IsEngineExitRequested() && (bUntilClosed || Frame < Frames); ++Frame)
    {
        RunFrame(Frame);
        if (Scene->Terminal && Scene->Terminal->HasNothingLeftToShow())
        {
            HostSay(TEXT("Quorvin host: the applets that could not start are closed and nothing is left to show; the run ends."));
            bStartupProgramFailed = true;
            break;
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
}

void FHostSessionRun::RunFrame(int32 Frame)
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
    // The picture is painted within the frame's own time, before the engine's tick waits for the
    // frame's turn, and shown after it: pictures leave at the frame rate, however long painting
    // this one took.
    const bool bPainted = PaintFrame();
    TickEngine(HostFixedStep(Window.Get()));
    FollowVSync();
    const bool bShown = PresentFrame(bPainted);
    CountFrame(Frame, FrameStart, FrameWorkStart);
    // Until the next frame is due the host sleeps, woken early by a desktop event; a present
    // with vertical sync has waited for the display already.
    const double FrameSeconds = FPlatformTime::Seconds() - FrameStart;
    bEventsMayWait = true;
    if (Window && !(bShown && Window->IsVSynced()) && FrameSeconds < FrameBudget)
    {
        bEventsMayWait = Window->WaitForEvents(FrameBudget - FrameSeconds);
    }
}

void FHostSessionRun::FollowVSync()
{
    if (Window)
    {
        Window->FollowVSyncSetting();
    }
}

void FHostSessionRun::CountFrame(int32 Frame, double FrameStart, const FRenderCounters& FrameWorkStart)
{
    Stats.FrameSeconds.Add(FPlatformTime::Seconds() - FrameStart);
    if (!(FRenderCounters::Get() - FrameWorkStart).IsZero())
    {
        Stats.TrailingIdleFrames = 0;
        return;
    }
    ++Stats.IdleFrames;
    ++Stats.TrailingIdleFrames;
    if (Stats.TrailingIdleFrames == 1)
    {
        IdleRunStart = FrameStart;
    }
}

bool FHostSessionRun::DescribeTerminal()
{
    bool bSettled = true;
    // A font size asked for by the last keys is applied by the worker a little later; idle frames
    // pass in a blink, so the terminal is described once its font has settled.
    if (Scene->Terminal &&
        !FramesUntilSteady([this] { SettleFrame(); }, [this] { return IsFontApplied(*Scene->Terminal->GetRootScreen()); }))
    {
        HostSayError(TEXT("Quorvin host: the terminal's font did not settle in time."));
        bSettled = false;
    }
    const int32 StepsTyped = std::min(Script.Steps.Num(), std::max(Stats.FrameSeconds.Num() - 1, 0));
    if (Scene->Terminal)
    {
        HostSay(FString::Printf(TEXT("Quorvin host: %d frames shown; %d scripted steps typed; %s."), Stats.FrameSeconds.Num(), StepsTyped,
                                *Scene->Terminal->Describe()));
    }
    else
    {
        const UQuorvinHostDemoWidget* Demo = IsValid(Scene->DemoWidget) ? Scene->DemoWidget : nullptr;
        HostSay(FString::Printf(TEXT("Quorvin host: %d frames shown; %d scripted steps typed; %d typed blocks; focused box %d."),
                                Stats.FrameSeconds.Num(), StepsTyped, Demo != nullptr ? Demo->GetNumTypedBlocks() : 0,
                                Demo != nullptr ? Demo->GetFocusedBox() : -1));
    }
    return bSettled;
}

bool FHostSessionRun::WritePictures()
{
    bool bWritten = true;
    // The images written show the terminal's picture, never a window still waiting for its first
    // image; the terminal's own image shows its last change, and the cells the same screen.
    // Without the terminal the demonstration widget's last frame is the picture.
    bool bImagesReady = !Scene->Terminal;
    if (Scene->Terminal)
    {
        FHostPictureRequest Request;
        Request.TerminalPngPath = bPictureRefused ? FString() : Options.TerminalPngPath;
        Request.CellsOutPath = Options.CellsOutPath;
        Request.bPaintedPicture = !Options.PngPath.IsEmpty() && !bPictureRefused;
        // The last painted frame (--png, the window) shows the image written too.
        const auto Paint = [this, &bImagesReady]
        {
            HeldSlateTick();
            ShowFrame();
            bImagesReady = true;
        };
        bWritten = WriteHostTerminalPictures(*Scene->Terminal, Request, [this] { SettleFrame(); }, Paint);
    }
    if (Options.PngPath.IsEmpty() || !bImagesReady)
    {
        return bWritten;
    }
    if (bPaintOnGPU && !Painter.ReadGPUPicture())
    {
        HostSayError(TEXT("Quorvin host: --png: the GPU's picture of the window could not be read."));
        return false;
    }
    return WritePaintedPNG(Painter.GetImage(), Options.PngPath) && bWritten;
}

void FHostSessionRun::StepFrame()
{
    FSlateApplication::Get().Tick(HostOffscreenStep);
    TickEngine(HostFixedStep(Window.Get()));
    FPlatformProcess::Sleep(0.002f);
}

void FHostSessionRun::SettleFrame()
{
    HeldSlateTick();
    TickEngine(0.0f);
    FPlatformProcess::Sleep(0.002f);
}

void FHostSessionRun::HeldSlateTick()
{
    // The terminal's frame is one in which no time passes: waiting for its worker and renderer
    // moves neither the game time, nor the frames its objects count, nor its cursor's blink on.
    if (Scene->Terminal)
    {
        Scene->Terminal->SetTimeHeld(true);
    }
    FSlateApplication::Get().Tick(0.0f);
    if (Scene->Terminal)
    {
        Scene->Terminal->SetTimeHeld(false);
    }
}

void FHostSessionRun::SettleAndShowFrame()
{
    SettleFrame();
    FinishWindow(false);
    ShowFrame();
}

void FHostSessionRun::FinishWindow(bool bWait)
{
    if (bWindowPending && (bWait || Window->IsOpenFinished()))
    {
        bWindowPending = false;
        FinishHostWindow(Window, Options, bWindowFailed);
        bPaintOnGPU = Window && Window->IsGLPresenting();
        FrameBudget = Window ? 1.0 / Window->GetRefreshRate() : 0.0;
    }
}

bool FHostSessionRun::ShowFrame() { return PresentFrame(PaintFrame()); }

bool FHostSessionRun::PaintFrame()
{
    if (bWindowPending)
    {
        // Without the OpenGL backend the window's pictures are painted on the CPU, whatever window
        // opens: the painter may paint ahead meanwhile.
        if (!FOpenGLDrv::IsRunning())
        {
            Painter.Paint(*Scene->GameWindow);
        }
        return false;
    }
    // A window drawn with OpenGL is painted as it is presented.
    if (bPaintOnGPU || !Painter.Paint(*Scene->GameWindow))
    {
        return false;
    }
    if (Window)
    {
        Window->PreparePresent(Painter.GetImage());
    }
    return true;
}

bool FHostSessionRun::PresentFrame(bool bPainted)
{
    if (bWindowPending)
    {
        return false;
    }
    const bool bRepainted = bPaintOnGPU ? Painter.PaintOnGPU(*Scene->GameWindow, bPresentOwed) : bPainted;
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
    // Keys whose effect the terminal's image now holds are timed, and the first image holding the
    // terminal ends the start-up time.
    const double Now = FPlatformTime::Seconds();
    uint64 DataFrame = 0;
    const bool bTerminalShown = !Scene->Terminal || Scene->Terminal->GetImage().GetPublishedDataFrame(DataFrame);
    if (Scene->Terminal && bTerminalShown)
    {
        for (const double EntrySeconds : Scene->Terminal->GetWidget()->TakeKeysEnteredBy(DataFrame))
        {
            Stats.KeyToImageSeconds.Add(Now - EntrySeconds);
        }
    }
    if (Stats.FirstFrameSeconds < 0.0 && bTerminalShown && bShown)
    {
        Stats.FirstFrameSeconds = Now - ProcessStartSeconds;
    }
    return bShown;
}

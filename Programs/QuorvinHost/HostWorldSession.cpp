#include "HostWorldSession.h"

#include "Components/SceneCaptureComponent2D.h"
#include "Controllers/QuorvinPlayerController.h"
#include "CoreGlobals.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "HostFrameWaits.h"
#include "HostKeyScript.h"
#include "HostOutput.h"
#include "HostPictures.h"
#include "HostStats.h"
#include "HostTerminalImage.h"
#include "HostWindow.h"
#include "HostWorldInput.h"
#include "HostWorldLevel.h"
#include "HostWorldTerminal.h"
#include "HostWorldView.h"
#include "Pawns/QuorvinSpectatorPawn.h"
#include "Rendering/QuorvinRenderer.h"
#include "RenderingThread.h"
#include "ScreenObjects/Apps/QVSceneCaptureViewerApp.h"
#include "ScreenObjects/QuorvinScreen.h"
#include "Slate/SGameViewport.h"
#include "Slate/SlateRetainedPainter.h"
#include "WorldRenderBackend.h"
#include "WorldViewRenderer.h"

#include <algorithm>

namespace
{
/** The screen has rendered a frame (what the actor waits for before it feeds the screen material). */
bool HasRenderMetrics(const UQuorvinScreen& Screen)
{
    const FQVTermMetrics& M = Screen.GetLastRenderMetrics();
    return M.CellSize.X > 0 && M.CellSize.Y > 0 && M.TermSize.X > 0 && M.TermSize.Y > 0 && M.SizeInPixels.X > 0 && M.SizeInPixels.Y > 0;
}

/** How far the Use key reaches from the camera. */
constexpr double UseReach = 3000.0;

/** The game window showing the level, the player and the view, for the length of a world session. */
class FHostWorldScene
{
public:
    FHostWorldScene(const FHostOptions& Options)
    {
        FSlateApplication::Create();
        World = UWorld::CreateWorld(EWorldType::Game, FName(TEXT("HostWorld")));
        ViewportClient = NewObject<UGameViewportClient>(GEngine);
        ViewportClient->Init(World);
        ViewportClient->SetViewportSize(FIntPoint(Options.Width, Options.Height));
        GEngine->GameViewport = ViewportClient;
        Player = World->SpawnActor<AQuorvinPlayerController>();
        if (Options.OnPlayerReady)
        {
            Options.OnPlayerReady(Player);
        }
        Pawn = World->SpawnActor<AQuorvinSpectatorPawn>(FHostWorldLevel::PlayerStart, FHostWorldLevel::PlayerStartRotation);
        Pawn->BaseEyeHeight = 0.0f;
        Player->Possess(Pawn);
        Player->SetControlRotation(FHostWorldLevel::PlayerStartRotation);

        Viewport = MakeShared<SGameViewport>();
        Viewport->Construct(SGameViewport::FArguments(), ViewportClient);
        GameWindow = SNew(SWindow).Title(TEXT("Quorvin")).ClientSize(FVector2D(Options.Width, Options.Height));
        GameWindow->SetContent(Viewport.ToSharedRef());
        FSlateApplication::Get().AddWindow(GameWindow.ToSharedRef());
        FSlateApplication::Get().RegisterGameViewport(Viewport.ToSharedRef());
        View = MakeUnique<FHostWorldView>(ViewportClient);
        bLevelBuilt = FHostWorldLevel::Build(World, Terminals, Camera, Error);
        FSlateApplication::Get().SetKeyboardFocus(Viewport);
    }

    ~FHostWorldScene()
    {
        // Draws still queued for the terminals' targets finish before their screens go.
        FlushRenderingCommands();
        for (AQuorvinHostWorldTerminal* Terminal : Terminals)
        {
            if (IsValid(Terminal) && Terminal->GetTerminal() != nullptr)
            {
                Terminal->GetTerminal()->ReleaseRootScreen();
            }
        }
        View.Reset();
        GameWindow = nullptr;
        FSlateApplication::Shutdown();
        GEngine->GameViewport = nullptr;
        World->DestroyWorld();
    }

    /** The terminal whose use runs (or ends), else null. */
    AQuorvinHostWorldTerminal* GetTerminalInUse() const
    {
        for (AQuorvinHostWorldTerminal* Terminal : Terminals)
        {
            if (IsValid(Terminal) && Terminal->GetUsingWidget() != nullptr)
            {
                return Terminal;
            }
        }
        return nullptr;
    }

    /** Uses the terminal the camera looks at, if one lies within reach. */
    void UseTerminalUnderCrosshair() const
    {
        FWorldViewCamera Camera;
        if (!FWorldViewRenderer::GetPlayerCamera(Player, Camera))
        {
            return;
        }
        const FVector End = Camera.Location + FQuat(Camera.Rotation).GetForwardVector() * UseReach;
        FHitResult Hit;
        if (World->LineTraceSingleByChannel(Hit, Camera.Location, End, ECC_Visibility))
        {
            if (AQuorvinActor* Actor = Cast<AQuorvinActor>(Hit.GetActor()))
            {
                Actor->Use(Player, Hit);
            }
        }
    }

    /**
     * The level's camera for this frame: a scene capture viewer that a terminal shows (its focused
     * object) and that has no capture yet is handed the camera, as a level's script would; then the
     * camera captures the world while a viewer that was handed it still shows it.
     */
    void UpdateCamera()
    {
        for (AQuorvinHostWorldTerminal* Terminal : Terminals)
        {
            UQuorvinWidget* Widget = IsValid(Terminal) ? Terminal->GetTerminal() : nullptr;
            auto* Viewer = Widget != nullptr ? Cast<UQVSceneCaptureViewerApp>(Widget->GetFocusedScreenObject()) : nullptr;
            if (Viewer != nullptr && Viewer->GetSceneCapture() == nullptr)
            {
                Widget->AddSceneCapture2D(Camera);
                CameraViewers.Add(Viewer);
            }
        }
        CameraViewers.RemoveAll([this](const TWeakObjectPtr<UQVSceneCaptureViewerApp>& Viewer)
                                { return !Viewer.IsValid() || Viewer->IsOrphan() || Viewer->GetSceneCapture() != Camera; });
        if (!CameraViewers.IsEmpty() && Camera->bCaptureEveryFrame && Camera->TextureTarget != nullptr)
        {
            Camera->CaptureScene();
        }
    }

    /** While held, the terminals' ticks are frames in which no time passes (UQuorvinWidget::TermSettleTick). */
    void SetTimeHeld(bool bHeld) const
    {
        for (AQuorvinHostWorldTerminal* Terminal : Terminals)
        {
            if (UQuorvinWidget* Widget = IsValid(Terminal) ? Terminal->GetTerminal() : nullptr)
            {
                Widget->bTimeHeld = bHeld;
            }
        }
    }

    /** Every terminal has shown its first image with its font applied. */
    bool AreTerminalsShowing() const
    {
        for (const AQuorvinHostWorldTerminal* Terminal : Terminals)
        {
            const UQuorvinWidget* Widget = IsValid(Terminal) ? Terminal->GetTerminal() : nullptr;
            const UQuorvinScreen* Screen = Widget != nullptr ? Widget->GetRootScreen() : nullptr;
            if (Screen == nullptr || Screen->GetMasterScreenTexture() == nullptr || !HasRenderMetrics(*Screen) || !IsFontApplied(*Screen))
            {
                return false;
            }
        }
        return true;
    }

    UWorld* World = nullptr;
    UGameViewportClient* ViewportClient = nullptr;
    APlayerController* Player = nullptr;
    APawn* Pawn = nullptr;
    TSharedPtr<SGameViewport> Viewport;
    TSharedPtr<SWindow> GameWindow;
    TUniquePtr<FHostWorldView> View;
    TArray<AQuorvinHostWorldTerminal*> Terminals;
    USceneCaptureComponent2D* Camera = nullptr;
    /** The viewers the camera was handed to, while they show it. */
    TArray<TWeakObjectPtr<UQVSceneCaptureViewerApp>> CameraViewers;
    bool bLevelBuilt = false;
    FString Error;
};
} // namespace

int32 RunHostWorldSession(const FHostOptions& Options, TUniquePtr<FHostWindow> Window, TFunctionRef<void(float)> TickEngine,
                          double ProcessStartSeconds)
{
    FHostKeyScript Script;
    if (!ParseHostKeysOption(Options.Keys, Script))
    {
        return 1;
    }
    if (GetWorldRenderBackend() == nullptr)
    {
        HostSayError(TEXT("Quorvin host: --world: the world is drawn on the GPU only and no OpenGL renderer runs (see the renderer line above)."));
        return 1;
    }
    FHostWorldScene Scene(Options);
    if (!Scene.bLevelBuilt)
    {
        HostSayError(FString::Printf(TEXT("Quorvin host: --world: the level could not be built: %s."), *Scene.Error));
        return 1;
    }
    bool bWindowFailed = false;
    FinishHostWindow(Window, Options, bWindowFailed);
    if (bWindowFailed)
    {
        return 1;
    }
    // The OpenGL backend draws the window's picture itself, from the images' GPU copies: the
    // world view's target is never read back for it. It is shown when it changed, or when the
    // desktop lost the window's picture.
    const bool bPaintOnGPU = Window && Window->IsGLPresenting();
    bool bPresentOwed = true;

    bool bQuit = false;
    FHostWorldInput Input(
        Scene.Player, [&Scene] { return Scene.GetTerminalInUse() != nullptr; }, [&Scene] { Scene.UseTerminalUnderCrosshair(); });
    bool bDrawn = true;
    // One frame of the world: input already routed, the engine (the terminals' actors tick their
    // terminals, the pawn flies, the camera follows), then the view. Without bTimePasses no time
    // passes in it: nothing moves, and the terminals only lay out and draw what they hold.
    const auto WorldFrame = [&](float DeltaTime, bool bTimePasses)
    {
        Scene.SetTimeHeld(!bTimePasses);
        FSlateApplication::Get().Tick(bTimePasses ? DeltaTime : 0.0f);
        TickEngine(bTimePasses ? HostFixedStep(Window.Get()) : 0.0f);
        Scene.SetTimeHeld(false);
        Input.EndFrame();
        Scene.UpdateCamera();
        bDrawn = Scene.View->Draw(Scene.World, Scene.Player, FHostWorldLevel::SkyColor, Scene.GetTerminalInUse() == nullptr) && bDrawn;
    };
    // A frame in which the host waits for the terminals: their workers and renderers go on.
    const auto HeldFrame = [&]
    {
        WorldFrame(0.0f, false);
        FPlatformProcess::Sleep(0.002f);
    };
    // The run starts once every terminal shows its shell on its screen; the workers draw meanwhile,
    // in frames in which no time passes, so that the frames asked for are exactly the timed ones
    // and start from the same state however long the waiting took.
    if (!FramesUntilSteady(HeldFrame, [&Scene] { return Scene.AreTerminalsShowing(); }))
    {
        HostSayError(TEXT("Quorvin host: --world: the terminals did not show their first images in time."));
        return 1;
    }

    int32 Frames = Options.Frames;
    if (!Window && Frames < Script.Steps.Num() + 1)
    {
        Frames = Script.Steps.Num() + 1;
    }
    const bool bUntilClosed = Window && !Options.bFramesGiven;
    FHostFrameStats Stats;
    FSlateRetainedPainter Painter;
    const double FrameBudget = Window ? 1.0 / Window->GetRefreshRate() : 0.0;
    // The view's picture, painted on the GPU or the CPU, and shown in the window.
    const auto PaintView = [&]
    {
        if (bPaintOnGPU)
        {
            Painter.PaintOnGPU(*Scene.GameWindow, bPresentOwed);
            bPresentOwed = false;
            Stats.bPresented = true;
            return;
        }
        Painter.Paint(*Scene.GameWindow);
        if (Window)
        {
            Window->Present(Painter.GetImage());
            Stats.bPresented = true;
        }
    };
    const FRenderCounters WorkAtStart = FRenderCounters::Get();
    const double CPUAtStart = GetProcessCPUSeconds();
    double LastFrameStart = FPlatformTime::Seconds();
    for (int32 Frame = 0; !bQuit && !IsEngineExitRequested() && (bUntilClosed || Frame < Frames); ++Frame)
    {
        const double FrameStart = FPlatformTime::Seconds();
        const float DeltaTime = Window ? static_cast<float>(std::clamp(FrameStart - LastFrameStart, 0.0, 0.25)) : HostOffscreenStep;
        LastFrameStart = FrameStart;
        if (Window)
        {
            for (const FHostEvent& Event : Window->PollEvents())
            {
                bPresentOwed |= Event.Type == EHostEventType::Exposed || Event.Type == EHostEventType::Resized;
                Input.Route(Event, bQuit);
            }
        }
        if (Frame >= 1 && Frame - 1 < Script.Steps.Num())
        {
            for (const FHostEvent& Event : Script.Steps[Frame - 1])
            {
                Input.Route(Event, bQuit);
            }
        }
        WorldFrame(DeltaTime, true);
        if (Window)
        {
            Window->FollowVSyncSetting();
        }
        PaintView();
        if (Stats.FirstFrameSeconds < 0.0)
        {
            Stats.FirstFrameSeconds = FPlatformTime::Seconds() - ProcessStartSeconds;
        }
        const double FrameEnd = FPlatformTime::Seconds();
        Stats.FrameSeconds.Add(FrameEnd - FrameStart);
        if (Window && !Window->IsVSynced() && FrameEnd - FrameStart < FrameBudget)
        {
            Window->WaitForEvents(FrameBudget - (FrameEnd - FrameStart));
        }
    }
    Stats.CPUSeconds = GetProcessCPUSeconds() - CPUAtStart;
    Stats.Work = FRenderCounters::Get() - WorkAtStart;
    // The world draws every frame: no idle frame follows the keys.
    Stats.bKeysTyped = Script.Steps.Num() > 0;

    const AQuorvinHostWorldTerminal* InUse = Scene.GetTerminalInUse();
    const FVector Where = Scene.Pawn->GetActorLocation();
    HostSay(FString::Printf(TEXT("Quorvin host: world mode, %d frames shown, %d scripted steps; %d terminals; %s; the player at "
                             "(%.0f, %.0f, %.0f) facing yaw %.0f."),
                        Stats.FrameSeconds.Num(), std::min(Script.Steps.Num(), std::max(Stats.FrameSeconds.Num() - 1, 0)),
                        Scene.Terminals.Num(),
                        InUse != nullptr ? *FString::Printf(TEXT("terminal %d in use"), Scene.Terminals.IndexOfByKey(InUse))
                                         : TEXT("no terminal in use"),
                        Where.X, Where.Y, Where.Z, Scene.Player->GetControlRotation().Yaw));

    // The pictures show every key and frame asked for, on any machine: in frames in which no time
    // passes, each terminal's worker catches up with what its screen drew and its image shows it
    // (the view shows every terminal's, --terminal-png one of them), and the view is painted
    // once more from those images. The line above tells where the frames asked for left the
    // player: a glide's last step places the pawn a frame later, which these frames carry out.
    const bool bWantsPictures = !Options.TerminalPngPath.IsEmpty() || !Options.PngPath.IsEmpty();
    bool bSettled = true;
    for (int32 Index = 0; bWantsPictures && Index < Scene.Terminals.Num(); ++Index)
    {
        FString Why;
        if (!SettleTerminalImage(FHostTerminalImage(Scene.Terminals[Index]->GetTerminal()), HeldFrame, 0, Why))
        {
            HostSayError(FString::Printf(TEXT("Quorvin host: --world: terminal %d: %s; no picture written."), Index, *Why));
            bSettled = false;
        }
    }
    if (bWantsPictures && bSettled)
    {
        PaintView();
    }

    int32 Result = bDrawn && bSettled ? 0 : 1;
    if (!Options.TerminalPngPath.IsEmpty() && bSettled)
    {
        const AQuorvinHostWorldTerminal* Shown = InUse != nullptr ? InUse : Scene.Terminals[0];
        if (FHostTerminalImage(Shown->GetTerminal()).WritePNG(Options.TerminalPngPath))
        {
            HostSay(FString::Printf(TEXT("Quorvin host: wrote the terminal image %s."), *Options.TerminalPngPath));
        }
        else
        {
            HostSayError(FString::Printf(TEXT("Quorvin host: could not write the terminal image %s."), *Options.TerminalPngPath));
            Result = 1;
        }
    }
    if (!Options.PngPath.IsEmpty() && bSettled && bPaintOnGPU && !Painter.ReadGPUPicture())
    {
        HostSayError(TEXT("Quorvin host: --png: the GPU's picture of the window could not be read."));
        Result = 1;
    }
    if (!Options.PngPath.IsEmpty() && bSettled && !WritePaintedPNG(Painter.GetImage(), Options.PngPath))
    {
        Result = 1;
    }
    if (Options.bStats)
    {
        HostSay(FormatHostStats(Stats));
        HostSay(FString::Printf(TEXT("Quorvin host stats: world frame time median %.2f ms, 95th percentile %.2f ms over %d frames (%d x %d, %d terminals)."),
                            HostPercentile(Stats.FrameSeconds, 0.5) * 1000.0, HostPercentile(Stats.FrameSeconds, 0.95) * 1000.0,
                            Stats.FrameSeconds.Num(), Options.Width, Options.Height, Scene.Terminals.Num()));
    }
    if (!bDrawn)
    {
        HostSayError(TEXT("Quorvin host: --world: the world view could not be drawn (see the log)."));
    }
    return Result;
}

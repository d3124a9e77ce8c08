// The Quorvin host program: brings the engine layer up, loads the runtime module, loads the
// plugin's default themes, draws a small scene through draw-command payloads into a cell buffer
// and prints it with ANSI colours, then shows the user interface (the terminal widget with its
// root screen, worker and renderer, opening the command shell, or with --demo-scene the host's
// demonstration scene; or with --demo-widget the older
// demonstration widget of the engine layer's user interface) in a desktop window (or offscreen
// without a display) for its frames in a game world, and shuts everything down again, saying what
// it did at each step.
//
//   --frames N     run N frames (default: until the window is closed; 3 offscreen)
//   --plain        print the scene without colours
//   --offscreen    no window even when a display is there
//   --keys TEXT    type TEXT, one step per frame ("abc{Enter}{Ctrl+Alt+F12}", "{{" for "{")
//   --png PATH     write the last frame as a PNG
//   --terminal     show the terminal (the default), with the command shell
//   --demo-scene   the terminal shows the host's demonstration scene instead of the shell
//   --demo-widget  show the engine layer's demonstration widget instead of the terminal
//   --terminal-png PATH  write the terminal's published image as a PNG once it shows the last
//                  change (implies --terminal)
//   --size WxH     window size in pixels (default 1024x640)
//   --stats        print start-up, CPU per frame, idle frames, drawing work, frame-time and
//                  key-to-image figures
//   --all-effects  switch every screen effect of the terminal on
//   --max-fps N    cap the frame rate (0 uncaps)
//   --vsync 0|1    set vertical sync
//   --app "cmd"    open an applet by command line in the terminal at start-up (repeatable)
//   --exec "cmd"   run a console command through the player controller (repeatable)
//   --project DIR  the game project folder whose Plugins/Quorvin is this plugin
//   --vt-replay FILE  replay mode: a terminal whose root screen holds one terminal emulator is
//                  fed FILE's bytes (UTF-8) at once; frames run until the output shows, then the
//                  run ends (implies --terminal)
//   --cells CxR    the replay terminal's size in cells (default: as many as the window holds);
//                  the pixel size follows from the font's cell size
//   --cells-out PATH  write the terminal's visible cells after the last frame as JSON (any
//                  terminal mode)
//   --world        the world mode: three terminals with their command shells on screens in a small 3D
//                  level drawn with OpenGL; fly with W A S D (C down, Space up, arrows, mouse drag),
//                  E uses the terminal under the crosshair, Escape leaves it (HostWorldSession.h)
//   --renderer gl|cpu|auto  where render targets are drawn: OpenGL (an EGL context without a
//                  window; a forced GL run without a context fails), the CPU, or (auto, the
//                  default) OpenGL when its renderer is hardware-accelerated, else the CPU

#include "CoreMinimal.h"
#include "Async/TaskGraphInterfaces.h"
#include "CellBuffer/Payloads/QVBoxPayload.h"
#include "CellBuffer/Payloads/QVDrawTextPayload.h"
#include "CellBuffer/Payloads/QVEllipsePayload.h"
#include "CellBuffer/Payloads/QVQuorFontTextPayload.h"
#include "CellBuffer/QVRectRenderData.h"
#include "CellBuffer/QuorvinCellBuffer.h"
#include "Debug/QVCellBufferDump.h"
#include "CoreGlobals.h"
#include "Engine/AssetLoading.h"
#include "Engine/DataTable.h"
#include "Engine/Engine.h"
#include "EngineLoop.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Glyph/QVBlockLetterFont.h"
#include "HAL/PlatformTime.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "QuorvinBlueprintFunctionLibrary.h"
#include "OpenGLDrv.h"
#include "ShaderCore.h"
#include "HostOutput.h"
#include "HostProcessStart.h"
#include "HostSession.h"
#include "HostWindow.h"
#include "HostWorldSession.h"
#include "Themes/QuorvinTheme.h"
#include "UObject/UObjectIterator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The word drawn with the built-in block-letter font, one text line per glyph row.
std::vector<std::string> BlockLetters(const TCHAR* Word)
{
    const FQVBlockLetterFont Font = FQVBlockLetterFont::MakeASCIIBlock();
    std::vector<std::string> Rows(static_cast<size_t>(Font.GlyphHeight));
    for (const TCHAR* Char = Word; *Char; ++Char)
    {
        const FString* Art = Font.FindGlyph(static_cast<int32>(*Char));
        TArray<FString> GlyphRows;
        if (Art != nullptr)
        {
            Art->ParseIntoArray(GlyphRows, TEXT("\n"), false);
        }
        for (int32 Row = 0; Row < Font.GlyphHeight; ++Row)
        {
            FString Text = GlyphRows.IsValidIndex(Row) ? GlyphRows[Row] : FString();
            Text = Text.Replace(TEXT("\u00A0"), TEXT(" ")).RightPad(Font.GlyphWidth);
            Rows[static_cast<size_t>(Row)] += Text.ToUTF8();
        }
    }
    return Rows;
}

// The scene's terminal: one root screen, each drawing in a layer of its own.
constexpr int32 SceneColumns = 64;
constexpr int32 SceneRows = 20;
constexpr int32 SceneRootID = 1;

template <typename T>
TSharedRef<T> MakeScenePayload(int32 ObjectID, int32 Key, const FQVIntRect& DrawRect)
{
    TSharedRef<T> Payload = MakeShared<T>();
    Payload->RootID = FQuorvinID(SceneRootID);
    Payload->ScreenObjectID = FQuorvinID(ObjectID);
    Payload->LayerKeyChain = FQVLayerKeyChain(FQVLayerKeyLink(SceneRootID, SceneRootID, 0));
    Payload->LayerKeyChain.AddKey(FQVLayerKeyLink(SceneRootID, ObjectID, Key));
    Payload->DrawRect = DrawRect;
    Payload->ClippedDrawRect = DrawRect;
    Payload->ScreenRect = DrawRect;
    Payload->LayerSettings.DrawRect = DrawRect;
    Payload->LayerSettings.ClippedDrawRect = DrawRect;
    return Payload;
}

FQVGlyphString StyledText(const TCHAR* Text, const FLinearColor& Foreground)
{
    FQVGlyphString String{FString(Text)};
    String.Style.ForegroundColor = Foreground;
    return String;
}

// Boxes, text, block letters and an ellipse drawn by payloads, flattened, and printed.
void PrintPayloadScene(bool bColors)
{
    FQuorvinCellBuffer Buffer(nullptr, nullptr);
    Buffer.Resize(SceneColumns, SceneRows);
    const FQVIntRect Screen(0, 0, SceneColumns, SceneRows);

    TSharedRef<FQVBoxPayload> Frame = MakeScenePayload<FQVBoxPayload>(2, 0, Screen);
    Frame->Rect = Screen;
    Frame->BoxOptions.BoxStyle = EQuorvinBoxStyle::SingleLineLight;
    Frame->BoxOptions.BorderColor = FLinearColor(0.3f, 0.9f, 1.0f);
    Frame->BoxOptions.BackgroundColor = FLinearColor(0.02f, 0.03f, 0.25f);
    Frame->ForegroundColor = FLinearColor::White;
    Frame->Deploy(Buffer);

    TSharedRef<FQVDrawTextPayload> Title = MakeScenePayload<FQVDrawTextPayload>(3, 1, FQVIntRect(2, 0, 62, 1));
    Title->GlyphString = StyledText(TEXT(" Quorvin cell buffer, drawn by payloads "), FLinearColor::Yellow);
    Title->Deploy(Buffer);

    TSharedRef<FQVQuorFontTextPayload> Letters = MakeScenePayload<FQVQuorFontTextPayload>(4, 2, FQVIntRect(2, 2, 34, 14));
    Letters->GlyphString = StyledText(TEXT("QV"), FLinearColor(1.0f, 0.55f, 0.1f));
    Letters->Deploy(Buffer);

    TSharedRef<FQVEllipsePayload> Ellipse = MakeScenePayload<FQVEllipsePayload>(5, 3, Screen);
    Ellipse->CenterLocation = FQVCoord(48, 7);
    Ellipse->Width = 22;
    Ellipse->Height = 10;
    Ellipse->bFastEllipse = false;
    Ellipse->GlyphCode = 0x2591;
    Ellipse->FGColor = FLinearColor(1.0f, 0.3f, 0.5f);
    Ellipse->BGColor = FLinearColor(0.35f, 0.0f, 0.15f);
    Ellipse->Deploy(Buffer);

    const FQVIntRect NoteRect(34, 14, 62, 19);
    TSharedRef<FQVBoxPayload> NoteBox = MakeScenePayload<FQVBoxPayload>(6, 4, NoteRect);
    NoteBox->Rect = FQVIntRect(0, 0, NoteRect.Width(), NoteRect.Height());
    NoteBox->BoxOptions.BoxStyle = EQuorvinBoxStyle::WindowB;
    NoteBox->BoxOptions.BorderColor = FLinearColor(0.5f, 0.5f, 0.55f);
    NoteBox->BoxOptions.BackgroundColor = FLinearColor(0.15f, 0.15f, 0.17f);
    NoteBox->BoxOptions.bFastBackground = false;
    NoteBox->ForegroundColor = FLinearColor::White;
    NoteBox->Deploy(Buffer);

    TSharedRef<FQVDrawTextPayload> Note = MakeScenePayload<FQVDrawTextPayload>(7, 5, FQVIntRect(36, 15, 60, 18));
    Note->GlyphString = StyledText(TEXT("Boxes, text, block letters and an ellipse, one layer each."),
                                   FLinearColor(0.8f, 1.0f, 0.8f));
    Note->GlyphString.Style.BackgroundColor = FLinearColor(0.15f, 0.15f, 0.17f);
    Note->WrapMode = EQuorvinTextWrapMode::Word;
    Note->bClipToDrawRect = true;
    Note->Deploy(Buffer);

    Buffer.Flatten();
    const TSharedPtr<FQVRectRenderData> Rects = Buffer.BuildRectData();
    const FString Picture = bColors ? QVCellBufferDump::ToAnsiText(Buffer, Rects.Get()) : QVCellBufferDump::ToPlainText(Buffer);
    std::printf("%s", Picture.ToUTF8().c_str());
    std::fflush(stdout);
}

int32 CountClasses()
{
    int32 Count = 0;
    for (TObjectIterator<UClass> It; It; ++It)
    {
        ++Count;
    }
    return Count;
}

// A whole non-negative number, or -1.
int32 ParseCount(const char* Text)
{
    char* End = nullptr;
    const long Value = std::strtol(Text, &End, 10);
    return (End != Text && *End == '\0' && Value >= 0 && Value <= 1000000) ? static_cast<int32>(Value) : -1;
}

int Usage(const char* Program)
{
    std::fprintf(stderr,
                 "usage: %s [--frames N] [--plain] [--offscreen] [--keys TEXT] [--png PATH] [--size WxH] [--stats] [--all-effects]\n"
                 "          [--terminal | --demo-scene | --demo-widget | --world] [--terminal-png PATH] [--ansi FILE|URL] [--max-fps N] [--vsync 0|1]\n"
                 "          [--app \"applet\"]... [--exec \"command\"]... [--project DIR] [--vt-replay FILE] [--cells CxR] [--cells-out PATH]\n"
                 "          [--renderer gl|cpu|auto]\n",
                 Program);
    return 2;
}
}

int main(int ArgC, char** ArgV)
{
    const double StartSeconds = FPlatformTime::Seconds();
    FHostOptions Options;
    bool bColors = true;
    int32 MaxFPS = -1;
    int32 VSync = -1;
    TArray<FString> Commands;
    ERendererPreference RendererPreference = ERendererPreference::Auto;
#ifdef QV_HOST_PROJECT_DIR
    FString ProjectDir = FString(QV_HOST_PROJECT_DIR);
#else
    FString ProjectDir;
#endif
    for (int Arg = 1; Arg < ArgC; ++Arg)
    {
        const bool bHasValue = Arg + 1 < ArgC;
        if (std::strcmp(ArgV[Arg], "--frames") == 0 && bHasValue && (Options.Frames = ParseCount(ArgV[Arg + 1])) >= 0)
        {
            ++Arg;
            Options.bFramesGiven = true;
        }
        else if (std::strcmp(ArgV[Arg], "--plain") == 0)
        {
            bColors = false;
        }
        else if (std::strcmp(ArgV[Arg], "--offscreen") == 0)
        {
            Options.bOffscreen = true;
        }
        else if (std::strcmp(ArgV[Arg], "--terminal") == 0)
        {
            Options.bTerminal = true;
        }
        else if (std::strcmp(ArgV[Arg], "--demo-scene") == 0)
        {
            Options.bTerminal = true;
            Options.bDemoScene = true;
        }
        else if (std::strcmp(ArgV[Arg], "--world") == 0)
        {
            Options.bWorld = true;
        }
        else if (std::strcmp(ArgV[Arg], "--demo-widget") == 0)
        {
            Options.bTerminal = false;
        }
        else if (std::strcmp(ArgV[Arg], "--terminal-png") == 0 && bHasValue)
        {
            Options.TerminalPngPath = FString::FromUTF8(ArgV[++Arg]);
        }
        else if (std::strcmp(ArgV[Arg], "--ansi") == 0 && bHasValue)
        {
            Options.AnsiPath = FString::FromUTF8(ArgV[++Arg]);
        }
        else if (std::strcmp(ArgV[Arg], "--all-effects") == 0)
        {
            Options.bAllEffects = true;
        }
        else if (std::strcmp(ArgV[Arg], "--stats") == 0)
        {
            Options.bStats = true;
        }
        else if (std::strcmp(ArgV[Arg], "--app") == 0 && bHasValue)
        {
            Options.Apps.Add(FString::FromUTF8(ArgV[++Arg]));
        }
        else if (std::strcmp(ArgV[Arg], "--keys") == 0 && bHasValue)
        {
            Options.Keys = FString::FromUTF8(ArgV[++Arg]);
        }
        else if (std::strcmp(ArgV[Arg], "--png") == 0 && bHasValue)
        {
            Options.PngPath = FString::FromUTF8(ArgV[++Arg]);
        }
        else if (std::strcmp(ArgV[Arg], "--size") == 0 && bHasValue &&
                 std::sscanf(ArgV[Arg + 1], "%dx%d", &Options.Width, &Options.Height) == 2 && Options.Width > 0 &&
                 Options.Height > 0 && Options.Width <= 8192 && Options.Height <= 8192)
        {
            ++Arg;
        }
        else if (std::strcmp(ArgV[Arg], "--max-fps") == 0 && bHasValue && (MaxFPS = ParseCount(ArgV[Arg + 1])) >= 0)
        {
            ++Arg;
        }
        else if (std::strcmp(ArgV[Arg], "--vsync") == 0 && bHasValue && (VSync = ParseCount(ArgV[Arg + 1])) >= 0 && VSync <= 1)
        {
            ++Arg;
        }
        else if (std::strcmp(ArgV[Arg], "--exec") == 0 && bHasValue)
        {
            Commands.Add(FString::FromUTF8(ArgV[++Arg]));
        }
        else if (std::strcmp(ArgV[Arg], "--vt-replay") == 0 && bHasValue)
        {
            Options.VTReplayPath = FString::FromUTF8(ArgV[++Arg]);
        }
        else if (std::strcmp(ArgV[Arg], "--cells") == 0 && bHasValue &&
                 std::sscanf(ArgV[Arg + 1], "%dx%d", &Options.Cells.X, &Options.Cells.Y) == 2 && Options.Cells.X > 0 &&
                 Options.Cells.Y > 0 && Options.Cells.X <= 1000 && Options.Cells.Y <= 1000)
        {
            ++Arg;
        }
        else if (std::strcmp(ArgV[Arg], "--cells-out") == 0 && bHasValue)
        {
            Options.CellsOutPath = FString::FromUTF8(ArgV[++Arg]);
        }
        else if (std::strcmp(ArgV[Arg], "--renderer") == 0 && bHasValue &&
                 ParseRendererPreference(FString::FromUTF8(ArgV[Arg + 1]), RendererPreference))
        {
            ++Arg;
        }
        else if (std::strcmp(ArgV[Arg], "--project") == 0 && bHasValue)
        {
            ProjectDir = FString::FromUTF8(ArgV[++Arg]);
        }
        else
        {
            return Usage(ArgV[0]);
        }
    }

    if (!ProjectDir.IsEmpty())
    {
        FPaths::SetProjectDir(ProjectDir);
    }
    // The window's thread starts SDL while the engine's threads are busy: what of SDL's start
    // may fork is done now, while this is the only thread.
    if (!Options.bOffscreen && FHostWindow::HasDisplay())
    {
        FHostWindow::StartSessionBus();
    }
    FEngineLoop EngineLoop;
    if (EngineLoop.PreInit() != 0 || EngineLoop.Init() != 0)
    {
        HostSay(TEXT("Quorvin host: the engine layer failed to start."));
        return 1;
    }
    HostSay(FString::Printf(TEXT("Quorvin host: engine layer up, %d reflected classes registered."), CountClasses()));
    // A forced GL renderer must draw the window too; a window is opened unless offscreen.
    Options.bGLWindowRequired = RendererPreference == ERendererPreference::GL;
    const bool bWindowWanted = !Options.bOffscreen && FHostWindow::HasDisplay();
    // The world is drawn only on the GPU: there the automatic choice takes OpenGL even on a
    // software rasterizer (a forced CPU renderer leaves the world mode to fail with its error).
    if (Options.bWorld && RendererPreference == ERendererPreference::Auto)
    {
        RendererPreference = ERendererPreference::GL;
    }
    const FRendererChoice Renderer = FOpenGLDrv::Choose(RendererPreference, bWindowWanted);
    if (Renderer.bFailed)
    {
        HostSay(FString::Printf(TEXT("Quorvin host: error: %s."), *Renderer.Reason));
        EngineLoop.Exit();
        return 1;
    }
    HostSay(FString::Printf(TEXT("Renderer: %s (%s)."), Renderer.bGL ? *(TEXT("OpenGL on ") + Renderer.GLRenderer) : TEXT("CPU"),
                        *Renderer.Reason));
    // Once the renderer is known the window starts opening on a thread of its own, while the
    // plugin module, the content and the session's first frames load here.
    TUniquePtr<FHostWindow> Window = BeginHostWindow(Options);
    if (FModuleManager::Get().LoadModule(TEXT("Quorvin")) == nullptr)
    {
        HostSay(TEXT("Quorvin host: the Quorvin module could not be loaded."));
        EngineLoop.Exit();
        return 1;
    }
    for (const auto& Mapping : AllShaderSourceDirectoryMappings())
    {
        HostSay(FString::Printf(TEXT("Shader directory %s -> %s%s"), *Mapping.Key, *Mapping.Value,
                            FPaths::DirectoryExists(Mapping.Value) ? TEXT("") : TEXT(" (missing)")));
    }

    for (const std::string& Row : BlockLetters(TEXT("QUORVIN")))
    {
        std::printf("%s\n", Row.c_str());
    }

    HostSay(TEXT("A cell buffer scene drawn through payloads:"));
    PrintPayloadScene(bColors);

    HostSay(FString::Printf(TEXT("Content folder: %s"), *FContentMount::GetContentDir()));
    const TCHAR* ThemesPath = TEXT("DataTable'/Quorvin/Themes/DT_Quorvin_DefaultThemes.DT_Quorvin_DefaultThemes'");
    UDataTable* Themes = LoadObject<UDataTable>(nullptr, ThemesPath);
    if (Themes == nullptr)
    {
        HostSay(TEXT("Default themes table: could not be loaded (see the log above)."));
    }
    else
    {
        HostSay(FString::Printf(TEXT("Default themes table: %d themes."), Themes->NumRows()));
        for (const FName& RowName : Themes->GetRowNames())
        {
            const FQuorvinTheme* Theme = Themes->FindRow<FQuorvinTheme>(RowName, TEXT("QuorvinHost"));
            if (Theme != nullptr)
            {
                HostSay(FString::Printf(TEXT("  %-16s font size %2d  foreground %s  background %s"), *RowName.ToString(),
                                    Theme->DefaultFontSize, *Theme->FGColor.ToFColor(true).ToHex(),
                                    *Theme->BGColor.ToFColor(true).ToHex()));
            }
        }
    }

    // The game: the session's world, shown in the window's viewport, with one player who issues
    // the commands before the first frame.
    Options.OnPlayerReady = [MaxFPS, VSync, &Commands](APlayerController* Player)
    {
        if (MaxFPS >= 0)
        {
            UQuorvinBPFL::SetMaxFPS(Player, MaxFPS);
        }
        if (VSync >= 0)
        {
            UQuorvinBPFL::SetVSyncEnabled(Player, VSync == 1);
        }
        for (const FString& Command : Commands)
        {
            const FString Reply = Player->ConsoleCommand(Command, true);
            HostSay(FString::Printf(TEXT("> %s%s%s"), *Command, Reply.IsEmpty() ? TEXT("") : TEXT("\n"), *Reply));
        }
    };

    bool bTaskRan = false;
    AsyncTask(ENamedThreads::GameThread, [&bTaskRan]() { bTaskRan = true; });
    int32 Frames = 0;
    const double Start = FPlatformTime::Seconds();
    // Each frame waits as the engine loop's real-time frame does, which holds the frame rate under
    // its cap, and ticks with the real time, or with the fixed step a session gives (offscreen).
    const auto TickEngine = [&EngineLoop, &Frames](float FixedStep)
    {
        const float RealTime = EngineLoop.PaceFrame();
        EngineLoop.Tick(FixedStep > 0.0f ? FixedStep : RealTime);
        ++Frames;
    };
    // Start-up counts from the process's creation, so the loader's work before main is in it.
    const double ProcessStartSeconds = HostProcessStartSeconds(StartSeconds);
    const int32 SessionResult = Options.bWorld ? RunHostWorldSession(Options, MoveTemp(Window), TickEngine, ProcessStartSeconds)
                                               : RunHostSession(Options, MoveTemp(Window), TickEngine, ProcessStartSeconds);
    const double Elapsed = FPlatformTime::Seconds() - Start;
    HostSay(FString::Printf(TEXT("Ran %d frames in %.3f s (frame rate cap %g, 0 uncapped; VSync %s); the frame counter is %llu; "
                             "the queued game-thread task %s."),
                        Frames, Elapsed, double(EngineLoop.GetMaxFPS()), EngineLoop.IsVSyncEnabled() ? TEXT("on") : TEXT("off"),
                        static_cast<unsigned long long>(GFrameCounter.load()), bTaskRan ? TEXT("ran") : TEXT("did not run")));

    FContentMount::ForgetLoadedAssets();
    FModuleManager::Get().UnloadModulesAtShutdown();
    EngineLoop.Exit();
    FOpenGLDrv::Stop();
    HostSay(TEXT("Quorvin host: engine layer down."));
    return SessionResult;
}

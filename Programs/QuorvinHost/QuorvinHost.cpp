// The Quorvin host program: brings the engine layer up, loads the runtime module, loads the
// plugin's default themes, draws a small scene through draw-command payloads into a cell buffer
// and prints it with ANSI colours, then shows the user interface (the terminal widget with its
// root screen, worker and renderer, opening the command shell, or with --demo-scene the host's
// demonstration scene; or with --demo-widget the older
// demonstration widget of the engine layer's user interface) in a desktop window (or offscreen
// without a display) for its frames in a game world, and shuts everything down again, saying what
// it did at each step.
//
// Its options are the table of HostOptions.cpp (--help prints them).

#include "CoreMinimal.h"
#include "Async/TaskGraphInterfaces.h"
#include "CellBuffer/Payloads/QVBoxPayload.h"
#include "CellBuffer/Payloads/QVDrawTextPayload.h"
#include "CellBuffer/Payloads/QVEllipsePayload.h"
#include "CellBuffer/Payloads/QVQuorFontTextPayload.h"
#include "CellBuffer/QVRectRenderData.h"
#include "CellBuffer/QuorvinCellBuffer.h"
#include "CellBuffer/QVCellBufferDump.h"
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
#include "HostOptions.h"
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

/** Parses the command line into Line; -1 to go on, else the exit status (2 for a bad one, 0 after --help). */
int ReadCommandLine(int ArgC, char** ArgV, FHostCommandLine& Line)
{
    TArray<FString> Args;
    for (int Arg = 1; Arg < ArgC; ++Arg)
    {
        Args.Add(FString::FromUTF8(ArgV[Arg]));
    }
    const FString Help = HostHelpText(FString::FromUTF8(ArgV[0]));
    FString Error;
    if (!ParseHostCommandLine(Args, Line, Error))
    {
        std::fprintf(stderr, "Quorvin host: %s.\n%s", Error.ToUTF8().c_str(), Help.ToUTF8().c_str());
        return 2;
    }
    if (Line.bHelp)
    {
        std::printf("%s", Help.ToUTF8().c_str());
        return 0;
    }
    return -1;
}

/** The game project folder: the one given, else the one the host was built with. */
void UseProjectDir(const FString& Given)
{
#ifdef QV_HOST_PROJECT_DIR
    const FString ProjectDir = Given.IsEmpty() ? FString(QV_HOST_PROJECT_DIR) : Given;
#else
    const FString ProjectDir = Given;
#endif
    if (!ProjectDir.IsEmpty())
    {
        FPaths::SetProjectDir(ProjectDir);
    }
}

/** Chooses where render targets are drawn and says which; false (said) when the choice fails. */
bool ChooseRenderer(FHostOptions& Options, ERendererPreference Preference)
{
    // A forced GL renderer must draw the window too; a window is opened unless offscreen.
    Options.bGLWindowRequired = Preference == ERendererPreference::GL;
    const bool bWindowWanted = !Options.bOffscreen && FHostWindow::HasDisplay();
    // The world is drawn only on the GPU: there the automatic choice takes OpenGL even on a
    // software rasterizer (a forced CPU renderer leaves the world mode to fail with its error).
    if (Options.bWorld && Preference == ERendererPreference::Auto)
    {
        Preference = ERendererPreference::GL;
    }
    const FRendererChoice Renderer = FOpenGLDrv::Choose(Preference, bWindowWanted);
    if (Renderer.bFailed)
    {
        HostSayError(FString::Printf(TEXT("Quorvin host: error: %s."), *Renderer.Reason));
        return false;
    }
    HostSay(FString::Printf(TEXT("Renderer: %s (%s)."), Renderer.bGL ? *(TEXT("OpenGL on ") + Renderer.GLRenderer) : TEXT("CPU"),
                            *Renderer.Reason));
    return true;
}

/** Loads the plugin's module and says where its shader folder is mapped; false (said) when it does not load. */
bool LoadPluginModule()
{
    if (FModuleManager::Get().LoadModule(TEXT("Quorvin")) == nullptr)
    {
        HostSayError(TEXT("Quorvin host: the Quorvin module could not be loaded."));
        return false;
    }
    for (const auto& Mapping : AllShaderSourceDirectoryMappings())
    {
        HostSay(FString::Printf(TEXT("Shader directory %s -> %s%s"), *Mapping.Key, *Mapping.Value,
                                FPaths::DirectoryExists(Mapping.Value) ? TEXT("") : TEXT(" (missing)")));
    }
    return true;
}

/** The default themes table, one line per theme. */
void PrintDefaultThemes()
{
    HostSay(FString::Printf(TEXT("Content folder: %s"), *FContentMount::GetContentDir()));
    const TCHAR* ThemesPath = TEXT("DataTable'/Quorvin/Themes/DT_Quorvin_DefaultThemes.DT_Quorvin_DefaultThemes'");
    UDataTable* Themes = LoadObject<UDataTable>(nullptr, ThemesPath);
    if (Themes == nullptr)
    {
        HostSayError(TEXT("Default themes table: could not be loaded (see the log above)."));
        return;
    }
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

/** The block letters, the payload scene and the default themes. */
void PrintStartupScene(bool bColors)
{
    for (const std::string& Row : BlockLetters(TEXT("QUORVIN")))
    {
        std::printf("%s\n", Row.c_str());
    }
    HostSay(TEXT("A cell buffer scene drawn through payloads:"));
    PrintPayloadScene(bColors);
    PrintDefaultThemes();
}

/**
 * The player's set-up before the first frame: the frame-rate cap, vertical sync and the console
 * commands; a command nothing takes is said on standard error and sets bOutCommandFailed.
 */
TFunction<void(APlayerController*)> MakePlayerSetup(const FHostCommandLine& Line, const TSharedRef<bool>& bOutCommandFailed)
{
    return [MaxFPS = Line.MaxFPS, VSync = Line.VSync, Commands = Line.Commands, bOutCommandFailed](APlayerController* Player)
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
            // Through the player, as its console runs it: the reply is what the command printed,
            // and the player tells whether anything took it. One nothing took is answered
            // "Command not recognized: ...", which goes to standard error instead.
            bool bTaken = false;
            const FString Reply = Player->ConsoleCommand(Command, false, &bTaken);
            HostSay(FString::Printf(TEXT("> %s%s%s"), *Command, bTaken && !Reply.IsEmpty() ? TEXT("\n") : TEXT(""), bTaken ? *Reply : TEXT("")));
            if (!bTaken)
            {
                HostSayError(FString::Printf(TEXT("Quorvin host: --exec: %s"), *Reply));
                *bOutCommandFailed = true;
            }
        }
    };
}

/** Runs the session the options ask for (the world or the terminal) and says how its frames went; its result. */
int32 RunFrames(FEngineLoop& EngineLoop, const FHostOptions& Options, TUniquePtr<FHostWindow> Window, double StartSeconds)
{
    // Shared with the task: a run that ends before its first frame leaves the task to the
    // engine's shut-down, after this function returned.
    const TSharedRef<bool> bTaskRan = MakeShared<bool>(false);
    AsyncTask(ENamedThreads::GameThread, [bTaskRan]() { *bTaskRan = true; });
    int32 Frames = 0;
    int32 HeldFrames = 0;
    const double Start = FPlatformTime::Seconds();
    // Each frame waits as the engine loop's real-time frame does, which holds the frame rate under
    // its cap, and ticks with the real time, or with the step a session gives (offscreen, or 0
    // while it waits for the terminal: those frames step no game and are counted apart).
    const auto TickEngine = [&EngineLoop, &Frames, &HeldFrames](float Step)
    {
        const float RealTime = EngineLoop.PaceFrame();
        EngineLoop.Tick(Step >= 0.0f ? Step : RealTime);
        ++(Step == 0.0f ? HeldFrames : Frames);
    };
    // Start-up counts from the process's creation, so the loader's work before main is in it.
    const double ProcessStartSeconds = HostProcessStartSeconds(StartSeconds);
    const int32 Result = Options.bWorld ? RunHostWorldSession(Options, MoveTemp(Window), TickEngine, ProcessStartSeconds)
                                        : RunHostSession(Options, MoveTemp(Window), TickEngine, ProcessStartSeconds);
    HostSay(FString::Printf(TEXT("Ran %d frames, and %d in which no time passed, in %.3f s (frame rate cap %g, 0 uncapped; "
                                 "VSync %s); the frame counter is %llu; the queued game-thread task %s."),
                            Frames, HeldFrames, FPlatformTime::Seconds() - Start, double(EngineLoop.GetMaxFPS()),
                            EngineLoop.IsVSyncEnabled() ? TEXT("on") : TEXT("off"), static_cast<unsigned long long>(GFrameCounter.load()),
                            *bTaskRan ? TEXT("ran") : TEXT("did not run")));
    return Result;
}

void ShutDown(FEngineLoop& EngineLoop)
{
    FContentMount::ForgetLoadedAssets();
    FModuleManager::Get().UnloadModulesAtShutdown();
    EngineLoop.Exit();
    FOpenGLDrv::Stop();
    HostSay(TEXT("Quorvin host: engine layer down."));
}
} // namespace

int main(int ArgC, char** ArgV)
{
    const double StartSeconds = FPlatformTime::Seconds();
    FHostCommandLine Line;
    if (const int Status = ReadCommandLine(ArgC, ArgV, Line); Status >= 0)
    {
        return Status;
    }
    UseProjectDir(Line.ProjectDir);
    // The window's thread starts SDL while the engine's threads are busy: what of SDL's start
    // may fork is done now, while this is the only thread.
    if (!Line.Session.bOffscreen && FHostWindow::HasDisplay())
    {
        FHostWindow::StartSessionBus();
    }
    FEngineLoop EngineLoop;
    if (EngineLoop.PreInit() != 0 || EngineLoop.Init() != 0)
    {
        HostSayError(TEXT("Quorvin host: the engine layer failed to start."));
        return 1;
    }
    HostSay(FString::Printf(TEXT("Quorvin host: engine layer up, %d reflected classes registered."), CountClasses()));
    if (!ChooseRenderer(Line.Session, Line.Renderer))
    {
        EngineLoop.Exit();
        return 1;
    }
    // Once the renderer is known the window starts opening on a thread of its own, while the
    // plugin module, the content and the session's first frames load here.
    TUniquePtr<FHostWindow> Window = BeginHostWindow(Line.Session);
    if (!LoadPluginModule())
    {
        EngineLoop.Exit();
        return 1;
    }
    PrintStartupScene(Line.bColors);
    // The game: the session's world, shown in the window's viewport, with one player who issues
    // the commands before the first frame.
    const TSharedRef<bool> bCommandFailed = MakeShared<bool>(false);
    Line.Session.OnPlayerReady = MakePlayerSetup(Line, bCommandFailed);
    const int32 Result = RunFrames(EngineLoop, Line.Session, MoveTemp(Window), StartSeconds);
    ShutDown(EngineLoop);
    // The run goes on past a console command nothing took, and fails.
    return Result == 0 && *bCommandFailed ? 1 : Result;
}

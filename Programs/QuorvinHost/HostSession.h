#pragma once

// One run of the host's user interface: the Slate application with the game window, the game
// viewport and the widget shown in it, driven frame by frame. With a desktop the window is a real
// one (SDL): its events become Slate input, and a frame whose painted window changed is presented
// in it; between frames the host sleeps until the next frame is due or a desktop event comes. A
// frame in which nothing changed paints and presents nothing. The clipboard and the cursor are the
// desktop's. Offscreen (no display, or asked for) the same
// frames run without a window. Scripted keys are typed one step per frame in both modes, and the
// last painted frame can be written as a PNG. With the terminal on, the viewport shows the
// terminal (the command shell, or the demonstration scene), whose root screen, worker and renderer run every frame, and the image
// its renderer published last can be written as a PNG too. In the replay mode the terminal's root
// screen holds one emulator that is fed a file; the visible cells can be written as JSON.

#include "CoreMinimal.h"
#include "HostEvents.h"
#include "Templates/Function.h"
#include "Templates/UniquePtr.h"

class APlayerController;
class FHostWindow;
struct FSlatePaintedImage;

struct FHostOptions
{
    /** Frames to run; a window with no limit runs until it is closed. */
    int32 Frames = 3;
    bool bFramesGiven = false;
    /** Run without a window even when a display is there. */
    bool bOffscreen = false;
    FString Keys;
    FString PngPath;
    /** The world mode: terminals on screens in a 3D level (HostWorldSession.h). */
    bool bWorld = false;
    /** Show the terminal instead of the demonstration widget. */
    bool bTerminal = true;
    /** The terminal shows the host's demonstration scene instead of the command shell. */
    bool bDemoScene = false;
    /** Where to write the terminal's published image after the last frame (implies bTerminal). */
    FString TerminalPngPath;
    /** An ANSI art file (path or http/https URL) the terminal shows in the ANSICat applet (implies bTerminal). */
    FString AnsiPath;
    /** Applet command lines the terminal opens at start-up. */
    TArray<FString> Apps;
    bool bStats = false;
    /** Every screen effect on (static, glow, afterimage, jitter, scan lines, barrel distortion, roll, flicker). */
    bool bAllEffects = false;
    /** Replay mode: a terminal holding one emulator is fed this file's bytes, then the run ends. */
    FString VTReplayPath;
    /** The terminal's size in cells for the replay mode; (0, 0) keeps the window size. */
    FIntPoint Cells = FIntPoint(0, 0);
    /** Where to write the terminal's visible cells as JSON after the last frame. */
    FString CellsOutPath;
    /** Where to write what the replay's emulator answered the requests in its input (replies to the program). */
    FString RepliesOutPath;
    /** The window must be drawn by the OpenGL backend (--renderer gl): a window it cannot draw into ends the run. */
    bool bGLWindowRequired = false;
    int32 Width = 1024;
    int32 Height = 640;
    /** Runs once the game world's player exists, before the first frame (console commands). */
    TFunction<void(APlayerController*)> OnPlayerReady;
};

/** The frame time of one offscreen frame: offscreen runs step by it, whatever the machine's speed. */
constexpr float HostOffscreenStep = 1.0f / 60.0f;

/** The step that asks TickEngine for a frame of the real time since the last. */
constexpr float HostRealTimeStep = -1.0f;

/** The step TickEngine is given for a frame that steps the game: HostOffscreenStep without a window, the real time with one. */
inline float HostFixedStep(const FHostWindow* Window)
{
    return Window != nullptr ? HostRealTimeStep : HostOffscreenStep;
}

/**
 * Runs the frames. Window is the window BeginHostWindow started opening for Options (null
 * offscreen); the session finishes opening it while the terminal's first frames run. TickEngine
 * runs one engine frame (game-thread tasks, engine tick, Slate tick, garbage collection), paced
 * under the frame-rate cap, with the step given (0: a frame in which no time passes, while the
 * host waits for the terminal), or for HostRealTimeStep with the real time since the last.
 * Returns 0; 2 when an applet named (--app) is not one the terminal knows; 1 when the key script,
 * the terminal, the program of an applet named, the ANSI file or a PNG fails.
 * ProcessStartSeconds is FPlatformTime::Seconds() at the process's creation
 * (HostProcessStartSeconds).
 */
int32 RunHostSession(const FHostOptions& Options, TUniquePtr<FHostWindow> Window, TFunctionRef<void(float)> TickEngine,
                     double ProcessStartSeconds);

/** Sends one host input record to the Slate application (and the viewport for resizes). */
void DispatchHostEvent(const FHostEvent& Event, bool& bOutQuit);

/**
 * Starts opening the desktop window the options ask for on a thread of its own, or returns null
 * offscreen (saying which, and why).
 */
TUniquePtr<FHostWindow> BeginHostWindow(const FHostOptions& Options);

/**
 * Waits for the window BeginHostWindow started and makes it ready (null stays null). A window that
 * cannot open is reset (said: the run goes on offscreen). While the OpenGL backend runs it draws
 * into the window; where it cannot, the window shows CPU pictures (said, with why), unless the
 * options require OpenGL: then the window is reset and bOutFailed is set (said too).
 */
void FinishHostWindow(TUniquePtr<FHostWindow>& Window, const FHostOptions& Options, bool& bOutFailed);

/** Writes a painted frame as PNG and says so; false (said too) when it cannot be written. */
bool WritePaintedPNG(const FSlatePaintedImage& Image, const FString& Path);

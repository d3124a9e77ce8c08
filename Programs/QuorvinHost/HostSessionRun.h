#pragma once

// One run of RunHostSession, step by step: the key script and the replay file are read, the scene
// starts (the terminal or the demonstration widget) and the applets named are checked against the
// terminal's (and the programs they run started), the window finishes opening while the
// terminal's first frames run, an ANSI file is drawn in full, a replay is fed, the frames asked for
// run (desktop events, scripted keys, vertical sync, frame statistics), the terminal is described,
// the pictures and cells are written, and the statistics printed.

#include "CoreMinimal.h"
#include "HostSession.h"
#include "HostKeyScript.h"
#include "HostReplayFile.h"
#include "HostStats.h"
#include "Slate/SlateRetainedPainter.h"
#include "Templates/Function.h"
#include "Templates/UniquePtr.h"

class FHostScene;
class FHostWindow;

class FHostSessionRun
{
public:
    /** As RunHostSession takes them; Options and TickEngine must outlive the run. */
    FHostSessionRun(const FHostOptions& Options, TUniquePtr<FHostWindow> Window, TFunctionRef<void(float)> TickEngine,
                    double ProcessStartSeconds);
    ~FHostSessionRun();

    /** Runs every step; 0, 2 for an applet name the terminal does not know, or 1 when another step fails (said). */
    int32 Run();

private:
    // The steps, in order; each says why it fails.
    bool ReadInputs();
    bool StartScene();
    /** Every applet the options name is one the terminal knows; false (said) when one is not. */
    bool KnowsStartupApps() const;
    /**
     * A program an applet named runs ("run PROGRAM") started: one that could not is said, and the
     * run goes on (the applet shows why) and fails.
     */
    void CheckStartupPrograms();
    bool OpenWindowWhileTerminalStarts();
    bool DrawAnsiFile();
    bool ReplayFile();
    /**
     * A picture asked for (--png, --terminal-png) that the renderer cannot draw at the terminal's
     * size is refused before the frames run, said naming the size; the cells are still written.
     */
    void RefuseUndrawablePicture();
    void RunFrames();
    bool DescribeTerminal();
    bool WritePictures();

    // One frame of each kind.
    /**
     * A frame in which no time passes, while the host waits for the terminal (its font, its
     * image, its cells): the terminal lays out and draws what it holds, its worker and renderer go
     * on, and nothing that moves with time or counts frames moves on, so the waiting, however
     * long a loaded machine makes it, changes nothing the run shows.
     */
    void SettleFrame();
    /** The Slate tick of a SettleFrame: the terminal's widget runs its frame with time held. */
    void HeldSlateTick();
    /** One game step outside the frames asked for (the paced drawing of an ANSI picture). */
    void StepFrame();
    /** A settling frame, with the window made ready once it opened and shown. */
    void SettleAndShowFrame();
    /** One of the frames asked for: desktop events, the scripted step, the engine, the window. */
    void RunFrame(int32 Frame);
    /** Makes the window ready once it is open, or (bWait) waits for it. */
    void FinishWindow(bool bWait);
    /** Paints the window (what changed) and presents it when it changed; true when it shows something new. */
    bool ShowFrame();
    /** Paints the window's picture on the CPU (what changed), to be presented by PresentFrame; true when it changed. */
    bool PaintFrame();
    /**
     * Shows the frame: presents the picture PaintFrame painted (bPainted: it changed), or paints a
     * window drawn with OpenGL; times the keys the image now holds. True when it shows something new.
     */
    bool PresentFrame(bool bPainted);
    /** The window follows "r.VSync" (FHostWindow::FollowVSyncSetting). */
    void FollowVSync();
    /** Counts the frame's work into the statistics; FrameWorkStart is the counters at its start. */
    void CountFrame(int32 Frame, double FrameStart, const FRenderCounters& FrameWorkStart);

    const FHostOptions& Options;
    TUniquePtr<FHostWindow> Window;
    TFunctionRef<void(float)> TickEngine;
    const double ProcessStartSeconds;

    FHostKeyScript Script;
    bool bReplay = false;
    FHostReplayFile ReplayInput;
    TUniquePtr<FHostScene> Scene;
    /** The ANSI file could not be opened or fetched, or was not drawn in full in time: the run writes what shows, and fails. */
    bool bAnsiFailed = false;
    /** The program of a run applet named (--app) could not start: the run shows why, and fails. */
    bool bStartupProgramFailed = false;
    /** The picture asked for cannot be drawn at the terminal's size: none is written, and the run fails. */
    bool bPictureRefused = false;

    /** The window opens on a thread of its own while the terminal's first frames run here. */
    bool bWindowPending = false;
    bool bWindowFailed = false;
    /** The OpenGL backend draws the window's picture itself, from the images' GPU copies. */
    bool bPaintOnGPU = false;
    double FrameBudget = 0.0;
    /** The window shows nothing of its own until the first present, and again after the desktop lost its picture or resized it. */
    bool bPresentOwed = true;
    FSlateRetainedPainter Painter;
    FHostFrameStats Stats;

    // The frames asked for.
    bool bQuit = false;
    /** Desktop events may be waiting to be fetched (always, unless the last wait saw none). */
    bool bEventsMayWait = true;
    double LastFrameStart = 0.0;
    /** Where the run of idle frames that ends the session began, in process CPU time and in time. */
    double TrailingIdleCPUStart = 0.0;
    double IdleRunStart = 0.0;
    /** The frame that typed the last scripted step, and when it began (for the drain figure). */
    int32 LastKeyFrame = -1;
    double LastKeyStart = 0.0;
};

#pragma once

// The figures --stats prints: start-up to the first image that shows the terminal, CPU time per
// frame, the frames that did no drawing work at all (idle frames), the drawing work counted by the
// engine layer (material passes, texture uploads, repaints, presents, read-backs), frame times, and the time
// from a key entering the terminal widget to the first shown image that holds its effect, and from
// the last scripted key to the idle frames that end the run (how long the terminal took to draw
// what the keys set off, a program's output among it).

#include "CoreMinimal.h"
#include "RenderCounters.h"

struct FHostFrameStats
{
    /** Process start to the first frame shown (presented, or painted offscreen) that holds the terminal's image, seconds. */
    double FirstFrameSeconds = -1.0;
    /** Wall time of each frame's work (waiting for events left out), seconds. */
    TArray<double> FrameSeconds;
    bool bPresented = false;
    /** Process CPU time (all threads) spent over the frames, seconds. */
    double CPUSeconds = 0.0;
    /** Frames that drew, uploaded, repainted and presented nothing. */
    int32 IdleFrames = 0;
    /** The idle frames that ended the run in a row: once the terminal settled, every frame of a still one is idle. */
    int32 TrailingIdleFrames = 0;
    /** Process CPU time (all threads, the waits between frames included) over the trailing idle frames, seconds. */
    double TrailingIdleCPUSeconds = 0.0;
    /** The engine layer's counts over the frames. */
    FRenderCounters Work;
    /** Key entering the widget to the first image shown with its effect, seconds, one per key. */
    TArray<double> KeyToImageSeconds;
    /** Whether the run typed scripted keys. */
    bool bKeysTyped = false;
    /**
     * The start of the last scripted key's frame to the start of the idle frames that end the run
     * (the first idle frame after which nothing was drawn), seconds; negative when the run did not
     * end idle after the last key.
     */
    double LastKeyToIdleSeconds = -1.0;
    /** The frames from the last scripted key's frame up to that idle run (the frames of the drain). */
    int32 LastKeyToIdleFrames = 0;
};

/** Formats the statistics for --stats. */
FString FormatHostStats(const FHostFrameStats& Stats);

/** The CPU time the process has used so far, all threads, seconds. */
double GetProcessCPUSeconds();

/** The value below which Fraction of Values lie (nearest rank); 0 for no values. */
double HostPercentile(TArray<double> Values, double Fraction);

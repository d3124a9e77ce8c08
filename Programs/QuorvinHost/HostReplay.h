#pragma once

// The host's replay mode and cell dump: a terminal of a given number of cells whose root screen
// holds one emulator is fed a file's bytes at once, and frames run until what they drew shows;
// the visible cells of any host terminal can be read as JSON. Around them, the waits for a
// terminal's worker: until its font is applied, and until it holds everything the screen drew.

#include "CoreMinimal.h"
#include "Templates/Function.h"

class FHostTerminal;
class UQuorvinScreen;

/** Runs Frame until Done holds; false when it does not within two minutes. */
bool FramesUntil(TFunctionRef<void()> Frame, TFunctionRef<bool()> Done);

/** Runs Frame until Condition has held after each of several frames in a row; false when it does not in time. */
bool FramesUntilSteady(TFunctionRef<void()> Frame, TFunctionRef<bool()> Condition);

/**
 * The worker applied the screen's font size and theme, with nothing asked for still on its way
 * (a size or theme queued, a notice not yet taken), and the screen took the cell size the worker
 * published for it (before that, the cell size is a placeholder).
 */
bool IsFontApplied(const UQuorvinScreen& Screen);

/**
 * The worker holds everything the screen drew: its font is applied (IsFontApplied), it took every
 * payload queued, and no drawing it dropped as late (a worker that falls behind drops the older
 * frames' drawing, and the screen draws its whole tree again) waits to be drawn again. Asked on the
 * game thread between frames: whatever is queued next is served after all of it.
 */
bool HasWorkerCaughtUp(const UQuorvinScreen& Screen);

/**
 * Runs Frame until the screen's worker has caught up (HasWorkerCaughtUp) after several frames in
 * a row, so that what the frames before left to draw is drawn and applied too; false when it does
 * not in time. What the host writes of a terminal waits for this first.
 */
bool FramesUntilCaughtUp(const UQuorvinScreen& Screen, TFunctionRef<void()> Frame);

/**
 * Brings the replay terminal to Cells (when both are above 0; the pixel size follows from the
 * cell size the worker reports, through ResizePixels), feeds Bytes unpaced as UTF-8, then runs
 * Frame until the terminal's image shows the result. False with OutError when a step does not
 * finish in time, or the renderer cannot draw the image.
 */
bool RunHostVTReplay(FHostTerminal& Terminal, const TArray<uint8>& Bytes, const FIntPoint& Cells,
                     TFunctionRef<void()> Frame, TFunctionRef<void(const FIntPoint&)> ResizePixels, FString& OutError);

/**
 * Once the terminal's worker has caught up (FramesUntilCaughtUp), asks it for its visible cells,
 * runs Frame until they arrive and gives them as
 * JSON: {"columns":C,"rows":R,"cursor":[row,column],"cells":[[[code,"RRGGBB","RRGGBB"],...],...]}.
 * The cursor is that of the emulator on screen, 1-based: the replay's, or the one of a program run
 * from the shell that has the keyboard; [0,0] without one.
 */
bool ReadHostCellsJson(FHostTerminal& Terminal, TFunctionRef<void()> Frame, FString& OutJson, FString& OutError);

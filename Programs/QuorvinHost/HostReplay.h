#pragma once

// The host's replay mode and cell dump: a terminal of a given number of cells whose root screen
// holds one emulator is fed a file's bytes piece by piece, and frames run until what they drew
// shows; the visible cells of any host terminal can be read as JSON.

#include "CoreMinimal.h"
#include "Templates/Function.h"

class FHostReplayFile;
class FHostTerminal;

/**
 * Brings the replay terminal to Cells (when both are above 0; the pixel size follows from the
 * cell size the worker reports, through ResizePixels), feeds Input's bytes unpaced as UTF-8, a
 * piece at a time until it ends (running Frame while the worker has more than a few payloads of
 * drawing to take), then runs Frame until the terminal's image shows the result. False with
 * OutError when the input cannot be read, a step does not finish in time, or the renderer cannot
 * draw the image.
 */
bool RunHostVTReplay(FHostTerminal& Terminal, FHostReplayFile& Input, const FIntPoint& Cells,
                     TFunctionRef<void()> Frame, TFunctionRef<void(const FIntPoint&)> ResizePixels, FString& OutError);

/**
 * Once the terminal's worker has caught up (FramesUntilCaughtUp), asks it for its visible cells,
 * runs Frame until they arrive and gives them as
 * JSON: {"columns":C,"rows":R,"cursor":[row,column],"cells":[[[code,"RRGGBB","RRGGBB"],...],...]}.
 * The cursor is that of the emulator on screen, 1-based: the replay's, or the one of a program run
 * from the shell that has the keyboard; [0,0] without one.
 */
bool ReadHostCellsJson(FHostTerminal& Terminal, TFunctionRef<void()> Frame, FString& OutJson, FString& OutError);

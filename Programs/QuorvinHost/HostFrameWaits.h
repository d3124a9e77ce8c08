#pragma once

// The host's waits, which run frames until something holds: a condition, a condition held over
// several frames in a row, a terminal's font applied, its worker caught up with everything the
// screen drew. The pictures, the session's start, the replay and the world mode wait through them.

#include "CoreMinimal.h"
#include "Templates/Function.h"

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

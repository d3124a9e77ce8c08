#pragma once

#include "CoreMinimal.h"
#include "CellBuffer/QuorvinCell.h"

#include <atomic>

/** A cell a fading line sweeper swept, fading out from BaseAlpha over FadeTime seconds. */
struct FQVFadingCell
{
    /** The cell as last written. */
    FQuorvinCell Cell;
    float BaseAlpha = 1.0f;
    /** Platform seconds when it was swept. */
    double StartTime = 0.0;
    double FadeTime = 1.0;
};

/**
 * The fading cells of one sweeper, owned jointly by the sweeper and its payloads so that a
 * payload applied after the sweeper has gone still works on memory that lives. Only the screen
 * worker reads or writes it (payloads are applied one at a time).
 */
struct FQVFadingSweepState
{
    TMap<FIntPoint, FQVFadingCell> FadeCells;
    /** Set on the game thread when the sweeper is destroyed; later payloads draw nothing. */
    std::atomic<bool> bOwnerGone{false};
};

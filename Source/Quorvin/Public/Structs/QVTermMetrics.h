#pragma once

#include "CoreMinimal.h"

/**
 * One terminal frame's geometry: the cell size the frame was laid out with, the terminal's
 * columns and rows, and its size in pixels as the host gave it. All -1 until known.
 */
struct QUORVIN_API FQVTermMetrics
{
    /** Pixels per cell. */
    FIntPoint CellSize = FIntPoint(-1, -1);
    /** Columns and rows. */
    FIntPoint TermSize = FIntPoint(-1, -1);
    /** The host's size in pixels. */
    FIntPoint SizeInPixels = FIntPoint(-1, -1);

    bool operator==(const FQVTermMetrics& Other) const
    {
        return CellSize == Other.CellSize && TermSize == Other.TermSize && SizeInPixels == Other.SizeInPixels;
    }
    bool operator!=(const FQVTermMetrics& Other) const { return !(*this == Other); }
};

#pragma once

#include "CoreMinimal.h"

#include <atomic>

class FQuorvinCellBuffer;

/**
 * A request for the visible cells of a terminal as shown: for each cell the glyph code of the top
 * cell, or in a single-layer buffer (which keeps no cells) of the glyph shown there (32 where
 * nothing is drawn), and its foreground and background colours after flattening,
 * over the theme's background where they are not opaque, sRGB encoded as the screen shows them
 * (the buffer holds them linear). The requester queues it on the screen
 * worker inside an FQVCellSnapshotPayload; the worker fills it and then sets bReady; only then may
 * the requester read it.
 */
struct QUORVIN_API FQVCellSnapshot
{
    FQVCellSnapshot() = default;
    FQVCellSnapshot(const FQVCellSnapshot&) = delete;

    int32 Columns = 0;
    int32 Rows = 0;
    /** Row by row, top row first. */
    TArray<int32> Glyphs;
    TArray<FColor> Foreground;
    TArray<FColor> Background;
    std::atomic<bool> bReady{false};

    /** Fills the snapshot from a flattened buffer and sets bReady (the buffer's thread). */
    void Fill(FQuorvinCellBuffer& Buffer, const FLinearColor& ThemeBackground);
    /**
     * The snapshot as JSON: {"columns":C,"rows":R,"cursor":[row,column],"cells":[[[code,"RRGGBB","RRGGBB"],...],...]}.
     * A code is never a lone UTF-16 half: such a glyph is written as U+FFFD.
     */
    FString ToJson(const FIntPoint& Cursor) const;
};

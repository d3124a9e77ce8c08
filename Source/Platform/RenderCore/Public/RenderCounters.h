#pragma once

// Process-wide counts of the drawing work done: material passes drawn into render targets, texture
// uploads, window repaints and presents, and read-backs of GPU drawing into CPU pixels. Any thread may add; a snapshot minus an earlier one gives
// the work done in between, so a frame that did nothing shows as all zeros.

#include "CoreMinimal.h"

struct RENDERCORE_API FRenderCounters
{
    uint64 Passes = 0;
    uint64 Uploads = 0;
    uint64 Repaints = 0;
    uint64 Presents = 0;
    uint64 ReadBacks = 0;

    /** The counts so far. */
    static FRenderCounters Get();

    /** A material drawn into a render target. */
    static void AddPass();
    /** Pixels copied into a texture's image (a new image from data, a region update, a video frame). */
    static void AddUpload();
    /** A window's picture painted again, in whole or in part. */
    static void AddRepaint();
    /** A painted picture shown in a window. */
    static void AddPresent();
    /** An image's GPU drawing copied back into its CPU pixels. */
    static void AddReadBack();

    FRenderCounters operator-(const FRenderCounters& Earlier) const;
    /** No work of any kind. */
    bool IsZero() const { return Passes == 0 && Uploads == 0 && Repaints == 0 && Presents == 0 && ReadBacks == 0; }
};

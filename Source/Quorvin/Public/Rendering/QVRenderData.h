#pragma once

#include "CoreMinimal.h"
#include "Structs/QVTermMetrics.h"

class FQVPixelBuffer;
struct FQVRectRenderData;

/**
 * One frame result of a screen worker, handed to the renderer once. Its pixel buffers are private
 * copies, so the worker goes on writing its own while the renderer uploads these. A pointer is
 * null where the cell buffer has no such buffer.
 */
struct QUORVIN_API FQVRenderData
{
    /** The frame whose payloads were applied last when the result was built. */
    uint64 Frame = 0;
    /** That frame's metrics. */
    FQVTermMetrics Metrics;
    TSharedPtr<FQVPixelBuffer> ForegroundColors;
    TSharedPtr<FQVPixelBuffer> BackgroundColors;
    /** The visible fast rectangles. */
    TSharedPtr<FQVRectRenderData> Rectangles;
    TSharedPtr<FQVPixelBuffer> GlyphHeaders;
    TSharedPtr<FQVPixelBuffer> GlyphCoords;
    /** The composited brightness of each cell in the red channel. */
    TSharedPtr<FQVPixelBuffer> ExtraCellData;
    /** Copies of every font-atlas page when the atlas changed since the previous result; else empty. */
    TArray<TSharedPtr<FQVPixelBuffer>> FontAtlasPages;
};

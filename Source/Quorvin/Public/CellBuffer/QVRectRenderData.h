#pragma once

#include "CoreMinimal.h"

class FQVPixelBuffer;

/** The visible fast rectangles of one frame, front to back, as the render side receives them. */
struct QUORVIN_API FQVRectRenderData
{
    int32 NumRects = 0;
    /** Float RGBA; pixel i holds rectangle i's X0, Y0, X1, Y1. Null without rectangles. */
    TSharedPtr<FQVPixelBuffer> RectCoords;
    /** 8-bit BGRA; pixel i holds rectangle i's background colour. Null without rectangles. */
    TSharedPtr<FQVPixelBuffer> RectColors;
};

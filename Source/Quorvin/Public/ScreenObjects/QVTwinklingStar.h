#pragma once

#include "CoreMinimal.h"

/** One star of the twinkling stars: where it is (relative to the draw rectangle), its glyph and fade. */
struct FQVTwinklingStar
{
    FIntPoint Location = FIntPoint(0, 0);
    uint32 Glyph = 0;
    /** Platform seconds at birth. */
    double StartTime = 0.0;
    double LastTwinkleTime = 0.0;
    float Alpha = 1.0f;
};

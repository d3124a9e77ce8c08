#pragma once

#include "CoreMinimal.h"
#include "Structs/QVCoord.h"

/** One cell of a radial fade: where it is, how long it fades, how far it got and its colour. */
struct FQVRadialFadeCell
{
    FQVCoord Coord;
    /** Seconds. */
    float Duration = 0.0f;
    /** Seconds since the expansion reached the cell. */
    float Age = 0.0f;
    FLinearColor Color = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
};

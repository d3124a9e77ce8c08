#pragma once

#include "CoreMinimal.h"
#include "Structs/QVTermMetrics.h"

/** Closes one frame's payloads in a screen worker's queue: the frame and its metrics. */
struct QUORVIN_API FQVFrameMarker
{
    uint64 Frame = 0;
    FQVTermMetrics Metrics;
};

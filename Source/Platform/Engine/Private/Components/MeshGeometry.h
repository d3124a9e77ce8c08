#pragma once

// Segment and box tests against single triangles, for the components' traces and sweeps.

#include "CoreMinimal.h"

namespace QvMeshGeometry
{
/** Where the segment Start + t * (End - Start), t in [0, 1], meets triangle ABC (either side); false when it misses. */
bool SegmentTriangle(const FVector& Start, const FVector& End, const FVector& A, const FVector& B, const FVector& C,
                     double& OutTime);

/** True when triangle ABC touches the box of HalfExtent centred on the origin, axes aligned (separating axes). */
bool TriangleTouchesBox(const FVector& A, const FVector& B, const FVector& C, const FVector& HalfExtent);
} // namespace QvMeshGeometry

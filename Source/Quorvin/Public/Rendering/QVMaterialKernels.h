#pragma once

// The two shading paths of the terminal's materials. The reference kernels are plain scalar code,
// one pixel at a time, kept as the definition of each picture; the fast kernels shade the same
// pictures from the same per-draw values with row spans, direct texel access and four-channel
// vector arithmetic. The materials draw with the fast path unless the reference one is asked for.

#include "CoreMinimal.h"
#include "Materials/MaterialShading.h"

namespace QVMaterialKernels
{
enum class EKind : uint8
{
    Rectangles,
    Cells,
    OpacityMask,
    Glow,
    Afterimage,
    ScreenMaster,
    Num
};

struct FKernels
{
    FMaterialRowKernel Kernel = nullptr;
    FMaterialDrawPrepare Prepare = nullptr;
    /** Kernel's colours written straight into a half target's row (null where there is none). */
    FMaterialHalfRowKernel HalfKernel = nullptr;
    /** Two paired draws' half rows at once, and the second's prepare step for it (null where there is none). */
    FMaterialPairedHalfRowKernel PairedHalfKernel = nullptr;
    FMaterialPairPrepare PreparePair = nullptr;
};

/** The scalar reference kernel of a material. */
QUORVIN_API FKernels Reference(EKind Kind);
/** The fast kernel of a material. */
QUORVIN_API FKernels Fast(EKind Kind);
} // namespace QVMaterialKernels

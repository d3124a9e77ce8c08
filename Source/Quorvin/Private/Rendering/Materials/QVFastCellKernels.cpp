// The fast kernels of the cells, opacity mask and afterimage materials (QVFastCellKernels.inl),
// compiled twice: for the build's baseline (SSE2) and, called where the CPU has them, for AVX2,
// FMA and F16C. The master screen's and the glow's fast kernels are in QVFastScreenMaster.cpp
// and QVFastGlow.cpp.

#include "Rendering/Materials/QVFastCellKernels.h"

#include "HAL/PlatformCPUFeatures.h"
#include "Rendering/Materials/QVCellInkTable.h"
#include "Rendering/Materials/QVColorVector.h"
#include "Rendering/Materials/QVFastCellInk.h"
#include "Rendering/Materials/QVMaterialDraws.h"
#include "TextureImage.h"

#if PLATFORM_CPU_X86_TARGETS
#include <immintrin.h>
#endif

using namespace QVMaterialDraws;
using QVColorVector::FColor4;
using QVColorVector::FRowWriter;
using QVFastCellInk::FInkRow;

namespace QVFastCellsBaseline
{
#define QV_FAST_F16C 0
#include "Rendering/Materials/QVFastCellKernels.inl"
#undef QV_FAST_F16C
} // namespace QVFastCellsBaseline

#if PLATFORM_CPU_X86_TARGETS
PLATFORM_TARGET_AVX2_BEGIN
namespace QVFastCellsAVX2
{
#define QV_FAST_F16C 1
#include "Rendering/Materials/QVFastCellKernels.inl"
#undef QV_FAST_F16C
} // namespace QVFastCellsAVX2
PLATFORM_TARGET_AVX2_END
#endif

QVMaterialKernels::FKernels QVMaterialKernels::Fast(EKind Kind)
{
    if (Kind == EKind::ScreenMaster)
    {
        return QVFastKernels::ScreenMaster();
    }
    if (Kind == EKind::Glow)
    {
        return QVFastKernels::Glow();
    }
#if PLATFORM_CPU_X86_TARGETS
    if (FPlatformCPUFeatures::HasAVX2())
    {
        return QVFastCellsAVX2::Kernels(Kind);
    }
#endif
    return QVFastCellsBaseline::Kernels(Kind);
}

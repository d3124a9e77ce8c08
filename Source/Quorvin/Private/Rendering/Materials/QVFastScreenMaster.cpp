// The master screen's fast kernel (QVFastScreenMaster.inl), compiled twice: for the build's
// baseline (SSE2) and, called where the CPU has them, for AVX2, FMA and F16C.

#include "HAL/PlatformCPUFeatures.h"
#include "Rendering/Materials/QVBentCoverRows.h"
#include "Rendering/Materials/QVCellInkTable.h"
#include "Rendering/Materials/QVColorVector.h"
#include "Rendering/Materials/QVFastCellInk.h"
#include "Rendering/Materials/QVFastCellKernels.h"
#include "Rendering/Materials/QVMaterialDraws.h"

#include <cstring>

#if PLATFORM_CPU_X86_TARGETS
#include <immintrin.h>
#endif

using namespace QVMaterialDraws;
using QVColorVector::FColor4;
using QVColorVector::FRowWriter;

namespace QVFastMasterBaseline
{
#define QV_FAST_F16C 0
#include "Rendering/Materials/QVFastScreenMaster.inl"
#undef QV_FAST_F16C
} // namespace QVFastMasterBaseline

#if PLATFORM_CPU_X86_TARGETS
PLATFORM_TARGET_AVX2_BEGIN
namespace QVFastMasterAVX2
{
#define QV_FAST_F16C 1
#include "Rendering/Materials/QVFastScreenMaster.inl"
#undef QV_FAST_F16C
} // namespace QVFastMasterAVX2
PLATFORM_TARGET_AVX2_END
#endif

QVMaterialKernels::FKernels QVFastKernels::ScreenMaster()
{
#if PLATFORM_CPU_X86_TARGETS
    if (FPlatformCPUFeatures::HasAVX2())
    {
        return QVFastMasterAVX2::Kernels();
    }
#endif
    return QVFastMasterBaseline::Kernels();
}

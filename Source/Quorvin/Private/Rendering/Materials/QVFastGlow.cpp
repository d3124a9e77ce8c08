// The glow's fast kernel (QVFastGlow.inl), compiled twice: for the build's baseline (SSE2) and,
// called where the CPU has them, for AVX2, FMA and F16C.

#include "HAL/PlatformCPUFeatures.h"
#include "Rendering/Materials/QVColorVector.h"
#include "Rendering/Materials/QVFastCellKernels.h"
#include "Rendering/Materials/QVMaterialDraws.h"
#include "TextureImage.h"

#if PLATFORM_CPU_X86_TARGETS
#include <immintrin.h>
#endif

using namespace QVMaterialDraws;
using QVColorVector::FColor4;
using QVColorVector::FRowWriter;

namespace QVFastGlowBaseline
{
#define QV_FAST_F16C 0
#include "Rendering/Materials/QVFastGlow.inl"
#undef QV_FAST_F16C
} // namespace QVFastGlowBaseline

#if PLATFORM_CPU_X86_TARGETS
PLATFORM_TARGET_AVX2_BEGIN
namespace QVFastGlowAVX2
{
#define QV_FAST_F16C 1
#include "Rendering/Materials/QVFastGlow.inl"
#undef QV_FAST_F16C
} // namespace QVFastGlowAVX2
PLATFORM_TARGET_AVX2_END
#endif

QVMaterialKernels::FKernels QVFastKernels::Glow()
{
#if PLATFORM_CPU_X86_TARGETS
    if (FPlatformCPUFeatures::HasAVX2())
    {
        return QVFastGlowAVX2::Kernels();
    }
#endif
    return QVFastGlowBaseline::Kernels();
}

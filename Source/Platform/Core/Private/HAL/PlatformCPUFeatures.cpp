/*
 * Detects F16C and AVX2 once, on the first query, through a function-local static. ForcePortable
 * masks both off at run time. The detected values never change; the portable flag is read on every
 * query, so flipping it affects the next call. Without x86 targets, both features stay false.
 */
#include "HAL/PlatformCPUFeatures.h"

#include <atomic>

#if PLATFORM_CPU_X86_TARGETS
#include <cpuid.h>
#endif

namespace
{
struct FDetected
{
    bool bF16C = false;
    bool bAVX2 = false;

    FDetected()
    {
#if PLATFORM_CPU_X86_TARGETS
        unsigned int A = 0, B = 0, C = 0, D = 0;
        if (!__get_cpuid(1, &A, &B, &C, &D))
        {
            return;
        }
        const bool bOSXSave = (C & (1u << 27)) != 0;
        const bool bAVX = (C & (1u << 28)) != 0;
        const bool bFMA = (C & (1u << 12)) != 0;
        const bool bF16CBit = (C & (1u << 29)) != 0;
        if (!bOSXSave || !bAVX)
        {
            return;
        }
        // The OS saves the XMM and YMM registers on a switch: the AVX encodings are usable.
        unsigned int XCR0Low = 0, XCR0High = 0;
        __asm__ volatile("xgetbv" : "=a"(XCR0Low), "=d"(XCR0High) : "c"(0));
        // Both the XMM and YMM state bits of XCR0 must be set; if either is missing, neither F16C
        // nor AVX2 is reported.
        if ((XCR0Low & 6u) != 6u)
        {
            return;
        }
        bF16C = bF16CBit;
        unsigned int A7 = 0, B7 = 0, C7 = 0, D7 = 0;
        const bool bAVX2Bit = __get_cpuid_count(7, 0, &A7, &B7, &C7, &D7) && (B7 & (1u << 5)) != 0;
        // AVX2 counts only together with FMA and F16C, so a caller seeing it may use all three.
        bAVX2 = bAVX2Bit && bFMA && bF16CBit;
#endif
    }
};

const FDetected& Detected()
{
    static const FDetected Features;
    return Features;
}

std::atomic<bool> GForcePortable{false};
} // namespace

bool FPlatformCPUFeatures::HasF16C()
{
    return Detected().bF16C && !GForcePortable.load(std::memory_order_relaxed);
}

bool FPlatformCPUFeatures::HasAVX2()
{
    return Detected().bAVX2 && !GForcePortable.load(std::memory_order_relaxed);
}

void FPlatformCPUFeatures::ForcePortable(bool bPortable)
{
    GForcePortable.store(bPortable, std::memory_order_relaxed);
}

bool FPlatformCPUFeatures::IsPortableForced()
{
    return GForcePortable.load(std::memory_order_relaxed);
}

#include "Math/Float16Color.h"

#include "HAL/PlatformCPUFeatures.h"

#include <cstring>

#if PLATFORM_CPU_X86_TARGETS
#include <immintrin.h>
#endif

namespace
{
uint32 Bits(float Value)
{
    uint32 Out;
    std::memcpy(&Out, &Value, sizeof(Out));
    return Out;
}

float FromBits(uint32 Value)
{
    float Out;
    std::memcpy(&Out, &Value, sizeof(Out));
    return Out;
}

void PortableToHalves(const FLinearColor* In, FFloat16Color* Out, int64 Num)
{
    for (int64 Index = 0; Index < Num; ++Index)
    {
        Out[Index] = FFloat16Color(In[Index]);
    }
}

void PortableFromHalves(const FFloat16Color* In, FLinearColor* Out, int64 Num)
{
    for (int64 Index = 0; Index < Num; ++Index)
    {
        Out[Index] = In[Index].GetFloats();
    }
}
} // namespace

uint16 FFloat16::FromFloat(float Value)
{
    uint32 F = Bits(Value);
    const uint32 Sign = F & 0x80000000u;
    F ^= Sign;
    uint32 Half;
    if (F >= (127u + 16u) << 23)
    {
        // 2^16 and beyond (infinity included) become infinity; a NaN stays a quiet NaN.
        Half = F > 0x7F800000u ? 0x7E00u | ((F >> 13) & 0x3FFu) : 0x7C00u;
    }
    else if (F < 113u << 23)
    {
        // Below the smallest normal half: adding a power of two lines the half's ten bits up at
        // the bottom of the float's mantissa, the float addition rounding them to nearest even.
        const float Magic = FromBits(((127u - 15u) + (23u - 10u) + 1u) << 23);
        Half = Bits(FromBits(F) + Magic) - Bits(Magic);
    }
    else
    {
        // Normal: rebias the exponent and round the dropped 13 bits to nearest, ties to even
        // (a carry into the exponent rounds up to the next power of two, or to infinity).
        const uint32 Odd = (F >> 13) & 1u;
        F += ((15u - 127u) << 23) + 0xFFFu + Odd;
        Half = F >> 13;
    }
    return static_cast<uint16>(Half | (Sign >> 16));
}

float FFloat16::ToFloat(uint16 Half)
{
    const uint32 ShiftedExponent = 0x7C00u << 13;
    uint32 F = (static_cast<uint32>(Half) & 0x7FFFu) << 13;
    const uint32 Exponent = F & ShiftedExponent;
    F += (127u - 15u) << 23;
    if (Exponent == ShiftedExponent)
    {
        // Infinity or NaN.
        F += (128u - 16u) << 23;
    }
    else if (Exponent == 0)
    {
        // Zero or subnormal: renormalised by a float subtraction, which is exact here.
        F += 1u << 23;
        F = Bits(FromBits(F) - FromBits(113u << 23));
    }
    return FromBits(F | ((static_cast<uint32>(Half) & 0x8000u) << 16));
}

#if PLATFORM_CPU_X86_TARGETS
PLATFORM_TARGET_F16C_BEGIN
namespace
{
// Two colours (eight floats) at a time; the odd one out through the one-colour form.
void F16CToHalves(const FLinearColor* In, FFloat16Color* Out, int64 Num, bool bStream)
{
    // The colours as their floats (In may be null when Num is 0).
    const float* From = reinterpret_cast<const float*>(In);
    uint8* To = reinterpret_cast<uint8*>(Out);
    int64 Index = 0;
    if (bStream && (reinterpret_cast<UPTRINT>(Out) & 15) == 0)
    {
        for (; Index + 2 <= Num; Index += 2)
        {
            _mm_stream_si128(reinterpret_cast<__m128i*>(To + Index * 8),
                             _mm256_cvtps_ph(_mm256_loadu_ps(From + Index * 4), _MM_FROUND_TO_NEAREST_INT));
        }
        _mm_sfence();
    }
    for (; Index + 2 <= Num; Index += 2)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(To + Index * 8),
                         _mm256_cvtps_ph(_mm256_loadu_ps(From + Index * 4), _MM_FROUND_TO_NEAREST_INT));
    }
    for (; Index < Num; ++Index)
    {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(To + Index * 8), _mm_cvtps_ph(_mm_loadu_ps(From + Index * 4), _MM_FROUND_TO_NEAREST_INT));
    }
}

void F16CFromHalves(const FFloat16Color* In, FLinearColor* Out, int64 Num)
{
    const uint8* From = reinterpret_cast<const uint8*>(In);
    float* To = reinterpret_cast<float*>(Out);
    int64 Index = 0;
    for (; Index + 2 <= Num; Index += 2)
    {
        _mm256_storeu_ps(To + Index * 4, _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(From + Index * 8))));
    }
    for (; Index < Num; ++Index)
    {
        _mm_storeu_ps(To + Index * 4, _mm_cvtph_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(From + Index * 8))));
    }
}
} // namespace
PLATFORM_TARGET_F16C_END
#endif

void ConvertToFloat16Colors(const FLinearColor* In, FFloat16Color* Out, int64 Num)
{
#if PLATFORM_CPU_X86_TARGETS
    if (FPlatformCPUFeatures::HasF16C())
    {
        F16CToHalves(In, Out, Num, false);
        return;
    }
#endif
    PortableToHalves(In, Out, Num);
}

void StreamToFloat16Colors(const FLinearColor* In, FFloat16Color* Out, int64 Num)
{
#if PLATFORM_CPU_X86_TARGETS
    if (FPlatformCPUFeatures::HasF16C())
    {
        F16CToHalves(In, Out, Num, true);
        return;
    }
#endif
    PortableToHalves(In, Out, Num);
}

void ConvertFromFloat16Colors(const FFloat16Color* In, FLinearColor* Out, int64 Num)
{
#if PLATFORM_CPU_X86_TARGETS
    if (FPlatformCPUFeatures::HasF16C())
    {
        F16CFromHalves(In, Out, Num);
        return;
    }
#endif
    PortableFromHalves(In, Out, Num);
}

void FillFloat16Colors(FFloat16Color* Out, int64 Num, const FLinearColor& Color)
{
    const FFloat16Color Half(Color);
    for (int64 Index = 0; Index < Num; ++Index)
    {
        Out[Index] = Half;
    }
}

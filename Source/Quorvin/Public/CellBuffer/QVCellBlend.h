#pragma once

// The colour arithmetic of compositing and flattening, with the channels of a colour in one
// vector register. Every lane does the same single-precision operations in the same order as the
// scalar code (a vector multiply, add, divide or truncation is exact per lane, as its scalar
// form), so the results are the same bit for bit; only the number of instructions changes.

#include "CoreMinimal.h"
#include "Colors/QVColorUtils.h"
#include "Math/ColorQuantize.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace QVCellBlend
{
#if defined(__SSE2__)
FORCEINLINE __m128 Load(const FLinearColor& Color) { return _mm_loadu_ps(&Color.R); }
FORCEINLINE void Store(FLinearColor& Color, __m128 Value) { _mm_storeu_ps(&Color.R, Value); }

/** QVColorUtils::AlphaComposite(Top, Bottom). */
FORCEINLINE FLinearColor AlphaComposite(const FLinearColor& Top, const FLinearColor& Bottom)
{
    const float OutAlpha = 1.0f - (1.0f - Bottom.A) * (1.0f - Top.A);
    if (!(OutAlpha > 0.0f))
    {
        return FLinearColor::Transparent;
    }
    const float BottomWeight = Bottom.A * (1.0f - Top.A);
    const __m128 Sum =
        _mm_add_ps(_mm_mul_ps(Load(Bottom), _mm_set1_ps(BottomWeight)), _mm_mul_ps(Load(Top), _mm_set1_ps(Top.A)));
    const __m128 Alpha = _mm_set1_ps(OutAlpha);
    const __m128 Divided = _mm_div_ps(Sum, Alpha);
    // R, G, B of the division and OutAlpha, put together in the register: a composite is often
    // read back whole right away, which a 16-byte store followed by a 4-byte one would stall.
    const __m128 BlueAlpha = _mm_shuffle_ps(Divided, Alpha, _MM_SHUFFLE(0, 0, 2, 2));
    FLinearColor Out;
    Store(Out, _mm_shuffle_ps(Divided, BlueAlpha, _MM_SHUFFLE(2, 0, 1, 0)));
    return Out;
}

/** Alpha times Opacity, then R, G and B times the new alpha. */
FORCEINLINE void Premultiply(FLinearColor& Color, float Opacity)
{
    const float Alpha = Color.A * Opacity;
    Store(Color, _mm_mul_ps(Load(Color), _mm_setr_ps(Alpha, Alpha, Alpha, Opacity)));
}

/** ColorQuantize::Round(Color): each channel scaled, rounded half up and clamped to 0 .. 255. */
FORCEINLINE FColor Quantize(const FLinearColor& Color)
{
    const __m128 Scaled = _mm_add_ps(_mm_mul_ps(Load(Color), _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
    // B, G, R, A, the byte order of FColor; truncated to integers, which the two saturating packs
    // clamp to 0 .. 255.
    const __m128i Ints = _mm_cvttps_epi32(_mm_shuffle_ps(Scaled, Scaled, _MM_SHUFFLE(3, 0, 1, 2)));
    const __m128i Words = _mm_packs_epi32(Ints, Ints);
    return std::bit_cast<FColor>(_mm_cvtsi128_si32(_mm_packus_epi16(Words, Words)));
}

/** ColorQuantize::Round of Color with R, G and B multiplied by its alpha. */
FORCEINLINE FColor QuantizePremultiplied(const FLinearColor& Color)
{
    FLinearColor Premultiplied;
    Store(Premultiplied, _mm_mul_ps(Load(Color), _mm_setr_ps(Color.A, Color.A, Color.A, 1.0f)));
    return Quantize(Premultiplied);
}
#else
FORCEINLINE FLinearColor AlphaComposite(const FLinearColor& Top, const FLinearColor& Bottom)
{
    return QVColorUtils::AlphaComposite(Top, Bottom);
}

FORCEINLINE void Premultiply(FLinearColor& Color, float Opacity)
{
    Color.A *= Opacity;
    Color.R *= Color.A;
    Color.G *= Color.A;
    Color.B *= Color.A;
}

FORCEINLINE FColor Quantize(const FLinearColor& Color) { return ColorQuantize::Round(Color); }

FORCEINLINE FColor QuantizePremultiplied(FLinearColor Color)
{
    Color.R *= Color.A;
    Color.G *= Color.A;
    Color.B *= Color.A;
    return ColorQuantize::Round(Color);
}
#endif
} // namespace QVCellBlend

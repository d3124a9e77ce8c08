#pragma once

// Four-channel colour arithmetic for the fast material kernels: one linear colour (R, G, B, A) per
// vector, SSE2 on x86-64 (its baseline, so no special build flags) and plain floats elsewhere.
// Every operation works channel by channel in the same order as the scalar FLinearColor code, so
// both give the same values. Stores into render targets bypass the caches when the target row is
// 16-byte aligned: a target is far larger than the caches and is read back only by a later pass.

#include "CoreMinimal.h"
#include "Math/Float16Color.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QV_COLOR_SSE2 1
#else
#define QV_COLOR_SSE2 0
#endif

namespace QVColorVector
{
#if QV_COLOR_SSE2
struct FColor4
{
    __m128 V;
};

inline FColor4 Load(const FLinearColor& C) { return {_mm_loadu_ps(&C.R)}; }
/**
 * A half colour, exactly as FFloat16::ToFloat decodes it, in plain SSE2: the exponent and
 * mantissa bits shifted into place and scaled by 2^112 (which renormalises subnormals exactly),
 * infinities and NaNs given the full exponent, the sign put back.
 */
inline FColor4 LoadHalf(const FFloat16Color& C)
{
    const __m128i H = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&C)), _mm_setzero_si128());
    const __m128i ExpMant = _mm_and_si128(H, _mm_set1_epi32(0x7FFF));
    const __m128i Sign = _mm_slli_epi32(_mm_xor_si128(H, ExpMant), 16);
    const __m128 Scaled = _mm_mul_ps(_mm_castsi128_ps(_mm_slli_epi32(ExpMant, 13)), _mm_castsi128_ps(_mm_set1_epi32((254 - 15) << 23)));
    const __m128i InfNaN = _mm_and_si128(_mm_cmpgt_epi32(ExpMant, _mm_set1_epi32(0x7BFF)), _mm_set1_epi32(255 << 23));
    return {_mm_or_ps(Scaled, _mm_castsi128_ps(_mm_or_si128(Sign, InfNaN)))};
}
inline FColor4 Splat(float Value) { return {_mm_set1_ps(Value)}; }
inline FColor4 Make(float R, float G, float B, float A) { return {_mm_setr_ps(R, G, B, A)}; }
inline FColor4 operator+(FColor4 A, FColor4 B) { return {_mm_add_ps(A.V, B.V)}; }
inline FColor4 operator-(FColor4 A, FColor4 B) { return {_mm_sub_ps(A.V, B.V)}; }
inline FColor4 operator*(FColor4 A, FColor4 B) { return {_mm_mul_ps(A.V, B.V)}; }
inline float Alpha(FColor4 C) { return _mm_cvtss_f32(_mm_shuffle_ps(C.V, C.V, _MM_SHUFFLE(3, 3, 3, 3))); }
/** Each channel as FMath::Clamp(X, 0, 1) gives it (a NaN becomes 1). */
inline FColor4 Saturate(FColor4 C) { return {_mm_max_ps(_mm_min_ps(C.V, _mm_set1_ps(1.0f)), _mm_setzero_ps())}; }
/** Colour C with its alpha replaced. */
inline FColor4 WithAlpha(FColor4 C, float A)
{
    const __m128 Lanes = _mm_shuffle_ps(C.V, _mm_set_ss(A), _MM_SHUFFLE(0, 0, 2, 2)); // (B, B, A, A)
    return {_mm_shuffle_ps(C.V, Lanes, _MM_SHUFFLE(2, 0, 1, 0))};                    // (R, G, B, A)
}
inline void Store(FLinearColor* Out, FColor4 C) { _mm_storeu_ps(&Out->R, C.V); }
inline bool CanStream(const FLinearColor* Row) { return (reinterpret_cast<UPTRINT>(Row) & 15) == 0; }
/** Stores past the caches; Out must be 16-byte aligned (CanStream) and the row ended with Fence. */
inline void Stream(FLinearColor* Out, FColor4 C) { _mm_stream_ps(&Out->R, C.V); }
inline void Fence() { _mm_sfence(); }
#else
struct FColor4
{
    float R, G, B, A;
};

inline FColor4 Load(const FLinearColor& C) { return {C.R, C.G, C.B, C.A}; }
inline FColor4 LoadHalf(const FFloat16Color& C) { return Load(C.GetFloats()); }
inline FColor4 Splat(float Value) { return {Value, Value, Value, Value}; }
inline FColor4 Make(float R, float G, float B, float A) { return {R, G, B, A}; }
inline FColor4 operator+(FColor4 A, FColor4 B) { return {A.R + B.R, A.G + B.G, A.B + B.B, A.A + B.A}; }
inline FColor4 operator-(FColor4 A, FColor4 B) { return {A.R - B.R, A.G - B.G, A.B - B.B, A.A - B.A}; }
inline FColor4 operator*(FColor4 A, FColor4 B) { return {A.R * B.R, A.G * B.G, A.B * B.B, A.A * B.A}; }
inline float Alpha(FColor4 C) { return C.A; }
inline FColor4 Saturate(FColor4 C)
{
    return {FMath::Clamp(C.R, 0.0f, 1.0f), FMath::Clamp(C.G, 0.0f, 1.0f), FMath::Clamp(C.B, 0.0f, 1.0f), FMath::Clamp(C.A, 0.0f, 1.0f)};
}
inline FColor4 WithAlpha(FColor4 C, float A) { return {C.R, C.G, C.B, A}; }
inline void Store(FLinearColor* Out, FColor4 C) { *Out = FLinearColor(C.R, C.G, C.B, C.A); }
inline bool CanStream(const FLinearColor*) { return false; }
inline void Stream(FLinearColor* Out, FColor4 C) { Store(Out, C); }
inline void Fence() {}
#endif

/** Premultiplied A over premultiplied B, as QVCellShading::Over. */
inline FColor4 Over(FColor4 A, FColor4 B) { return A + B * Splat(1.0f - Alpha(A)); }

/**
 * Writes a row of colours, streaming when the row allows it and is the target itself (not a
 * short row that the draw reads again at once: bOutRowIsTarget of the shade context).
 */
class FRowWriter
{
public:
    FRowWriter(FLinearColor* InRow, bool bRowIsTarget) : Row(InRow), bStream(bRowIsTarget && CanStream(InRow)) {}
    ~FRowWriter()
    {
        if (bStream)
        {
            Fence();
        }
    }
    FRowWriter(const FRowWriter&) = delete;
    FRowWriter& operator=(const FRowWriter&) = delete;

    void Put(int32 Index, FColor4 C)
    {
        if (bStream)
        {
            Stream(Row + Index, C);
        }
        else
        {
            Store(Row + Index, C);
        }
    }

private:
    FLinearColor* Row;
    bool bStream;
};
} // namespace QVColorVector

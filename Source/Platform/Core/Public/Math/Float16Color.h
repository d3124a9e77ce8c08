#pragma once

// Half-precision (IEEE binary16) floats and RGBA colours of them, the storage of half-float
// render targets (8 bytes a pixel). Conversions round to nearest, ties to even, as the CPU's
// F16C instructions and GPUs do; the row conversions use F16C where the CPU has it and give the
// same bits through the portable path elsewhere (NaNs stay NaNs; their payload may differ).

#include "HAL/Platform.h"
#include "Math/Color.h"

struct CORE_API FFloat16
{
    uint16 Encoded = 0;

    FFloat16() = default;
    explicit FFloat16(float Value) : Encoded(FromFloat(Value)) {}

    float GetFloat() const { return ToFloat(Encoded); }

    // The portable conversions, bit for bit those of F16C (apart from NaN payloads).
    static uint16 FromFloat(float Value);
    static float ToFloat(uint16 Half);
};

struct CORE_API FFloat16Color
{
    FFloat16 R;
    FFloat16 G;
    FFloat16 B;
    FFloat16 A;

    FFloat16Color() = default;
    explicit FFloat16Color(const FLinearColor& Color) : R(Color.R), G(Color.G), B(Color.B), A(Color.A) {}

    FLinearColor GetFloats() const { return FLinearColor(R.GetFloat(), G.GetFloat(), B.GetFloat(), A.GetFloat()); }

    bool operator==(const FFloat16Color& Other) const
    {
        return R.Encoded == Other.R.Encoded && G.Encoded == Other.G.Encoded && B.Encoded == Other.B.Encoded && A.Encoded == Other.A.Encoded;
    }
};
static_assert(sizeof(FFloat16Color) == 8, "a half colour is four halves");

// Num colours from In to Out (F16C when available). The arrays must not overlap.
CORE_API void ConvertToFloat16Colors(const FLinearColor* In, FFloat16Color* Out, int64 Num);
CORE_API void ConvertFromFloat16Colors(const FFloat16Color* In, FLinearColor* Out, int64 Num);
// The same, writing Out past the caches where it is 16-byte aligned: for large targets that a
// later pass reads, not this one.
CORE_API void StreamToFloat16Colors(const FLinearColor* In, FFloat16Color* Out, int64 Num);
// Fills Num halves with one colour.
CORE_API void FillFloat16Colors(FFloat16Color* Out, int64 Num, const FLinearColor& Color);

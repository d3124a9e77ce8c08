#pragma once

// The quantisation of FLinearColor::QuantizeRound as an inline function, for loops that quantise
// a colour per pixel; QuantizeRound itself is this function.

#include "Math/Color.h"

namespace ColorQuantize
{
// No curve: clamp(trunc(value * 255 + 0.5)).
FORCEINLINE uint8 RoundChannel(float Value)
{
    return static_cast<uint8>(FMath::Clamp(FMath::TruncToInt(Value * 255.0f + 0.5f), 0, 255));
}

// Equal to Color.QuantizeRound().
FORCEINLINE FColor Round(const FLinearColor& Color)
{
    return FColor(RoundChannel(Color.R), RoundChannel(Color.G), RoundChannel(Color.B), RoundChannel(Color.A));
}
} // namespace ColorQuantize

#pragma once

// Colour arithmetic shared by filters, gadgets, the emulator, the shell's colour commands and the
// Blueprint function library. Pure functions on linear colours.

#include "CoreMinimal.h"
#include "QuorvinEnums.h"

#include <cstring>

namespace QVColorUtils
{
/**
 * Blends from A (Alpha 0) to B (Alpha 1) so that the perceived brightness moves evenly: the sum of
 * the colour channels follows a power-0.43 curve between the two sums. Alpha is clamped to 0..1
 * (NaN counts as 0).
 */
QUORVIN_API FLinearColor BlendColors(const FLinearColor& A, const FLinearColor& B, float Alpha);

/** (1 - Alpha) * A + Alpha * B on all four channels; Alpha is not clamped. */
QUORVIN_API FLinearColor LerpColor(const FLinearColor& A, const FLinearColor& B, float Alpha);

/** Walks the hue around a 0..359 colour wheel, clockwise or anticlockwise, and lerps S, V and alpha. */
QUORVIN_API FLinearColor LerpColorWheel(const FLinearColor& Start, const FLinearColor& End, float Alpha, bool bClockwise);

/** Applies Op to one float: Target op= Operand. */
QUORVIN_API void ColorOperation(EQuorvinColorOperation Op, float& Target, float Operand);

/** Applies Op channel by channel to the channels that Channel selects. */
QUORVIN_API void ColorOperation(EQuorvinColorOperation Op, EQuorvinColorChannel Channel, FLinearColor& Target,
                                const FLinearColor& Operand);

/** Top over Bottom with straight (not premultiplied) alpha. Inline: compositing calls it per cell and layer. */
FORCEINLINE FLinearColor AlphaComposite(const FLinearColor& Top, const FLinearColor& Bottom)
{
    const float OutAlpha = 1.0f - (1.0f - Bottom.A) * (1.0f - Top.A);
    if (!(OutAlpha > 0.0f))
    {
        return FLinearColor::Transparent;
    }
    const float BottomWeight = Bottom.A * (1.0f - Top.A);
    return FLinearColor((Bottom.R * BottomWeight + Top.R * Top.A) / OutAlpha,
                        (Bottom.G * BottomWeight + Top.G * Top.A) / OutAlpha,
                        (Bottom.B * BottomWeight + Top.B * Top.A) / OutAlpha, OutAlpha);
}

/**
 * Whether A and B are the same colour bit for bit: every colour finds itself (not-a-number ones
 * too), and 0 and -0 stay apart. For caches and tables keyed by the colours cells were drawn in.
 */
FORCEINLINE bool SameBits(const FLinearColor& A, const FLinearColor& B)
{
    return std::memcmp(&A, &B, sizeof(FLinearColor)) == 0;
}

/** R, G and B become 1 - value; alpha is kept. */
QUORVIN_API void InvertColor(FLinearColor& Color);

/** R, G and B become their bitwise complement; alpha is kept. */
QUORVIN_API void InvertColor(FColor& Color);

/** 0xAARRGGBB. */
inline uint32 PackARGB(uint8 A, uint8 R, uint8 G, uint8 B)
{
    return (uint32(A) << 24) | (uint32(R) << 16) | (uint32(G) << 8) | uint32(B);
}

/**
 * Parses a colour typed as three or four numbers, each clamped to 0..1. A may be empty (alpha 1).
 * Returns false and leaves Out unchanged when a given component is not numeric.
 */
QUORVIN_API bool StringToColor(FLinearColor& Out, const FString& R, const FString& G, const FString& B,
                               const FString& A);
}

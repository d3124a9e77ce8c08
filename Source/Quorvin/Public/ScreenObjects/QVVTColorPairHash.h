#pragma once

// Hashes of colours by their bits, for the small direct-mapped caches the emulator keeps of the
// colours it draws in: pairs for the payload's styles and the emulator's pens, single colours for
// the screen copy's colour indices.

#include "CoreMinimal.h"

#include <cstring>

namespace QVVTColorPairHash
{
/**
 * A hash of the first NumWords 64-bit words of Words (two a colour). Each word is multiplied on
 * its own and the products combined: a colour change asks for one, and a chain of dependent
 * multiplies over all the words took longer than the rest of the lookup.
 */
FORCEINLINE uint64 MixWords(const uint64* Words, int32 NumWords)
{
    static constexpr uint64 Factors[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, 0xD6E8FEB86659FD93ull};
    uint64 Hash = 0;
    for (int32 Index = 0; Index < NumWords; ++Index)
    {
        Hash ^= Words[Index] * Factors[Index];
    }
    Hash ^= Hash >> 29;
    return Hash * 0xBF58476D1CE4E5B9ull;
}

/** The top Bits bits of a hash of the bits of A and B. */
FORCEINLINE uint32 Of(const FLinearColor& A, const FLinearColor& B, int32 Bits)
{
    static_assert(sizeof(FLinearColor) == 16, "a colour is four 32-bit words");
    uint64 Words[4];
    std::memcpy(Words, &A, sizeof(FLinearColor));
    std::memcpy(Words + 2, &B, sizeof(FLinearColor));
    return static_cast<uint32>(MixWords(Words, 4) >> (64 - Bits));
}

/** A hash of the bits of Color: an entry among Count (a power of two), from the hash's upper half. */
FORCEINLINE uint32 OfColor(const FLinearColor& Color, uint32 Count)
{
    uint64 Words[2];
    std::memcpy(Words, &Color, sizeof(FLinearColor));
    return static_cast<uint32>(MixWords(Words, 2) >> 32) & (Count - 1);
}
} // namespace QVVTColorPairHash

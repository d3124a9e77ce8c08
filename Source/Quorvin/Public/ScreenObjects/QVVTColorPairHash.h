#pragma once

// A hash of a pair of colours by their bits, for the small direct-mapped caches the emulator keeps
// of the colour pairs it draws in (the payload's styles, the screen copy's colour indices).

#include "CoreMinimal.h"

#include <cstring>

namespace QVVTColorPairHash
{
/**
 * The top Bits bits of a hash of the bits of A and B. Each half-colour is multiplied on its own and
 * the products combined: a colour change asks for one, and a chain of dependent multiplies over
 * all eight words took longer than the rest of the lookup.
 */
FORCEINLINE uint32 Of(const FLinearColor& A, const FLinearColor& B, int32 Bits)
{
    static_assert(sizeof(FLinearColor) == 16, "a colour is four 32-bit words");
    uint64 Words[4];
    std::memcpy(Words, &A, sizeof(FLinearColor));
    std::memcpy(Words + 2, &B, sizeof(FLinearColor));
    uint64 Hash = (Words[0] * 0x9E3779B97F4A7C15ull) ^ (Words[1] * 0xC2B2AE3D27D4EB4Full) ^
                  (Words[2] * 0x165667B19E3779F9ull) ^ (Words[3] * 0xD6E8FEB86659FD93ull);
    Hash ^= Hash >> 29;
    Hash *= 0xBF58476D1CE4E5B9ull;
    return static_cast<uint32>(Hash >> (64 - Bits));
}
} // namespace QVVTColorPairHash

/*
 * A small shared pseudo-random source for screen effects. One global 32-bit state starts at 1, and
 * Seed replaces it.
 */
#include "Effects/QVEffectRandom.h"

#include <atomic>

namespace
{
std::atomic<uint32> GQVEffectRandomState{1};
}

void QVEffectRandom::Seed(uint32 Seed)
{
    GQVEffectRandomState.store(Seed);
}

int32 QVEffectRandom::Rand15()
{
    // A linear congruential step; the high bits are the best mixed, so the value is taken there.
    const uint32 Next = GQVEffectRandomState.load() * 1103515245u + 12345u;
    GQVEffectRandomState.store(Next);
    return static_cast<int32>((Next >> 16) & 0x7FFF);
}

float QVEffectRandom::FRand()
{
    // Dividing by 32767 makes the range [0, 1], including 1.0 itself.
    return static_cast<float>(Rand15() & 0x7FFF) * (1.0f / 32767.0f);
}

int32 QVEffectRandom::RandHelper(int32 N)
{
    if (N < 1)
    {
        return 0;
    }
    // The Min covers FRand returning 1.0: with N 10 that gives 10, which becomes 9. N below 1
    // returns 0.
    return FMath::Min(static_cast<int32>(FRand() * static_cast<float>(N)), N - 1);
}

int32 QVEffectRandom::RandRange(int32 Min, int32 Max)
{
    // The span is taken in int64 so it cannot overflow; Min greater than Max gives Min.
    const int64 Span = int64(Max) - int64(Min) + 1;
    return Min + RandHelper(static_cast<int32>(FMath::Clamp<int64>(Span, 0, MAX_int32)));
}

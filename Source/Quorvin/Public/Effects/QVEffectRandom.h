#pragma once

#include "CoreMinimal.h"

/**
 * The random numbers of the animated screen effects: a seedable source of uniform 15-bit values
 * (0 to 32767), so flicker and roll timings have the distribution they are tuned for and a seed
 * replays them exactly. Game thread.
 */
namespace QVEffectRandom
{
QUORVIN_API void Seed(uint32 Seed);
/** The next value, 0 to 32767. */
QUORVIN_API int32 Rand15();
/** Rand15() / 32767: 0.0 to 1.0, both included. */
QUORVIN_API float FRand();
/** min(trunc(FRand() x N), N - 1) for N >= 1, else 0. */
QUORVIN_API int32 RandHelper(int32 N);
/** Min + RandHelper(Max - Min + 1): Min itself when Max < Min. */
QUORVIN_API int32 RandRange(int32 Min, int32 Max);
} // namespace QVEffectRandom

#pragma once

#include "CoreMinimal.h"

/**
 * The plugin's one source of random numbers for the demonstration objects and applets: uniform
 * 15-bit values (0 to 32767), as the C library's rand gives them, from a state that any thread may
 * draw from at once (each draw is one atomic step, so no value is handed out twice) and that a
 * test seeds to replay a sequence.
 */
namespace QVRandom
{
QUORVIN_API void Seed(uint32 Seed);
/** The next value, 0 to 32767. */
QUORVIN_API int32 Rand15();
/** Rand15() / 32767: 0.0 to 1.0, both included. */
QUORVIN_API float Rand01();
/** min(trunc(Rand15() x N / 32767), N - 1) for N >= 1, else 0. */
QUORVIN_API int32 RandBelow(int32 N);
} // namespace QVRandom

// FMath's random numbers: one generator per thread, so no locking and no data races.

#include "Math/UnrealMathUtility.h"

#include <atomic>
#include <chrono>

namespace
{
// SplitMix64: turns a seed (or a counter) into well-mixed 64-bit values.
uint64 SplitMix64(uint64& State)
{
    uint64 Z = (State += 0x9E3779B97F4A7C15ull);
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
    return Z ^ (Z >> 31);
}

// xoshiro256** by Blackman and Vigna: fast, small state, good statistical quality.
struct FRandomStream
{
    uint64 S[4];

    explicit FRandomStream(uint64 Seed) { Reseed(Seed); }

    void Reseed(uint64 Seed)
    {
        uint64 State = Seed;
        for (uint64& Word : S)
        {
            Word = SplitMix64(State);
        }
    }

    static uint64 Rotl(uint64 X, int K) { return (X << K) | (X >> (64 - K)); }

    uint64 Next()
    {
        const uint64 Result = Rotl(S[1] * 5, 7) * 9;
        const uint64 T = S[1] << 17;
        S[2] ^= S[0];
        S[3] ^= S[1];
        S[1] ^= S[2];
        S[0] ^= S[3];
        S[2] ^= T;
        S[3] = Rotl(S[3], 45);
        return Result;
    }
};

// Each thread's first seed differs: a process-wide counter mixed with the start time.
uint64 MakeThreadSeed()
{
    static std::atomic<uint64> Counter{0};
    const uint64 Time = static_cast<uint64>(std::chrono::steady_clock::now().time_since_epoch().count());
    uint64 State = Time ^ (Counter.fetch_add(1, std::memory_order_relaxed) * 0xD1B54A32D192ED03ull);
    return SplitMix64(State);
}

FRandomStream& ThreadStream()
{
    thread_local FRandomStream Stream(MakeThreadSeed());
    return Stream;
}

thread_local int32 GSRandSeed = 0;

// Uniform in [0, Range) for Range in [1, 2^32], by the multiply-and-shift method.
uint64 UniformBelow(uint64 Range)
{
    const uint64 Bits = ThreadStream().Next() >> 32;
    return (Bits * Range) >> 32;
}

// Uniform in [0, Range) for any Range >= 1; rejection sampling keeps it unbiased.
uint64 UniformBelow64(uint64 Range)
{
    const uint64 Limit = MAX_uint64 - (MAX_uint64 % Range);
    uint64 Bits;
    do
    {
        Bits = ThreadStream().Next();
    } while (Bits >= Limit);
    return Bits % Range;
}
}

void FMath::RandInit(int32 Seed)
{
    ThreadStream().Reseed(static_cast<uint64>(static_cast<uint32>(Seed)));
}

int32 FMath::Rand()
{
    return static_cast<int32>(ThreadStream().Next() >> 33);
}

float FMath::FRand()
{
    // 24 random bits: every value is exact in a float and below 1.
    return static_cast<float>(ThreadStream().Next() >> 40) * (1.0f / 16777216.0f);
}

double FMath::FRandDouble()
{
    return static_cast<double>(ThreadStream().Next() >> 11) * (1.0 / 9007199254740992.0);
}

int32 FMath::RandHelper(int32 A)
{
    return A > 0 ? static_cast<int32>(UniformBelow(static_cast<uint64>(A))) : 0;
}

int64 FMath::RandHelper64(int64 A)
{
    return A > 0 ? static_cast<int64>(UniformBelow64(static_cast<uint64>(A))) : 0;
}

int32 FMath::RandRange(int32 Min, int32 Max)
{
    if (Max <= Min)
    {
        return Min;
    }
    const uint64 Range = static_cast<uint64>(static_cast<int64>(Max) - Min) + 1;
    return static_cast<int32>(Min + static_cast<int64>(UniformBelow(Range)));
}

int64 FMath::RandRange(int64 Min, int64 Max)
{
    if (Max <= Min)
    {
        return Min;
    }
    const uint64 Span = static_cast<uint64>(Max) - static_cast<uint64>(Min);
    if (Span == MAX_uint64)
    {
        return static_cast<int64>(ThreadStream().Next());
    }
    return static_cast<int64>(static_cast<uint64>(Min) + UniformBelow64(Span + 1));
}

void FMath::SRandInit(int32 Seed)
{
    GSRandSeed = Seed;
}

int32 FMath::GetRandSeed()
{
    return GSRandSeed;
}

float FMath::SRand()
{
    // A linear congruential step; the top 23 bits become the mantissa of a float in [1, 2).
    GSRandSeed = static_cast<int32>(static_cast<uint32>(GSRandSeed) * 196314165u + 907633515u);
    const uint32 Bits = 0x3F800000u | (static_cast<uint32>(GSRandSeed) >> 9);
    float Result;
    static_assert(sizeof(Result) == sizeof(Bits));
    __builtin_memcpy(&Result, &Bits, sizeof(Result));
    return Result - 1.0f;
}

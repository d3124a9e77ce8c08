#include "Utils/QVRandom.h"

#include <atomic>

namespace
{
std::atomic<uint32> GQVRandomState{0x5EEDu};

uint32 NextState(uint32 State)
{
    return State * 1103515245u + 12345u;
}
} // namespace

void QVRandom::Seed(uint32 Seed)
{
    GQVRandomState.store(Seed, std::memory_order_relaxed);
}

int32 QVRandom::Rand15()
{
    uint32 State = GQVRandomState.load(std::memory_order_relaxed);
    uint32 Next = NextState(State);
    // Two threads that read the same state must not both return its successor.
    while (!GQVRandomState.compare_exchange_weak(State, Next, std::memory_order_relaxed))
    {
        Next = NextState(State);
    }
    // The high bits of a linear congruential step are the best mixed.
    return static_cast<int32>((Next >> 16) & 0x7FFF);
}

float QVRandom::Rand01()
{
    return static_cast<float>(Rand15()) / 32767.0f;
}

int32 QVRandom::RandBelow(int32 N)
{
    if (N < 1)
    {
        return 0;
    }
    const int32 Value = static_cast<int32>(static_cast<float>(Rand15()) * static_cast<float>(N) / 32767.0f);
    return FMath::Min(Value, N - 1);
}

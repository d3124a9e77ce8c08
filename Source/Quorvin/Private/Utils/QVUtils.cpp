/*
 * Builds names from a prefix and one shared atomic counter.
 */
#include "Utils/QVUtils.h"

#include <atomic>

namespace
{
std::atomic<uint32> UniqueNameCounter{0};
}

FName QVUtils::GenUniqueName(const FString& Prefix)
{
    const uint32 Value = UniqueNameCounter.fetch_add(1);
    // The prefix "Tab" gives Tab_0, then Tab_1.
    return FName(*FString::Printf(TEXT("%s_%d"), *Prefix, static_cast<int32>(Value)));
}

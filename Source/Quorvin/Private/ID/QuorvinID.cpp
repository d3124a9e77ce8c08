#include "ID/QuorvinID.h"

#include <atomic>

namespace
{
constexpr uint32 NoneID = 0xFFFFFFFFu;
std::atomic<uint32> IDCounter{0};
} // namespace

FQuorvinID::FQuorvinID() : ID(static_cast<int32>(NextID())) {}

uint32 FQuorvinID::NextID()
{
    // The restart at 0 and the increment happen in one compare-and-exchange, so the counter can
    // never hand out NoneID, not even to two threads that meet it at the same moment.
    uint32 Current = IDCounter.load();
    uint32 Drawn;
    do
    {
        Drawn = Current == NoneID ? 0u : Current;
    } while (!IDCounter.compare_exchange_weak(Current, Drawn + 1));
    return Drawn;
}

void FQuorvinID::SetNextIDForTesting(uint32 Value)
{
    IDCounter.store(Value);
}

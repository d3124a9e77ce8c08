#pragma once

// The global object array: one slot per living object, holding the object, the serial number
// that weak pointers compare against, the internal flags (root set, garbage, the collector's
// marks) and the count of strong pointers. Slots live in fixed chunks that never move, so readers on other threads (weak pointers)
// never see storage being reallocated under them.

#include "UObject/ObjectBase.h"

#include <atomic>
#include <mutex>

namespace EInternalObjectFlags
{
    enum Type : uint32
    {
        None = 0,
        RootSet = 1u << 0,
        Garbage = 1u << 1,
        Reachable = 1u << 2,   // marked by the running collection
        Unreachable = 1u << 3, // being destroyed by the running collection
    };
}

struct FUObjectItem
{
    std::atomic<UObject*> Object{nullptr};
    std::atomic<int32> SerialNumber{0};
    std::atomic<uint32> Flags{0};
    // Strong object pointers (any thread) holding the object; the collector keeps it while above zero.
    std::atomic<int32> StrongRefCount{0};

    bool HasAnyFlags(uint32 Test) const { return (Flags.load(std::memory_order_acquire) & Test) != 0; }
    void SetFlags(uint32 Set) { Flags.fetch_or(Set, std::memory_order_acq_rel); }
    void ClearFlags(uint32 Clear) { Flags.fetch_and(~Clear, std::memory_order_acq_rel); }
};

class FUObjectArray
{
public:
    static FUObjectArray& Get();

    // A free slot for Object, with a new serial number.
    int32 AllocateIndex(UObject* Object);
    // Empties the slot; weak pointers to its old object see null from now on.
    void FreeIndex(int32 Index);

    // Null for an index that was never handed out.
    FUObjectItem* GetItem(int32 Index) const;
    // One past the highest index ever handed out.
    int32 GetMaxIndex() const { return NumSlots.load(std::memory_order_acquire); }
    int32 GetNumLive() const { return NumLive.load(std::memory_order_relaxed); }
    // Slots handed out, and objects newly marked as garbage, since ResetCounts (the collector's
    // start); read by the engine loop to decide when to collect.
    int32 GetNumAllocatedSinceReset() const { return NumAllocatedSinceReset.load(std::memory_order_relaxed); }
    int32 GetNumGarbageMarksSinceReset() const { return NumGarbageMarksSinceReset.load(std::memory_order_relaxed); }
    void NoteGarbageMark() { NumGarbageMarksSinceReset.fetch_add(1, std::memory_order_relaxed); }
    void ResetCounts()
    {
        NumAllocatedSinceReset.store(0, std::memory_order_relaxed);
        NumGarbageMarksSinceReset.store(0, std::memory_order_relaxed);
    }

private:
    static constexpr int32 ChunkSize = 16 * 1024;
    static constexpr int32 MaxChunks = 4096;

    std::atomic<FUObjectItem*> Chunks[MaxChunks] = {};
    std::atomic<int32> NumSlots{0};
    std::atomic<int32> NumLive{0};
    std::atomic<int32> NextSerial{1};
    std::atomic<int32> NumAllocatedSinceReset{0};
    std::atomic<int32> NumGarbageMarksSinceReset{0};
    TArray<int32> FreeIndices;
    std::mutex Mutex;
};

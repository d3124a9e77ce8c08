/*
 * Hands out and empties the slots of the global object array, with AllocateIndex and FreeIndex
 * under one mutex and GetItem reading without it. Chunks are allocated once and never freed. A
 * slot's serial number and object are published before NumSlots grows, so a reader that sees an
 * index below NumSlots finds its chunk in place.
 */
#include "UObjectArray.h"

FUObjectArray& FUObjectArray::Get()
{
    // Never destroyed: objects outlive static destruction order.
    static FUObjectArray* Array = new FUObjectArray();
    return *Array;
}

int32 FUObjectArray::AllocateIndex(UObject* Object)
{
    std::lock_guard<std::mutex> Lock(Mutex);
    int32 Index;
    // Freed slots are reused first, the most recently freed one first; only when none is free does
    // the array grow by one slot.
    if (FreeIndices.Num() > 0)
    {
        Index = FreeIndices.Pop();
    }
    else
    {
        Index = NumSlots.load(std::memory_order_relaxed);
        const int32 Chunk = Index / ChunkSize;
        // Capacity is ChunkSize times MaxChunks, 16384 × 4096 = 67,108,864 slots.
        checkf(Chunk < MaxChunks, TEXT("The object array is full (%d objects)"), Index);
        if (Chunks[Chunk].load(std::memory_order_relaxed) == nullptr)
        {
            Chunks[Chunk].store(new FUObjectItem[ChunkSize], std::memory_order_release);
        }
    }
    FUObjectItem* Item = &Chunks[Index / ChunkSize].load(std::memory_order_relaxed)[Index % ChunkSize];
    Item->Flags.store(0, std::memory_order_relaxed);
    // Serial numbers start at 1 and rise with every allocation, reused slots included, so a weak
    // pointer holding an old serial no longer matches; 0 marks an empty slot.
    Item->SerialNumber.store(NextSerial.fetch_add(1, std::memory_order_relaxed), std::memory_order_release);
    // The object is stored after its serial, so a reader that sees the object with acquire also
    // sees its serial.
    Item->Object.store(Object, std::memory_order_release);
    // Only a brand-new slot raises NumSlots, and only after the slot is filled.
    if (Index == NumSlots.load(std::memory_order_relaxed))
    {
        NumSlots.store(Index + 1, std::memory_order_release);
    }
    NumLive.fetch_add(1, std::memory_order_relaxed);
    NumAllocatedSinceReset.fetch_add(1, std::memory_order_relaxed);
    return Index;
}

void FUObjectArray::FreeIndex(int32 Index)
{
    std::lock_guard<std::mutex> Lock(Mutex);
    FUObjectItem* Item = GetItem(Index);
    check(Item != nullptr && Item->Object.load() != nullptr);
    // A slot still held by a strong pointer cannot be freed.
    check(Item->StrongRefCount.load(std::memory_order_relaxed) == 0);
    Item->Object.store(nullptr, std::memory_order_release);
    Item->SerialNumber.store(0, std::memory_order_release);
    Item->Flags.store(0, std::memory_order_release);
    FreeIndices.Add(Index);
    NumLive.fetch_sub(1, std::memory_order_relaxed);
}

FUObjectItem* FUObjectArray::GetItem(int32 Index) const
{
    // A freed slot is still in range and returns its item, with a null Object.
    if (Index < 0 || Index >= NumSlots.load(std::memory_order_acquire))
    {
        return nullptr;
    }
    FUObjectItem* Chunk = Chunks[Index / ChunkSize].load(std::memory_order_acquire);
    return Chunk ? &Chunk[Index % ChunkSize] : nullptr;
}

#include "Rendering/Materials/QVBentCoverRows.h"

#include <cstring>
#include <mutex>

namespace
{
/** How many targets' covers are kept (one per master screen of another size or look). */
constexpr int32 MaxKept = 4;
/**
 * The most pixels whose covers are kept for one target (64 MiB of them): kept covers outlive their
 * target, and a larger one's would hold that much memory for good.
 */
constexpr int64 MaxKeptPixels = int64(1) << 24;
} // namespace

TSharedPtr<FQVBentCoverRows> FQVBentCoverRows::Find(const FQVBentCoverKey& Key)
{
    if (Key.SizeX <= 0 || Key.SizeY <= 0 || int64(Key.SizeX) * Key.SizeY > MaxKeptPixels)
    {
        return nullptr;
    }
    static std::mutex Lock;
    static TArray<TSharedPtr<FQVBentCoverRows>> Kept;
    std::lock_guard<std::mutex> Guard(Lock);
    for (int32 Index = 0; Index < Kept.Num(); ++Index)
    {
        if (Kept[Index]->Matches(Key))
        {
            // The one found last goes to the end, so the one used longest ago goes first.
            TSharedPtr<FQVBentCoverRows> Found = Kept[Index];
            Kept.RemoveAt(Index);
            Kept.Add(Found);
            return Found;
        }
    }
    if (Kept.Num() >= MaxKept)
    {
        Kept.RemoveAt(0);
    }
    TSharedPtr<FQVBentCoverRows> Made = MakeShared<FQVBentCoverRows>(Key);
    Kept.Add(Made);
    return Made;
}

FQVBentCoverRows::FQVBentCoverRows(const FQVBentCoverKey& InKey) : Key(InKey), States(new std::atomic<uint8>[FMath::Max(InKey.SizeY, 0)])
{
    Covers.SetNumUninitialized(int64(FMath::Max(Key.SizeX, 0)) * FMath::Max(Key.SizeY, 0));
    for (int32 Y = 0; Y < Key.SizeY; ++Y)
    {
        States[Y].store(Empty, std::memory_order_relaxed);
    }
}

bool FQVBentCoverRows::Matches(const FQVBentCoverKey& Other) const
{
    // Bit for bit: a NaN never matches, so its covers are always worked out afresh.
    static_assert(sizeof(FQVBentCoverKey) == 10 * sizeof(int32), "the key has no padding to compare");
    return std::memcmp(&Key, &Other, sizeof(FQVBentCoverKey)) == 0 && Key.Width == Key.Width && Key.Height == Key.Height &&
           Key.Barrel == Key.Barrel;
}

const float* FQVBentCoverRows::ReadyRow(int32 Y) const
{
    if (Y < 0 || Y >= Key.SizeY || States[Y].load(std::memory_order_acquire) != Ready)
    {
        return nullptr;
    }
    return Covers.GetData() + int64(Y) * Key.SizeX;
}

float* FQVBentCoverRows::ClaimRow(int32 Y)
{
    if (Y < 0 || Y >= Key.SizeY)
    {
        return nullptr;
    }
    uint8 Expected = Empty;
    if (!States[Y].compare_exchange_strong(Expected, Writing, std::memory_order_acquire))
    {
        return nullptr;
    }
    return Covers.GetData() + int64(Y) * Key.SizeX;
}

void FQVBentCoverRows::Publish(int32 Y)
{
    States[Y].store(Ready, std::memory_order_release);
}
